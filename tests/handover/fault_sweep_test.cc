// Fault injection at every file operation of a whole run: for a few inputs and
// test levels, the operations of a fault-free run are counted, then each one
// in turn is made to fail, alone or together with every later one. After each
// run the host's file must hold exactly its input or exactly the result, the
// status must be 0 only when the result was delivered, and every failure must
// say so on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "disk/waiting_folder.h"
#include "driver/lines.h"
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

// True when every line of `err` begins as a line the tool writes at the end
// of a run: a failure's first line, a second line of the report, or the
// note of a completed run.
bool EveryLineIsTheTools(const std::string& err) {
  std::vector<std::string> leads;
  for (size_t i = 0; i < kLineCount; ++i) {
    const Line line = static_cast<Line>(i);
    const LineKind kind = TextOf(line).kind;
    const std::string lead = OpeningOf(line);
    const bool of_the_end =
        kind == LineKind::kFirst || kind == LineKind::kReason || kind == LineKind::kNote;
    if (of_the_end && !lead.empty()) leads.push_back(lead);
  }
  size_t start = 0;
  while (start < err.size()) {
    const size_t end = err.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = err.substr(start, end - start);
    if (std::none_of(leads.begin(), leads.end(),
                     [&](const std::string& lead) { return line.rfind(lead, 0) == 0; })) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// Checks one run with injected faults against the fault-free result. The
// host's input is never lost: a completed run leaves the result under the
// host's name (at a test level the input, and the result in the work file);
// a failed one leaves the input under the host's name, or under a transit
// name that its lines give. Only the removal of the input after the
// delivery may leave both, and says so.
void CheckRun(const SweepCase& c, const std::string& result, const RunResult& run,
              FaultyFolder::Mode mode) {
  const bool test_level = KeepsInput(c.words);
  std::vector<std::string> holders;
  for (const auto& [name, contents] : run.files) {
    if (name == kWorkName) continue;
    EXPECT_TRUE(name == kHostExchangeName || IsTransitName(name)) << "unexpected file " << name;
    holders.push_back(name);
  }
  const auto at = [&run](const std::string& name) {
    return run.files.count(name) ? run.files.at(name) : "(none)";
  };
  EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == -1) << run.status;
  EXPECT_TRUE(EveryLineIsTheTools(run.err)) << "stderr: \"" << run.err << "\"";
  if (run.status == 0) {
    EXPECT_EQ(at(kHostExchangeName), test_level ? c.input : result);
    if (test_level) {
      EXPECT_EQ(at(kWorkName), result);
    } else {
      EXPECT_EQ(run.files.count(kWorkName), 0u) << "the work file went over";
    }
    // The input left beside the result, named as such: its removal failed,
    // or the delivery could not be checked.
    for (const std::string& holder : holders) {
      if (holder == kHostExchangeName) continue;
      EXPECT_EQ(at(holder), c.input) << "the input left beside the result";
      EXPECT_NE(run.err.find(holder + ", which holds the exchange file as the host wrote it"),
                std::string::npos)
          << run.err;
      EXPECT_TRUE(run.err.find("Input left: the result is in vxk_temp.txt, but " + holder) !=
                      std::string::npos ||
                  run.err.find("Unchecked result: the tool moved its result to vxk_temp.txt") !=
                      std::string::npos)
          << run.err;
    }
    return;
  }
  ASSERT_EQ(holders.size(), 1u) << "the host's content lies under exactly one name";
  const std::string& holder = holders[0];
  EXPECT_EQ(at(holder), c.input) << "a failed run leaves the input";
  EXPECT_NE(run.err, "") << "a failure says so";
  if (holder != kHostExchangeName) {
    EXPECT_NE(run.err.find("Input kept: the exchange file as the host wrote it is in " + holder),
              std::string::npos)
        << run.err;
  }
  if (mode == FaultyFolder::Mode::kOnce) {
    EXPECT_EQ(holder, kHostExchangeName) << "one failure strands nothing";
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
                     disk.first_fault() + "\n" + disk.log());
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

// Once the result stands under the host's name, only the removal of the
// input is left to do: when that alone fails, the run has still completed,
// with the input named, whatever else the disk does from then on.
TEST(FaultSweep, OnlyTheCleanUpAfterTheDeliveryFailingStillCompletes) {
  const SweepCase c = Cases()[0];
  MemoryFolderWithFaults clean(c.input);
  const RunResult expected = RunThrough(clean, c.words);
  const long removal = NthOperationNumber(clean.disk.log(), "Remove(VXK_x2x2.$$$)", 1);
  ASSERT_GT(removal, 0) << clean.disk.log();
  EXPECT_EQ(removal, clean.disk.operations()) << "the removal is the last operation";
  for (FaultyFolder::Mode mode : {FaultyFolder::Mode::kOnce, FaultyFolder::Mode::kFromThenOn}) {
    MemoryFolderWithFaults f(c.input);
    f.disk.FailAt(removal, mode);
    const RunResult run = RunThrough(f, c.words);
    SCOPED_TRACE(f.disk.log());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "Input left: the result is in vxk_temp.txt, but VXK_x2x2.$$$, which holds the "
              "exchange file as the host wrote it, could not be removed; delete it.\n");
    EXPECT_EQ(run.files.at(kHostExchangeName), expected.files.at(kHostExchangeName));
    EXPECT_EQ(run.files.at(kTransitName2), c.input);
  }
}

// When the host's name cannot be given back after a failure, the status is
// the first failure's, or 1 where that failure left the host's file alone
// too little to say -1, and both failures are reported with the name that
// holds the input.
TEST(FaultSweep, AFailedGiveBackNamesTheInputsName) {
  const std::string input = "lc5\nhn 0 0 40 30\n";
  const std::string tail =
      "Cannot rename file: VXK_x2x2.$$$ \nInput kept: the exchange file as the host wrote it is "
      "in VXK_x2x2.$$$; rename it to vxk_temp.txt and start the command again.\n";
  const struct {
    const char* failing;  // the first failure, as FaultyFolder describes it
    int occurrence;
    const char* first_lines;
  } cases[] = {
      {"Open(write, VXK_TEMP.$$$)", 1, "Cannot open file: VXK_TEMP.$$$ \n"},
      {"Open(read, VXK_x2x2.$$$)", 1, "Cannot open file: VXK_TEMP.TXT \n"},
      {"Read(VXK_x2x2.$$$)", 1, "Cannot read file: VXK_TEMP.TXT \n"},
      {"Deliver(VXK_TEMP.$$$, vxk_temp.txt)", 1, "Cannot write file: VXK_TEMP.TXT \n"},
  };
  MemoryFolderWithFaults clean(input);
  (void)RunThrough(clean, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " #" + std::to_string(c.occurrence));
    const long first = NthOperationNumber(clean.disk.log(), c.failing, c.occurrence);
    ASSERT_GT(first, 0) << clean.disk.log();
    MemoryFolderWithFaults probe(input);
    probe.disk.FailAtEach({first});
    (void)RunThrough(probe, {});
    const long give_back =
        NthOperationNumber(probe.disk.log(), "Rename(VXK_x2x2.$$$, vxk_temp.txt)", 1);
    ASSERT_GT(give_back, first) << probe.disk.log();
    MemoryFolderWithFaults f(input);
    // The give-back, and the one try again that it makes.
    f.disk.FailAtEach({first, give_back, give_back + 1});
    const RunResult run = RunThrough(f, {});
    ASSERT_EQ(f.disk.faults(), 3) << f.disk.log();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(c.first_lines) + tail);
    EXPECT_EQ(run.files.at(kTransitName2), input);
    EXPECT_EQ(run.files.count(kHostExchangeName), 0u);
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
      EXPECT_EQ(w.waited_ms, WaitingFolder::kWaitPerRunMs) << "the whole wait, and no more";
      if (operations[i].rfind("Remove(VXK_x2x2.", 0) == 0) {
        // Only the removal of the input after the delivery was held.
        EXPECT_EQ(w.run.status, 0);
        EXPECT_NE(w.run.err.find("Input left: "), std::string::npos) << w.run.err;
        ++swept;
        continue;
      }
      EXPECT_NE(w.run.status, 0);
      const std::string line = "In use: another program is using ";
      const size_t at = w.run.err.rfind(line);
      ASSERT_NE(at, std::string::npos) << w.run.err;
      // Only the lines of an input left under a transit name may follow.
      const std::string after = w.run.err.substr(w.run.err.find('\n', at) + 1);
      EXPECT_TRUE(after.empty() || after.rfind("Cannot rename file: VXK_x2x2.", 0) == 0 ||
                  after.rfind("Input kept: ", 0) == 0)
          << after;
      // The file held, as the user finds it: the work file, or the exchange
      // file under its own name or the transit name that holds it now.
      const std::string named = w.run.err.substr(at + line.size());
      const bool work_file = operations[i].find(kWorkName) != std::string::npos &&
                             operations[i].rfind("Deliver(", 0) != 0;
      std::string exchange_file = kHostExchangeName;
      const std::string kept = "Input kept: the exchange file as the host wrote it is in ";
      if (const size_t k = w.run.err.find(kept); k != std::string::npos) {
        exchange_file = w.run.err.substr(k + kept.size(), w.run.err.find(';', k) - k - kept.size());
      }
      const std::string expected = work_file ? std::string(kWorkName) : exchange_file;
      EXPECT_EQ(named.substr(0, named.find_first_of(" ;")), expected) << w.run.err;
      if (::testing::Test::HasFailure()) return;
      ++swept;
    }
  }
  std::cout << "lasting holds swept: " << swept << "\n";
  EXPECT_GT(swept, 0);
}

