// Fault injection at every file operation of a whole run: for a few inputs and
// test levels, the operations of a fault-free run are counted, then each one
// in turn is made to fail, alone or together with every later one. After each
// run the host's file must hold exactly its input or exactly the result, the
// status must be 0 only when the result was delivered, and every failure must
// say so on standard error.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "disk/waiting_disk.h"
#include "driver/run.h"
#include "format/console.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/repeated.h"
#include "tests/support/test_level.h"

namespace sb {
namespace {

struct SweepCase {
  const char* name;
  std::string input;
  std::vector<std::string> words;
};

std::vector<SweepCase> Cases() {
  const std::string sample =
      "# drawn by the host\nlc5\nlt1\nly3\nlg1\npn2\ncn3\nhn 10 20 110 70\nhp1 10 20\nhp2 110 70\n";
  // More than one read buffer of the line reader, with CR LF ends, a line
  // longer than one piece and no line end at the very end.
  const std::string large = Repeated(300, "# " + std::string(240, 'c') + "\r\n") + "lc2\r\n" + "#" +
                            std::string(400, 'L') + "\nhn 0 0 40 30";
  return {
      {"sample", sample, {"/f2", "/c3"}},
      {"sample at test level 1", sample, {"/f4", "/t1"}},
      {"sample at test level 3", sample, {"/f6", "/t3"}},
      {"empty file", "", {}},
      {"large file", large, {"/f5"}},
      {"large file at test level 2", large, {"/t2"}},
  };
}

bool IsTransitName(const std::string& name) {
  return name == kTransitName1 || name == kTransitName2;
}

// Checks one run with injected faults against the fault-free result.
void CheckRun(const SweepCase& c, const std::string& result, const RunResult& run,
              FaultyFolder::Mode mode) {
  const bool test_level = KeepsInput(c.words);
  // Where the host's content is now: its own name, or (only after a failure
  // that says where) the take-over's upper-case name or a transit name.
  std::vector<std::string> holders;
  for (const auto& [name, contents] : run.files) {
    if (name == kWorkName) continue;
    EXPECT_TRUE(name == kHostExchangeName || name == kExchangeName || IsTransitName(name))
        << "unexpected file " << name;
    holders.push_back(name);
  }
  ASSERT_EQ(holders.size(), 1u) << "the host's content lies under exactly one name";
  const std::string& holder = holders[0];
  const std::string& contents = run.files.at(holder);

  EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == -1) << run.status;
  const bool delivered = !test_level && contents == result;
  if (test_level) {
    EXPECT_EQ(contents, c.input) << "a test run leaves the input as it was";
    if (run.status == 0) {
      EXPECT_EQ(run.files.count(kWorkName) ? run.files.at(kWorkName) : "", result);
    }
  } else {
    EXPECT_TRUE(delivered || contents == c.input) << "neither the input nor the result";
    EXPECT_EQ(run.status == 0, delivered) << "status 0 exactly when the result was delivered";
    if (delivered) {
      EXPECT_EQ(run.files.count(kWorkName), 0u) << "the work file went over";
    }
  }
  // A completed run says nothing, but for a file that picked no range.
  static const std::regex no_range("(No range picked: .*\n)?");
  if (run.status == 0) {
    EXPECT_TRUE(std::regex_match(run.err, no_range)) << "stderr: \"" << run.err << "\"";
    EXPECT_EQ(holder, kHostExchangeName);
    return;
  }
  static const std::regex message(
      "((Cannot (open|read|write|rename) file: [^ ]+ \n)|(No range picked: .*\n)|"
      "(Another run of shadowbox is using the exchange file in .*\n)|"
      "(In use: another program is using .*\n))+");
  EXPECT_TRUE(std::regex_match(run.err, message)) << "stderr: \"" << run.err << "\"";
  if (holder != kHostExchangeName) {
    EXPECT_NE(run.err.find(holder), std::string::npos) << "the message names " << holder;
  }
  if (mode == FaultyFolder::Mode::kOnce) {
    EXPECT_FALSE(IsTransitName(holder)) << "one failed rename strands nothing";
  }
}

TEST(FaultSweep, EveryFailedFileOperationLeavesTheHostsFileWholeAndSaysSo) {
  long swept = 0;
  for (const SweepCase& c : Cases()) {
    MemoryFolderWithFaults clean_folder(c.input);
    const RunResult clean = RunThrough(clean_folder, c.words);
    const long operations = clean_folder.disk.operations();
    ASSERT_EQ(clean.status, 0) << c.name << ": " << clean.err;
    const std::string result =
        KeepsInput(c.words) ? clean.files.at(kWorkName) : clean.files.at(kHostExchangeName);
    ASSERT_NE(result, c.input) << c.name;

    for (FaultyFolder::Mode mode : {FaultyFolder::Mode::kOnce, FaultyFolder::Mode::kFromThenOn}) {
      for (long n = 1; n <= operations; ++n) {
        MemoryFolderWithFaults f(c.input);
        FaultyFolder& disk = f.disk;
        disk.FailAt(n, mode);
        const RunResult run = RunThrough(f, c.words);
        SCOPED_TRACE(std::string(c.name) + (mode == FaultyFolder::Mode::kOnce ? ", " : ", from ") +
                     "operation " + std::to_string(n) + " of " + std::to_string(operations) + ": " +
                     disk.first_fault());
        ASSERT_GE(disk.faults(), 1) << "the run takes the same course every time";
        CheckRun(c, result, run, mode);
        if (::testing::Test::HasFailure()) return;
        ++swept;
      }
    }
  }
  std::cout << "faults swept: " << swept << "\n";
  ::testing::Test::RecordProperty("faults_swept", static_cast<int>(swept));
}

// The number of the operation described as `what` in a fault-free run's log.
long OperationNumber(const std::string& log, const std::string& what) {
  long n = 0;
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find('\n', start);
    ++n;
    if (log.compare(start, end - start, what) == 0) return n;
    start = end + 1;
  }
  return 0;
}

