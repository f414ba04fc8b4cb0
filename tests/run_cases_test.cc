// Every case of tests/runs run in process, through the run in memory: the
// folder of the case in, its outcome compared with the case's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "disk/memory_folder.h"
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

class RunsInMemory : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunsInMemory, GiveTheOutcomeOfTheCase) {
  const RunCase& c = GetParam();
  MemoryFolder folder(c.files);
  for (const std::string& name : c.read_only) folder.SetReadOnly(name, true);
  const RunResult run = RunInMemory(c.words, folder, folder);
  ExpectOutcome(c, run, ReadOnlyFiles(folder));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsInMemory, ::testing::ValuesIn(AllRunCases()), RunCaseName);

TEST(RunCases, AreAllReadable) { EXPECT_EQ(RunCaseProblems(), ""); }

}  // namespace
}  // namespace sb
