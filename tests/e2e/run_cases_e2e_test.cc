// Every case of tests/runs run by the built tool on the real disk, in a
// scratch folder of its own: natively, and under Wine when SHADOWBOX_RUN
// names the Windows build (stage 30), whose folders ignore letter case.
#include <gtest/gtest.h>

#include "tests/support/e2e_harness.h"
#include "tests/support/run_case_checks.h"
#include "tests/support/run_case_reader.h"

namespace sb {
namespace {

class RunsOnDisk : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunsOnDisk, GiveTheOutcomeOfTheCase) {
  const RunCase& c = GetParam();
  FaceFolders folders;
  folders.case_sensitive_names = !e2e::TargetIsWindows();
  if (const std::string why = WhyTheFaceCannotRun(c, folders); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  for (const std::string& name : c.read_only) dir.MarkReadOnly(name);
  const RunResult run = e2e::Run(dir, c.words);
  ExpectOutcome(c, run, dir.ReadOnlyFiles());
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsOnDisk, ::testing::ValuesIn(AllRunCases()), RunCaseName);

}  // namespace
}  // namespace sb