TEST(FaultSweep, AFailedLastTakeOverRenameAndAFailedWayBackStillEndUnderTheHostsName) {
  const std::string input = "lc5\nhn 0 0 40 30\n";
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"/t1"}}) {
    MemoryFolderWithFaults clean(input);
    const RunResult expected = RunThrough(clean, words);
    const long third = OperationNumber(clean.disk.log(), "Rename(VXK_x2x2.$$$, VXK_TEMP.TXT)");
    ASSERT_GT(third, 0) << clean.disk.log();

    MemoryFolderWithFaults f(input);
    f.disk.FailAtEach({third, third + 1});  // the last rename, then the first way back
    const RunResult run = RunThrough(f, words);
    SCOPED_TRACE(f.disk.log());
    ASSERT_EQ(f.disk.faults(), 2);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.files, expected.files) << "the host's name holds what a fault-free run leaves";
    EXPECT_EQ(run.files.count(kTransitName2), 0u);
  }
}

// The operation numbers of `what` in a log, each occurrence in turn.
long NthOperationNumber(const std::string& log, const std::string& what, int nth) {
  long n = 0;
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find('\n', start);
    ++n;
    if (log.compare(start, end - start, what) == 0 && --nth == 0) return n;
    start = end + 1;
  }
  return 0;
}

