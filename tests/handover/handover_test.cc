// The exchange against what the folder holds and what other programs do in
// it meanwhile: the spellings found by the one look at the folder, a work
// file swapped for another before the delivery, a folder that another run
// holds, the refusals that no wait changes, and the lines that explain them.
// What a folder can hold when a run starts (a take-over interrupted under
// each name, a stale work file, two spellings, a read-only exchange file) is
// kept as data in tests/runs (handover-*.run), which every face runs.
#include "disk/file_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "disk/memory_folder.h"
#include "disk/posix_folder.h"
#include "disk/waiting_folder.h"
#include "driver/memory_run.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/other_run_lock.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

using Files = std::map<std::string, std::string>;

const char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";
const char kDelivery[] = "Deliver(VXK_TEMP.$$$, vxk_temp.txt)";

// The result a fault-free run delivers for `input` with `words`.
std::string ResultOf(const std::string& input, const std::vector<std::string>& words = {}) {
  return RunInMemory(words, {{kHostExchangeName, input}}).files.at(kHostExchangeName);
}

// How many lines of `log` are `what`.
int Count(const std::string& log, const std::string& what) {
  int n = 0;
  for (size_t at = 0; (at = log.find(what + "\n", at)) != std::string::npos; at += what.size()) {
    n += at == 0 || log[at - 1] == '\n';
  }
  return n;
}

TEST(Exchange, ARunLooksAtTheFolderOnceAndCreatesNoFileButTheWorkFile) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"/t1"}}) {
    MemoryFolderWithFaults f(kInput);
    ASSERT_EQ(RunThrough(f, words).status, 0);
    const std::string& log = f.disk.log();
    EXPECT_EQ(Count(log, "Probe"), 1) << log;
    EXPECT_EQ(Count(log, "LookUp"), 0) << "the host's own spelling: no listing\n" << log;
    EXPECT_EQ(Count(log, "Open(write, VXK_TEMP.$$$)"), 1) << log;
    // The one removal is the input's, from the name it was taken over to,
    // once the result stands under the host's name.
    EXPECT_EQ(log.substr(0, log.find(kDelivery)).find("Remove("), std::string::npos)
        << "no name is deleted and made again\n"
        << log;
  }
}

