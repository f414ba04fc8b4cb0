// Every case of tests/runs run by the built tool on the real disk, in a
// scratch folder of its own: natively, and under Wine when SHADOWBOX_RUN
// names the Windows build (stage 30).
#include <gtest/gtest.h>

#include "tests/support/e2e_harness.h"
#include "tests/support/run_case_reader.h"
#include "tests/support/run_case_checks.h"

namespace sb {
namespace {

class RunsOnDisk : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunsOnDisk, GiveTheOutcomeOfTheCase) {
  const RunCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  const e2e::RunResult run = e2e::Run(dir, c.words);
  ExpectOutcome(c, run.status, run.out, run.err, run.files);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsOnDisk, ::testing::ValuesIn(AllRunCases()), RunCaseName);

}  // namespace
}  // namespace sb
