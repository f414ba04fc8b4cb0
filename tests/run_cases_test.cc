// Every case of tests/runs run in process, through the run in memory: the
// folder of the case in, its outcome compared with the case's.
#include <gtest/gtest.h>

#include "driver/memory_run.h"
#include "tests/support/run_case_reader.h"
#include "tests/support/run_case_checks.h"

namespace sb {
namespace {

class RunsInMemory : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunsInMemory, GiveTheOutcomeOfTheCase) {
  const RunCase& c = GetParam();
  const MemoryRun run = RunInMemory(c.words, c.files);
  ExpectOutcome(c, run.status, run.out, run.err, run.files);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsInMemory, ::testing::ValuesIn(AllRunCases()), RunCaseName);

TEST(RunCases, AreAllReadable) { EXPECT_EQ(RunCaseProblems(), ""); }

}  // namespace
}  // namespace sb