// The listing is read where the quick look cannot tell which spelling the
// host's file has, or cannot read the folder.
TEST(Exchange, TheListingIsReadOnlyWhereTheQuickLookCannotTell) {
  const struct {
    const char* why;
    const char* stored;
    bool probe_fails;
  } cases[] = {
      {"another spelling of the host's name", "Vxk_Temp.Txt", false},
      {"no exchange file at all", nullptr, false},
      {"a quick look that fails", kHostExchangeName, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryFolder folder;
    if (c.stored) folder.PutFile(c.stored, kInput);
    FaultyFolder disk(folder);
    if (c.probe_fails) disk.FailOn("Probe");
    const RunResult run = RunInMemory({}, disk, folder);
    EXPECT_EQ(run.status, c.stored ? 0 : -1) << run.err;
    EXPECT_EQ(Count(disk.log(), "LookUp"), 1) << disk.log();
    if (c.stored) {
      EXPECT_EQ(folder.Files(), (Files{{c.stored, ResultOf(kInput)}}));
    }
  }
}

// On the real disk, through the waiting folder as the tool runs: a typical
// run opens no listing of the folder, whatever else the folder holds; a run
// on another spelling lists it once.
TEST(Exchange, ATypicalRunReadsNoListingOnTheRealDisk) {
  for (const char* stored : {kHostExchangeName, "Vxk_Temp.Txt"}) {
    SCOPED_TRACE(stored);
    ScratchDir dir;
    dir.Write(stored, kInput);
    for (int i = 0; i < 50; ++i) dir.Write("unrelated" + std::to_string(i), "x");
    int listings = 0;
    PosixCalls calls = RealPosixCalls();
    calls.opendir = [real = calls.opendir, &listings](const char* path) {
      ++listings;
      return real(path);
    };
    const std::unique_ptr<Folder> folder = NewPosixFolder(calls);
    WaitingFolder waiting(*folder, [](unsigned) {});
    const RunResult run = RunInFolder(dir, waiting, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listings, std::string(stored) == kHostExchangeName ? 0 : 1);
  }
}

TEST(Exchange, AWorkFileLeftByAnEarlierRunIsRemovedBeforeTheNewOneIsCreated) {
  MemoryFolderWithFaults f(kInput);
  f.folder.PutFile(kWorkName, "old result\r\n");
  ASSERT_EQ(RunThrough(f, {}).status, 0);
  EXPECT_LT(f.disk.log().find("Remove(VXK_TEMP.$$$)"), f.disk.log().find("Open(write"));
  EXPECT_EQ(f.folder.Files(), (Files{{kHostExchangeName, ResultOf(kInput)}}));
}

// Where the folder ignores letter case, as Windows and a FAT stick do, the
// host finds its file under any spelling: the name turns upper case and
// stays so, and no rename changes the letter case alone.
TEST(Exchange, AFolderThatIgnoresLetterCaseKeepsTheUpperCaseName) {
  // The host's file under any spelling, a work file of an earlier run under
  // another spelling than the tool's: the result stands as VXK_TEMP.TXT, the
  // earlier work file is gone, and a completed run says nothing, since the
  // host finds its file under the upper-case name there.
  const struct {
    const char* stored;
    const char* stale_work;
  } cases[] = {
      {kHostExchangeName, nullptr},
      {kExchangeName, nullptr},
      {"Vxk_Temp.Txt", "vxk_temp.$$$"},
      {kHostExchangeName, "Vxk_Temp.$$$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.stale_work ? std::string(" and ") + c.stale_work : ""));
    MemoryFolder folder({{c.stored, kInput}}, CaseRule::kIgnores);
    if (c.stale_work) folder.PutFile(c.stale_work, "old result\r\n");
    FaultyFolder disk(folder);
    const RunResult run = RunInMemory({}, disk, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Files(), (Files{{kExchangeName, ResultOf(kInput)}}));
    EXPECT_EQ(disk.log().find("Rename(VXK_TEMP.TXT, vxk_temp.txt)"), std::string::npos);
  }

  MemoryFolder kept({{kHostExchangeName, kInput}}, CaseRule::kIgnores);
  EXPECT_EQ(RunInMemory({"/t1"}, kept, kept).status, 0);
  EXPECT_EQ(kept.Files().at(kExchangeName), kInput);
}

TEST(Exchange, AWorkFileSwappedBeforeTheDeliveryIsNotDelivered) {
  MemoryFolderWithFaults f(kInput);
  f.disk.Before(kDelivery, [&f] { f.folder.PutFile(kWorkName, "foreign\r\n"); });
  const RunResult run = RunThrough(f, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Cannot write file: VXK_TEMP.TXT \nChanged file: another entry took the name "
            "VXK_TEMP.$$$ while the tool wrote its result there, so the exchange file keeps its "
            "input; start the command again.\n");
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, kInput}, {kWorkName, "foreign\r\n"}}));
}

// A folder on a file system without locks: the run goes on without one.
TEST(Exchange, AFolderWithoutLocksIsWorkedOnWithoutOne) {
  MemoryFolder folder(Files{{kHostExchangeName, kInput}});
  folder.WithoutLocks();
  const RunResult run = RunInMemory({}, folder, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Files(), (Files{{kHostExchangeName, ResultOf(kInput)}}));
}

TEST(Exchange, AFolderHeldByAnotherRunIsLeftAsItStands) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"/t1"}}) {
    MemoryFolderWithFaults f(kInput);
    f.folder.HoldLock();
    const RunResult run = RunThrough(f, words);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err,
              "Cannot open file: VXK_TEMP.TXT \nAnother run of shadowbox is using the exchange "
              "file in (memory); the file is left to it. Start the command again when that run "
              "has ended.\n");
    EXPECT_EQ(f.disk.log(), "Lock\n") << "nothing else is touched";
    EXPECT_EQ(run.files, (Files{{kHostExchangeName, kInput}}));
  }
}

// A lock the folder refuses as kUnsupported (a file system without locks,
// or a folder where no file may be made): the run goes on without the lock,
// as a run alone does.
TEST(Exchange, AFolderWithoutLocksIsRunWithoutOne) {
  MemoryFolderWithFaults alone(kInput);
  const RunResult expected = RunThrough(alone, {"/f2"});
  MemoryFolderWithFaults f(kInput);
  f.disk.FailWith(DiskCause::kUnsupported);
  f.disk.FailOn("Lock");
  const RunResult run = RunThrough(f, {"/f2"});
  EXPECT_EQ(f.disk.faults(), 1) << f.disk.log();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, expected.err);
  EXPECT_EQ(run.files, expected.files);
}

