// The gtest side of the cases of tests/runs: the cases as test parameters,
// and one check of a run's outcome against its case, shared by every face
// that runs them in a test program.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "driver/run_result.h"
#include "tests/support/run_case_reader.h"

namespace sb {

// Every case of the source tree's tests/runs, read once.
const std::vector<RunCase>& AllRunCases();

// What reading them found wrong; "" when every case was read.
const std::string& RunCaseProblems();

// The case's name as a test's name.
std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info);

// Adds a failure for each part of the outcome that is not the case's. The
// status is compared as a shell sees it (-1 as 255). `read_only_left` names
// the files left that the face sees marked read-only.
void ExpectOutcome(const RunCase& c, const RunResult& run,
                   const std::set<std::string>& read_only_left);

void PrintTo(const RunCase& c, std::ostream* os);

}  // namespace sb
