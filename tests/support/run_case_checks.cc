#include "tests/support/run_case_checks.h"

#include <cctype>

namespace sb {
namespace {

struct ReadCases {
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

void ExpectOutcome(const RunCase& c, int status, const std::string& out, const std::string& err,
                   const std::map<std::string, std::string>& files) {
  SCOPED_TRACE("tests/runs/" + c.name + ".run");
  EXPECT_EQ(ShellStatus(status), ShellStatus(c.status)) << "exit status";
  EXPECT_TRUE(ConsoleMatches(c.out, out)) << "standard output: " << DescribeDifference(c.out, out);
  EXPECT_TRUE(ConsoleMatches(c.err, err)) << "standard error: " << DescribeDifference(c.err, err);
  EXPECT_EQ(CompareLeftFiles(c.left, files), "") << "the files left";
}

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

}  // namespace sb