TEST(Exchange, TheFolderIsFreeAgainAfterEveryRun) {
  MemoryFolderWithFaults f(kInput);
  EXPECT_EQ(RunThrough(f, {"/t1"}).status, 0);
  EXPECT_EQ(RunThrough(f, {}).status, 0) << "the first run let the folder go";
  f.disk.FailOn("Read(VXK_x2x2.$$$)");
  EXPECT_EQ(RunThrough(f, {}).status, 1);
  EXPECT_EQ(RunThrough(f, {"/t1"}).status, 0) << "a failed run let the folder go too";
}

// A refusal of the system that no wait changes gets a line that says what
// was refused; the host's file keeps its input under its own name.
TEST(Exchange, ARefusalOfTheSystemIsNamedForWhatItRefused) {
  const struct {
    const char* failing;
    DiskCause cause;
    bool stale_read_only_work_file;
    int status;
    const char* err;
  } cases[] = {
      {"Lock", DiskCause::kNoLock, false, -1,
       "Cannot open file: VXK_TEMP.TXT \nNo lock: the tool cannot lock (memory) against a second "
       "run (its lock file VXK_TEMP.LCK there is another user's, or no plain file), so it leaves "
       "the exchange file as it is; when no run of the tool is at work there, remove "
       "VXK_TEMP.LCK and start the command again.\n"},
      {"Open(read, VXK_x2x2.$$$)", DiskCause::kDenied, false, -1,
       "Cannot open file: VXK_TEMP.TXT \nAccess denied: the system does not let the tool open "
       "vxk_temp.txt (which the line above calls VXK_TEMP.TXT); check the file's permissions "
       "and start the command again.\n"},
      {"Rename(vxk_temp.txt, VXK_x2x2.$$)", DiskCause::kDenied, false, -1,
       "Cannot rename file: vxk_temp.txt \nAccess denied: the folder (memory) does not let the "
       "tool rename vxk_temp.txt; make the folder writable to you, or start the command in "
       "another folder.\n"},
      {"Open(write, VXK_TEMP.$$$)", DiskCause::kDenied, false, -1,
       "Cannot open file: VXK_TEMP.$$$ \nAccess denied: the folder (memory) does not let the "
       "tool create VXK_TEMP.$$$; make the folder writable to you, or start the command in "
       "another folder.\n"},
      {"Remove(VXK_TEMP.$$$)", DiskCause::kDenied, false, -1,
       "Cannot open file: VXK_TEMP.$$$ \nAccess denied: the folder (memory) does not let the "
       "tool remove VXK_TEMP.$$$, which an earlier run left there; delete it yourself or make "
       "the folder writable to you, and start the command again.\n"},
      {"Remove(VXK_TEMP.$$$)", DiskCause::kDenied, true, -1,
       "Cannot open file: VXK_TEMP.$$$ \nRead-only file: VXK_TEMP.$$$, left by an earlier run, "
       "is marked read-only, so the tool cannot replace it; delete it or clear the mark and "
       "start the command again.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    MemoryFolderWithFaults f(kInput);
    if (std::string(c.failing) == "Remove(VXK_TEMP.$$$)") {
      f.folder.PutFile(kWorkName, "old\r\n");
      f.folder.SetReadOnly(kWorkName, c.stale_read_only_work_file);
    }
    f.disk.FailWith(c.cause);
    f.disk.FailOn(c.failing);
    const RunResult run = RunThrough(f, {});
    ASSERT_EQ(f.disk.faults(), 1) << f.disk.log();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.files.at(kHostExchangeName), kInput);
  }
}

