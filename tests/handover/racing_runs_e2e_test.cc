// Runs of the built tool that meet in one folder: two started at the same
// moment must never lose the host's input between them, and a run may exit 0
// only when the host's name holds the result it wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>

#include "tests/support/e2e_harness.h"

namespace sb {
namespace {

const char kSample[] =
    "# drawn by the host\nlc5\nlt1\nly3\nlg1\npn2\ncn3\nhn 10 20 110 70\nhp1 10 20\nhp2 110 70\n";

// What a run alone leaves under the host's name when it starts on `input`.
std::string ResultOf(const std::string& input) {
  const RunResult r = e2e::RunOn(input, {"/f2"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto it = r.files.find(e2e::StoredExchangeName());
  return it == r.files.end() ? std::string() : it->second;
}

TEST(HandOverEndToEnd, TwoRunsStartedTogetherLoseNothingAndSucceedOnlyWithTheirResult) {
  // One run on the input gives `once`; a second run that starts only after
  // the first delivered reads `once` as its input and gives `twice`.
  const std::string once = ResultOf(kSample);
  const std::string twice = ResultOf(once);
  ASSERT_NE(once, twice);
  const int max_pairs = e2e::TargetIsWindows() ? 300 : 1000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::map<std::string, int> outcomes;
  int pairs = 0;
  for (; pairs < max_pairs && std::chrono::steady_clock::now() < deadline; ++pairs) {
    ScratchDir dir;
    dir.Write("vxk_temp.txt", kSample);
    const std::vector<RunResult> runs = e2e::RunTogether(dir, {"/f2"}, 2, {-1, 20});
    ASSERT_EQ(runs.size(), 2u);
    const std::map<std::string, std::string>& files = runs[0].files;
    int succeeded = 0;
    for (const RunResult& r : runs) {
      if (r.status == 0) {
        ++succeeded;
        // A second run reads the first one's result, which picked no range.
        EXPECT_TRUE(r.err.empty() || r.err.rfind("No range picked: ", 0) == 0) << r.err;
      } else if (r.err.empty() && e2e::TargetIsWindows()) {
        // Under Wine a start now and then ends with status 1 and no output
        // at all, also with the tool run alone; counted, and the rules on
        // the files below still hold for it.
        ++outcomes["a silent failure under Wine"];
      } else {
        EXPECT_NE(r.err, "") << "a failure says why (status " << r.status << ")";
      }
    }
    SCOPED_TRACE("pair " + std::to_string(pairs) + ": statuses " + std::to_string(runs[0].status) +
                 ", " + std::to_string(runs[1].status) + "; stderr: " + runs[0].err + " | " +
                 runs[1].err);
    const auto host = files.find(e2e::StoredExchangeName());
    std::string names;
    for (const auto& entry : files) names += " " + entry.first;
    ASSERT_TRUE(host != files.end()) << "the host's file is gone from its name; left:" << names;
    const std::string& expected = succeeded == 0 ? kSample : succeeded == 1 ? once : twice;
    EXPECT_TRUE(host->second == expected)
        << succeeded << " run(s) exited 0, but the host's name holds "
        << (host->second == kSample ? "the input"
            : host->second == once  ? "one run's result"
            : host->second == twice
                ? "the result of two runs"
                : "something else (" + std::to_string(host->second.size()) + " bytes)");
    for (const auto& [name, contents] : files) {
      EXPECT_TRUE(name == host->first || name == "VXK_TEMP.$$$") << "left in the folder: " << name;
    }
    if (::testing::Test::HasFailure()) return;
    const bool one_waited_out =
        succeeded == 1 &&
        (runs[0].err + runs[1].err).find("Another run of shadowbox") != std::string::npos;
    ++outcomes[succeeded == 2   ? "one after the other"
               : one_waited_out ? "the second kept out"
               : succeeded == 1 ? "one failed otherwise"
                                : "neither delivered"];
  }
  std::cout << "pairs: " << pairs;
  for (const auto& [outcome, count] : outcomes) std::cout << "; " << outcome << ": " << count;
  std::cout << "\n";
  EXPECT_GT(pairs, 0);
}

// Where letter cases differ, two entries can answer to the host's name.
TEST(HandOverEndToEnd, TwoSpellingsOfTheHostsNameStrandNothingUnderATransitName) {
  if (e2e::TargetIsWindows()) GTEST_SKIP() << "one spelling per name on the host's platform";
  const std::string once = ResultOf(kSample);
  const std::string other = "lc2\nhn 0 0 30 30\n";
  const struct {
    const char* second;  // the other entry beside "Vxk_temp.txt"
    bool directory;
  } cases[] = {{"vXk_temp.txt", false}, {"VXK_TEMP.TXT", true}, {"vxk_temp.TXT", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    ScratchDir dir;
    dir.Write("Vxk_temp.txt", kSample);
    if (c.directory) {
      dir.MakeDirectory(c.second);
    } else {
      dir.Write(c.second, other);
    }
    const RunResult r = e2e::Run(dir, {"/f2"});
    EXPECT_EQ(r.files.count("VXK_x2x2.$$"), 0u);
    EXPECT_EQ(r.files.count("VXK_x2x2.$$$"), 0u);
    ASSERT_EQ(r.files.count("Vxk_temp.txt"), 1u);
    ASSERT_EQ(r.files.count(c.second), 1u);
    EXPECT_EQ(r.files.at(c.second), c.directory ? "<directory>" : other);
    const std::string& host = r.files.at("Vxk_temp.txt");
    EXPECT_TRUE(r.status == 0 ? host == once : host == kSample) << r.status << " " << r.err;
  }
}

}  // namespace
}  // namespace sb