// A take-over rename that fails is undone before the run does anything else:
// however soon after it the disk goes away for good, the host finds its input
// under its own name.
TEST(FaultSweep, AFailedTakeOverRenameIsUndoneBeforeTheRunGoesOn) {
  const SweepCase c = Cases()[0];
  MemoryFolderWithFaults clean_folder(c.input);
  const RunResult clean = RunThrough(clean_folder, c.words);
  const std::string result = clean.files.at(kHostExchangeName);
  const long operations = clean_folder.disk.operations();
  for (const char* rename :
       {"Rename(VXK_x2x2.$$, VXK_x2x2.$$$)", "Rename(VXK_x2x2.$$$, VXK_TEMP.TXT)"}) {
    const long failed = OperationNumber(clean_folder.disk.log(), rename);
    ASSERT_GT(failed, 0) << rename;
    // The undo is the operation right after the failed rename; the disk is
    // lost from any later operation on.
    for (long lost = failed + 2; lost <= operations + 1; ++lost) {
      std::set<long> failing = {failed};
      for (long n = lost; n <= operations + 8; ++n) failing.insert(n);
      MemoryFolderWithFaults f(c.input);
      f.disk.FailAtEach(failing);
      const RunResult run = RunThrough(f, c.words);
      SCOPED_TRACE(std::string(rename) + " failed, disk lost from operation " +
                   std::to_string(lost) + "\n" + f.disk.log());
      CheckRun(c, result, run, FaultyFolder::Mode::kOnce);
      EXPECT_EQ(run.files.count(kHostExchangeName), 1u) << "the input under the host's name";
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// When the host's name cannot be given back after a failure, the status is
// the first failure's, and both failures are reported.
TEST(FaultSweep, AFailedGiveBackKeepsTheStatusOfTheFailureBeforeIt) {
  const std::string input = "lc5\nhn 0 0 40 30\n";
  const struct {
    const char* failing;  // the first failure, as FaultyFolder describes it
    int occurrence;
    int status;
    const char* err;
  } cases[] = {
      {"Open(write, VXK_TEMP.$$$)", 1, -1, "Cannot open file: VXK_TEMP.$$$ \n"},
      {"Open(read, VXK_TEMP.TXT)", 2, 1, "Cannot open file: VXK_TEMP.TXT \n"},
      {"Read(VXK_TEMP.TXT)", 1, 1, "Cannot read file: VXK_TEMP.TXT \n"},
  };
  MemoryFolderWithFaults clean(input);
  RunThrough(clean, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " #" + std::to_string(c.occurrence));
    const long first = NthOperationNumber(clean.disk.log(), c.failing, c.occurrence);
    ASSERT_GT(first, 0);
    MemoryFolderWithFaults probe(input);
    probe.disk.FailAtEach({first});
    RunThrough(probe, {});
    const long give_back =
        NthOperationNumber(probe.disk.log(), "Rename(VXK_TEMP.TXT, vxk_temp.txt)", 1);
    ASSERT_GT(give_back, first) << probe.disk.log();
    MemoryFolderWithFaults f(input);
    f.disk.FailAtEach({first, give_back});
    const RunResult run = RunThrough(f, {});
    ASSERT_EQ(f.disk.faults(), 2) << f.disk.log();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, std::string(c.err) + "Cannot rename file: VXK_TEMP.TXT \n");
    EXPECT_EQ(run.files.count(kExchangeName) ? run.files.at(kExchangeName) : "", input);
  }
}

// A run as the tool makes it, through a disk that waits out holds; its
// pauses take no time here, and are added up.
struct WaitingRun {
  RunResult run;
  unsigned waited_ms = 0;
};

WaitingRun RunWaitingThrough(MemoryFolderWithFaults& f, const std::vector<std::string>& words) {
  WaitingFolder disk(f.disk, [](unsigned) {});
  StringConsole console;
  WaitingRun w;
  w.run.status = RunMain(words, disk, console);
  w.run.files = f.folder.Files();
  w.run.out = console.out;
  w.run.err = console.err;
  w.waited_ms = disk.waited_ms();
  return w;
}

// The operations that another program's hold can make fail and that are
// waited out: those that open, create, rename, remove or deliver a file by
// its name.
bool WaitedOut(const std::string& what) {
  for (const char* kind : {"Open(", "Rename(", "Remove(", "Deliver("}) {
    if (what.rfind(kind, 0) == 0) return true;
  }
  return false;
}

// The operations of a fault-free run, one description each.
std::vector<std::string> Operations(const std::string& log) {
  std::vector<std::string> operations;
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find('\n', start);
    operations.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  return operations;
}

TEST(FaultSweep, AShortHoldOnAnyFileIsWaitedOutAndTheRunDeliversAsWithout) {
  long swept = 0;
  for (const SweepCase& c : Cases()) {
    MemoryFolderWithFaults clean_folder(c.input);
    const WaitingRun clean = RunWaitingThrough(clean_folder, c.words);
    ASSERT_EQ(clean.run.status, 0) << c.name;
    EXPECT_EQ(clean.waited_ms, 0u) << c.name << ": no hold, no wait";
    const std::vector<std::string> operations = Operations(clean_folder.disk.log());
    for (size_t i = 0; i < operations.size(); ++i) {
      if (!WaitedOut(operations[i])) continue;
      MemoryFolderWithFaults f(c.input);
      f.disk.FailWith(DiskCause::kHeld);
      f.disk.FailAt(static_cast<long>(i + 1), FaultyFolder::Mode::kOnce);
      const WaitingRun w = RunWaitingThrough(f, c.words);
      SCOPED_TRACE(std::string(c.name) + ", held once: " + operations[i]);
      ASSERT_EQ(f.disk.faults(), 1);
      EXPECT_EQ(w.run.status, 0);
      EXPECT_EQ(w.run.err, clean.run.err);
      EXPECT_EQ(w.run.out, clean.run.out);
      EXPECT_TRUE(w.run.files == clean.run.files) << "the folder as a fault-free run leaves it";
      EXPECT_EQ(w.waited_ms, WaitingFolder::kFirstPauseMs);
      if (::testing::Test::HasFailure()) return;
      ++swept;
    }
  }
  std::cout << "short holds waited out: " << swept << "\n";
  EXPECT_GT(swept, 0);
}

TEST(FaultSweep, AHoldThatOutlastsTheWaitFailsTheRunWithALineNamingTheFile) {
  long swept = 0;
  for (const SweepCase& c : Cases()) {
    MemoryFolderWithFaults clean_folder(c.input);
    const WaitingRun clean = RunWaitingThrough(clean_folder, c.words);
    const std::string result =
        KeepsInput(c.words) ? clean.run.files.at(kWorkName) : clean.run.files.at(kHostExchangeName);
    const std::vector<std::string> operations = Operations(clean_folder.disk.log());
    for (size_t i = 0; i < operations.size(); ++i) {
      if (!WaitedOut(operations[i])) continue;
      MemoryFolderWithFaults f(c.input);
      f.disk.FailWith(DiskCause::kHeld);
      f.disk.FailAt(static_cast<long>(i + 1), FaultyFolder::Mode::kFromThenOn);
      const WaitingRun w = RunWaitingThrough(f, c.words);
      SCOPED_TRACE(std::string(c.name) + ", held from: " + operations[i]);
      CheckRun(c, result, w.run, FaultyFolder::Mode::kFromThenOn);
      EXPECT_NE(w.run.status, 0);
      EXPECT_EQ(w.waited_ms, WaitingFolder::kWaitPerRunMs) << "the whole wait, and no more";
      const std::string line = "In use: another program is using ";
      const size_t at = w.run.err.rfind(line);
      ASSERT_NE(at, std::string::npos) << w.run.err;
      EXPECT_EQ(w.run.err.find('\n', at), w.run.err.size() - 1) << "the last line";
      const std::string named = w.run.err.substr(at + line.size());
      EXPECT_TRUE(named.rfind(kHostExchangeName, 0) == 0 || named.rfind(kExchangeName, 0) == 0 ||
                  named.rfind(kWorkName, 0) == 0 || named.rfind("VXK_x2x2.", 0) == 0)
          << named;
      if (::testing::Test::HasFailure()) return;
      ++swept;
    }
  }
  std::cout << "lasting holds swept: " << swept << "\n";
  EXPECT_GT(swept, 0);
}

}  // namespace
}  // namespace sb
