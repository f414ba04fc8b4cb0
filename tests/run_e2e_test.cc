// End-to-end runs of the tool in scratch directories: the hand-over of the
// exchange file, the option words, the failure paths and their exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e_harness.h"

namespace sb::e2e {
namespace {

const char kSample[] =
    "# drawn by the host\n"
    "lc5\n"
    "hn 10 20 110 70\n";

TEST(EndToEnd, NormalRunReplacesExchangeFileWithResult) {
  RunResult r = RunOn(kSample, {"/f1"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.files.size(), 1u);
  const std::string& result = r.files.begin()->second;
  EXPECT_EQ(result.substr(0, 21), "# drawn by the host\r\n");
}

}  // namespace
}  // namespace sb::e2e
