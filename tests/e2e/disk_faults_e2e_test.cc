// Real faults around a run of the built tool, as root would meet them too: a
// disk that fills up, directories standing where the tool wants to put a
// file, and an exchange file that is a directory. The host's file must end
// holding its input or the whole result. (Files left by an interrupted run
// are cases of tests/runs: handover-*.run.)
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"

namespace sb::e2e {
namespace {

const char kHost[] = "vxk_temp.txt";

// An input of some size, so that a file-size limit can fall below it, between
// it and the result, or exactly on the result.
std::string Input() {
  std::string text = "lc5\nlt1\nhn 10 20 110 70\n";
  for (int i = 0; i < 20; ++i) text += "# a comment line of the host, kept in the result\n";
  return text;
}

// The host's file after a run: under its own spelling, or on the host's
// platform under the upper-case one when the take-over went through.
std::string HostFile(const RunResult& r) {
  if (TargetIsWindows() && r.files.count("VXK_TEMP.TXT")) return r.files.at("VXK_TEMP.TXT");
  return r.files.count(kHost) ? r.files.at(kHost) : "<missing>";
}

// The result of a fault-free run.
std::string ResultOf(const std::string& input, const std::vector<std::string>& args) {
  RunResult r = RunOn(input, args);
  EXPECT_EQ(r.status, 0);
  return r.files[StoredExchangeName(kHost)];
}

RunResult RunWithFileSizeLimit(const std::string& input, const std::vector<std::string>& args,
                               long limit) {
  ScratchDir dir;
  dir.Write(kHost, input);
  RunLimits limits;
  limits.max_file_size = limit;
  return e2e::Run(dir, args, limits);
}

TEST(FaultsEndToEnd, ADiskThatFillsUpNeverCostsTheHostItsInput) {
  const std::string input = Input();
  const std::string result = ResultOf(input, {"/f3"});
  ASSERT_GT(result.size(), input.size() + 200);
  struct Case {
    const char* where;
    long limit;
  };
  // The limit stays above the length of the message, which goes to a file too.
  const Case full[] = {
      {"while copying the input into the work file", static_cast<long>(input.size()) / 2},
      {"while writing the result", static_cast<long>(input.size()) + 100},
      {"one byte before the end of the result", static_cast<long>(result.size()) - 1},
  };
  for (const Case& c : full) {
    RunResult r = RunWithFileSizeLimit(input, {"/f3"}, c.limit);
    EXPECT_EQ(r.status, 1) << c.where;
    EXPECT_EQ(r.err, "Cannot write file: VXK_TEMP.$$$ \n") << c.where;
    EXPECT_EQ(r.files[StoredExchangeName(kHost)], input) << c.where;
  }
  // The hand-over itself writes nothing: room for exactly the result is enough.
  RunResult exact = RunWithFileSizeLimit(input, {"/f3"}, static_cast<long>(result.size()));
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.err, "");
  EXPECT_EQ(exact.files[StoredExchangeName(kHost)], result);
  EXPECT_EQ(exact.files.size(), 1u);
  // A test run that cannot write its result keeps the input as well.
  RunResult test_run = RunWithFileSizeLimit(input, {"/f3", "/t1"}, static_cast<long>(input.size()));
  EXPECT_EQ(test_run.status, 1);
  EXPECT_EQ(test_run.files[StoredExchangeName(kHost)], input);
}

TEST(FaultsEndToEnd, ADirectoryOnATakeOverNameLeavesTheRunOnTheHostsName) {
  const std::string input = Input();
  const std::string result = ResultOf(input, {});
  std::vector<std::string> names = {"VXK_x2x2.$$", "VXK_x2x2.$$$"};
  // Where names ignore letter case, the upper-case name is the host's file itself.
  if (!TargetIsWindows()) names.push_back("VXK_TEMP.TXT");
  for (const std::string& name : names) {
    ScratchDir dir;
    dir.Write(kHost, input);
    dir.MakeDirectory(name);
    RunResult r = e2e::Run(dir, {});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(HostFile(r), result) << name;
    EXPECT_EQ(r.files[name], "<directory>") << name;
    EXPECT_EQ(r.files.size(), 2u) << name;
  }
}

TEST(FaultsEndToEnd, AnExchangeFileThatIsADirectoryIsRefusedAndLeftAsItStands) {
  // Any spelling of the host's name; the folder holds a file of its own, so
  // that a folder moved and moved back, or emptied, shows as well.
  for (const char* spelling : {"vxk_temp.txt", "VXK_TEMP.TXT", "Vxk_Temp.Txt"}) {
    SCOPED_TRACE(spelling);
    ScratchDir dir;
    dir.MakeDirectory(spelling);
    const std::string inner = std::string(spelling) + "/drawing.txt";
    dir.Write(inner, "a file of the user's\n");
    RunResult r = e2e::Run(dir, {});
    EXPECT_EQ(r.status, 255) << "exit status -1, as for an exchange file that cannot be opened";
    // Named as the folder lists it, on Windows as well.
    EXPECT_EQ(r.err, "Cannot open file: VXK_TEMP.TXT \nNot a regular file: " +
                         std::string(spelling) + " \n");
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{spelling, "<directory>"}}))
        << "no work file, nothing under a transit name, the folder under its own name";
    EXPECT_EQ(ReadWholeFile(dir.path() + "/" + inner), "a file of the user's\n");
  }
}

}  // namespace
}  // namespace sb::e2e
