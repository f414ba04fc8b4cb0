// Every case of tests/runs run in process, through the run in memory: the
// folder of the case in, its outcome compared with the case's, in English
// and in Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "disk/memory_folder.h"
#include "driver/line_reading.h"
#include "driver/memory_run.h"
#include "tests/support/run_case_checks.h"
#include "tests/support/run_case_reader.h"

namespace sb {
namespace {

// The files of `folder` that it reports marked read-only.
std::set<std::string> ReadOnlyFiles(MemoryFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : folder.Files()) names.push_back(entry.first);
  std::set<std::string> read_only;
  for (const FolderEntry& entry : folder.LookUp(names).entries) {
    if (entry.read_only) read_only.insert(entry.name);
  }
  return read_only;
}

struct CaseRun {
  RunResult run;
  std::set<std::string> read_only_left;
};

CaseRun RunCaseIn(const RunCase& c, Language language) {
  MemoryFolder folder(c.files);
  for (const std::string& name : c.read_only) folder.SetReadOnly(name, true);
  CaseRun done;
  done.run = RunInMemory(c.words, folder, folder, language);
  done.read_only_left = ReadOnlyFiles(folder);
  return done;
}

// `text` cut after each line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

class RunsInMemory : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunsInMemory, GiveTheOutcomeOfTheCase) {
  const RunCase& c = GetParam();
  const CaseRun english = RunCaseIn(c, Language::kEnglish);
  ExpectOutcome(c, english.run, english.read_only_left);
}

// In Japanese the run does all that it does in English, and each line it
// says on standard error is the catalogue's Japanese line for the English
// one (a fixed text the English itself): the English lines read back as
// the catalogue's, their fields as they were, their parts and the options'
// meanings in Japanese.
TEST_P(RunsInMemory, SayInJapaneseTheCataloguesLineForEachEnglishOne) {
  const RunCase& c = GetParam();
  const CaseRun english = RunCaseIn(c, Language::kEnglish);
  const CaseRun japanese = RunCaseIn(c, Language::kJapanese);
  EXPECT_EQ(japanese.run.status, english.run.status);
  EXPECT_EQ(japanese.run.out, english.run.out) << "the traces are the same in every language";
  EXPECT_EQ(japanese.run.files, english.run.files) << "and so is every record";
  EXPECT_EQ(japanese.read_only_left, english.read_only_left);
  std::string expected;
  for (const ReadLine& read : ReadSaidLines(english.run.err)) {
    EXPECT_TRUE(read.line.has_value()) << "no line of the catalogue: " << read.text;
    expected += read.line ? Compose(*read.line, Language::kJapanese, read.fields) : read.text;
  }
  const std::vector<std::string> want = LinesOf(expected);
  const std::vector<std::string> got = LinesOf(japanese.run.err);
  ASSERT_EQ(got.size(), want.size()) << japanese.run.err;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsInMemory, ::testing::ValuesIn(AllRunCases()), RunCaseName);

TEST(RunCases, AreAllReadable) { EXPECT_EQ(RunCaseProblems(), ""); }

}  // namespace
}  // namespace sb