// The waiting folder on each operation it waits on, against each cause of
// failure: a hold is tried again after pauses of 1, 2, 4 ... ms up to 250 ms
// until the run's 2 s are spent, and after that once only; every other
// failure passes through at its first attempt, with no pause.
TEST(FaultSweep, TheWaitingFolderWaitsOutHoldsAloneAndOnlyForTheRunsTime) {
  struct WaitedCall {
    const char* what;
    DiskStatus (*call)(Folder& folder, File& work);
  };
  const WaitedCall calls[] = {
      {"open", [](Folder& d, File&) { return d.OpenForReading(kHostExchangeName).status; }},
      {"create", [](Folder& d, File&) { return d.CreateNew("new.txt").status; }},
      {"rename", [](Folder& d, File&) { return d.Rename(kHostExchangeName, kExchangeName); }},
      {"remove", [](Folder& d, File&) { return d.RemoveIfIs(kHostExchangeName, FileIdentity{}); }},
      {"deliver", [](Folder& d, File& work) { return d.Deliver(work, kHostExchangeName); }},
  };
  const DiskCause causes[] = {DiskCause::kMissing,     DiskCause::kTaken,  DiskCause::kNotAFile,
                              DiskCause::kDenied,      DiskCause::kHeld,   DiskCause::kChanged,
                              DiskCause::kLockedByRun, DiskCause::kNoLock, DiskCause::kFailed};
  const std::vector<unsigned> whole_wait = {1,   2,   4,   8,   16,  32,  64, 128,
                                            250, 250, 250, 250, 250, 250, 245};
  static std::vector<unsigned>* recorded;
  // The attempts at the operation made to fail, and not the closing of the
  // work file that a failed delivery does.
  const auto attempts = [](const FaultyFolder& disk) {
    const std::vector<std::string> operations = Operations(disk.log());
    return std::count(operations.begin(), operations.end(), disk.first_fault());
  };
  for (const WaitedCall& c : calls) {
    for (const DiskCause cause : causes) {
      SCOPED_TRACE(std::string(c.what) + ", cause " + std::to_string(static_cast<int>(cause)));
      MemoryFolderWithFaults f("input");
      Opened work = f.disk.CreateNew(kWorkName);
      ASSERT_TRUE(work.status.ok());
      f.disk.FailWith(cause);
      f.disk.FailAt(1, FaultyFolder::Mode::kFromThenOn);
      std::vector<unsigned> pauses;
      recorded = &pauses;
      WaitingFolder waiting(f.disk, [](unsigned ms) { recorded->push_back(ms); });
      EXPECT_EQ(c.call(waiting, work.file).cause, cause) << "the failure passes through as it is";
      if (cause != DiskCause::kHeld) {
        EXPECT_EQ(attempts(f.disk), 1) << f.disk.log();
        EXPECT_TRUE(pauses.empty());
        continue;
      }
      EXPECT_EQ(pauses, whole_wait);
      EXPECT_EQ(waiting.waited_ms(), WaitingFolder::kWaitPerRunMs);
      EXPECT_EQ(attempts(f.disk), static_cast<long>(whole_wait.size() + 1)) << f.disk.log();
      EXPECT_EQ(c.call(waiting, work.file).cause, cause);
      EXPECT_EQ(attempts(f.disk), static_cast<long>(whole_wait.size() + 2))
          << "once the run's time for waiting is spent, a hold is tried once";
      EXPECT_EQ(pauses.size(), whole_wait.size());
    }
  }
}

}  // namespace
}  // namespace sb