TEST(Exchange, AFileRefusedForItsLengthSaysWhatToDo) {
  std::string input;
  for (int i = 0; i <= 50000; ++i) input += "lc1\n";
  const RunResult run = RunInMemory({}, {{kHostExchangeName, input}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Refused file: VXK_TEMP.TXT has more than 50000 lines \nThe exchange file is left as "
            "it was: the tool takes at most 50000 lines, and a line longer than 254 characters "
            "counts as several. Pick a smaller part of the drawing and start the command "
            "again.\n");
  EXPECT_EQ(run.files.at(kHostExchangeName), input);
}

// A file without an "hn" record, an empty one among them, draws the box at
// the origin as before, and says so.
TEST(Exchange, AFileThatPickedNoRangeSaysWhereTheBoxWent) {
  for (const char* input : {"", "lc5\nlt1\n", "\x01\x02\xff binary\n", "hn x y\n"}) {
    SCOPED_TRACE(input);
    const RunResult run = RunInMemory({"/f1"}, {{kHostExchangeName, input}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "No range picked: no hn record of the exchange file gives a corner, so the box was "
              "drawn at "
              "(0, 0) to (26, 18). A result of the tool holds none: was the tool run again on its "
              "own result?\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(RunInMemory({"/f1"}, {{kHostExchangeName, kInput}}).err, "") << "a range, no line";
}

// Swaps a link to "foreign.txt" in at the work file's name, as another
// program busy in the folder would.
void SwapALinkInAtTheWorkName() {
  if (unlink(kWorkName) != 0 || symlink("foreign.txt", kWorkName) != 0) {
    ADD_FAILURE() << "cannot swap the work file";
  }
}

// A link swapped in at the work file's name before the delivery, or in the
// window between the delivery's last check and its move (held open through
// the call table), never counts as delivered: the whole run ends with status
// 1 and the input kept, under the host's name or, where the link was moved
// there and stays (another run may have claimed it), under the claim name
// that the lines give.
TEST(Exchange, AWorkFileSwappedForALinkIsNotDeliveredOnTheRealDisk) {
  PosixCalls exchange_after_a_swap = RealPosixCalls();
  exchange_after_a_swap.renameat2 = [real = exchange_after_a_swap.renameat2, swapped = false](
                                        const char* from, const char* to, unsigned flags) mutable {
    if (std::string(from) == kWorkName && !swapped) {  // the delivery's move, not the one back
      swapped = true;
      SwapALinkInAtTheWorkName();
    }
    return real(from, to, flags);
  };
  const std::unique_ptr<Folder> swapping_at_the_exchange = NewPosixFolder(exchange_after_a_swap);
  FaultyFolder swapping_before_the_delivery(RealFolder());
  swapping_before_the_delivery.Before(kDelivery, SwapALinkInAtTheWorkName);
  const Files kept_at_home = {{kHostExchangeName, kInput},
                              {"foreign.txt", "not the tool's\n"},
                              {kWorkName, "<link to foreign.txt>"}};
  const Files kept_under_claim = {{kTransitName2, kInput},
                                  {"foreign.txt", "not the tool's\n"},
                                  {kHostExchangeName, "<link to foreign.txt>"}};
  const struct {
    const char* when;
    Folder& folder;
    const Files& after;
    const char* last_line;
  } cases[] = {
      {"before the delivery", swapping_before_the_delivery, kept_at_home, ""},
      {"just before the delivery's move", *swapping_at_the_exchange, kept_under_claim,
       "Input kept: the exchange file as the host wrote it is in VXK_x2x2.$$$; rename it to "
       "vxk_temp.txt and start the command again.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    ScratchDir dir;
    dir.Write(kHostExchangeName, kInput);
    dir.Write("foreign.txt", "not the tool's\n");
    const RunResult run = RunInFolder(dir, c.folder, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("Cannot write file: VXK_TEMP.TXT \nChanged file: ", 0), 0u) << run.err;
    const std::string last = c.last_line;
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(last.size(), run.err.size())), last)
        << run.err;
    EXPECT_EQ(run.files, c.after);
  }
}

TEST(Exchange, AFolderLockedByAnotherProcessKeepsTheRunOutOnTheRealDisk) {
  ScratchDir dir;
  dir.Write(kHostExchangeName, kInput);
  const int held = HoldLockAsAnotherRun(dir.path());
  ASSERT_GE(held, 0);
  RunResult run = RunInFolder(dir, RealFolder(), {});
  EXPECT_EQ(run.status, -1);
  EXPECT_NE(run.err.find("Another run of shadowbox is using the exchange file in "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, kInput}, {kLockName, ""}}))
      << "the other run's lock file stays";
  close(held);
  ASSERT_EQ(unlink((dir.path() + "/" + kLockName).c_str()), 0);
  run = RunInFolder(dir, RealFolder(), {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.files.size(), 1u) << "no lock file left";
}

}  // namespace
}  // namespace sb
