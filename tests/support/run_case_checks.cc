/*
 * Reads the run cases once, on first use, and holds a run against its case. The cases and the
 * reading problems live in one static object, so both accessors return references into it.
 * ExpectOutcome uses non-fatal checks, so one run can report several differences.
 */
#include "tests/support/run_case_checks.h"

#include <cctype>

namespace sb {
namespace {

struct ReadCases {
  // Assigned in the body because problems is declared after cases and would not be constructed yet
  // in an initializer of cases.
  ReadCases() { cases = ReadRunCases(RunCasesFolder(), &problems); }
  std::vector<RunCase> cases;
  std::string problems;
};

const ReadCases& Read() {
  static const ReadCases read;
  return read;
}

}  // namespace

const std::vector<RunCase>& AllRunCases() { return Read().cases; }

const std::string& RunCaseProblems() { return Read().problems; }

std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void ExpectOutcome(const RunCase& c, const RunResult& run,
                   const std::set<std::string>& read_only_left) {
  SCOPED_TRACE("tests/runs/" + c.name + ".run");
  const RunResult& expected = c.expected;
  EXPECT_EQ(ShellStatus(run.status), ShellStatus(expected.status)) << "exit status";
  EXPECT_TRUE(ConsoleMatches(expected.out, run.out))
      << "standard output: " << DescribeDifference(expected.out, run.out);
  EXPECT_TRUE(ConsoleMatches(expected.err, run.err))
      << "standard error: " << DescribeDifference(expected.err, run.err);
  EXPECT_EQ(CompareLeftFiles(expected.files, run.files, c.exact_names), "") << "the files left";
  // A case that marks no file read-only at the start skips this check.
  if (!c.read_only.empty()) {
    EXPECT_EQ(read_only_left, c.left_read_only) << "the files left marked read-only";
  }
}

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

}  // namespace sb
