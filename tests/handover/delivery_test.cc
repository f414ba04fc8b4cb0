// The work file from its creation to its delivery, and the give-back: a
// work file that an earlier run left, a work file swapped for another entry
// or a link before the delivery, a host's name taken while the run worked,
// an input that cannot be removed after the delivery. Whatever happens, the
// input stands whole under a name that the lines give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>

#include "disk/file_names.h"
#include "disk/posix_folder.h"
#include "tests/handover/any_spelling_folder.h"
#include "tests/handover/host_file.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

TEST(Delivery, AWorkFileLeftByAnEarlierRunIsRemovedBeforeTheNewOneIsCreated) {
  MemoryFolderWithFaults f(kInput);
  f.folder.PutFile(kWorkName, "old result\r\n");
  ASSERT_EQ(RunThrough(f, {}).status, 0);
  EXPECT_LT(f.disk.log().find("Remove(VXK_TEMP.$$$)"), f.disk.log().find("Open(write"));
  EXPECT_EQ(f.folder.Files(), (Files{{kHostExchangeName, ResultOf(kInput)}}));
}

// Where another spelling of the work file's name stands and the folder finds
// a name in any spelling (a Linux folder under Wine), the earlier run's
// VXK_TEMP.$$$ goes, and the new work file cannot be made: the line names
// the entry that took the name, and the host's file is given back.
TEST(Delivery, AWorkFileNameTakenByAnotherSpellingIsNamed) {
  AnySpellingFolder folder({{kHostExchangeName, kInput},
                            {kWorkName, "old result\r\n"},
                            {"vxk_temp.$$$", "another program's\r\n"}});
  const RunResult run = RunInMemory({}, folder, folder.inner());
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.err,
            "Cannot open file: VXK_TEMP.$$$ \nName taken: vxk_temp.$$$ in (memory) answers to the "
            "name VXK_TEMP.$$$, which the tool needs for its work file; rename or remove "
            "vxk_temp.$$$ and start the command again.\n");
  EXPECT_EQ(run.files,
            (Files{{kHostExchangeName, kInput}, {"vxk_temp.$$$", "another program's\r\n"}}));
}

// Takes the file `name` away from `folder`, as another program would.
void TakeAway(MemoryFolder& folder, const std::string& name) {
  const FolderLook look = folder.Probe({name});
  ASSERT_EQ(look.entries.size(), 1u);
  ASSERT_TRUE(folder.RemoveIfIs(name, look.entries[0].identity).ok());
}

// Between the look and its removal, another run (one the lock does not
// reach) takes the stale work file away, or claims the host's file, makes
// its own work file and fails, leaving that: the run goes on with its own
// work file, and its lines are those of a run that found none.
TEST(Delivery, AStaleWorkFileTakenAwayOrReplacedMeanwhileStopsNothing) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "taken away");
    MemoryFolderWithFaults f(kInput);
    f.folder.PutFile(kWorkName, "old result\r\n");
    f.disk.Before("Remove(VXK_TEMP.$$$)", [&f, replaced] {
      TakeAway(f.folder, kWorkName);
      if (replaced) f.folder.PutFile(kWorkName, "another run's work\r\n");
    });
    const RunResult run = RunThrough(f, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.files, (Files{{kHostExchangeName, ResultOf(kInput)}}));
  }
}

// A work file swapped before the delivery, whose give-back then fails (and
// once more): the input stands under the claim name, and the lines say that
// the tool did not deliver, and where the input is; not that the exchange
// file keeps it.
TEST(Delivery, AWorkFileSwappedWhoseGiveBackFailedStrandsTheInputAndSaysSo) {
  const auto run_with = [](const std::set<long>& failing, std::string* log) {
    MemoryFolderWithFaults f(kInput);
    f.disk.Before(kDelivery, [&f] { f.folder.PutFile(kWorkName, "foreign\r\n"); });
    f.disk.FailAtEach(failing);
    const RunResult run = RunThrough(f, {});
    *log = f.disk.log();
    return run;
  };
  std::string log;
  ASSERT_EQ(run_with({}, &log).status, 1);
  const std::string give_back = "Rename(VXK_x2x2.$$$, vxk_temp.txt)";
  const size_t at = log.find(give_back + "\n");
  ASSERT_NE(at, std::string::npos) << log;
  const long n = static_cast<long>(std::count(log.begin(), log.begin() + at, '\n')) + 1;
  const RunResult run = run_with({n, n + 1}, &log);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Cannot write file: VXK_TEMP.TXT \nChanged file: another entry took the name "
            "VXK_TEMP.$$$ while the tool wrote its result there, so the tool did not deliver it; "
            "start the command again.\nCannot rename file: VXK_x2x2.$$$ \nInput kept: the "
            "exchange file as the host wrote it is in VXK_x2x2.$$$; rename it to vxk_temp.txt "
            "and start the command again.\n");
  EXPECT_EQ(run.files, (Files{{kTransitName2, kInput}, {kWorkName, "foreign\r\n"}}));
}

// The delivery moved the result to the home name, but the folder could not
// check what stands there afterwards: the run has delivered (status 0), and
// keeps its input under the claim name, which its line names.
TEST(Delivery, AMoveThatCouldNotBeCheckedKeepsTheInputAndSaysSo) {
  MemoryFolderWithFaults f(kInput);
  f.disk.FailOn("Check(vxk_temp.txt)");
  const RunResult run = RunThrough(f, {});
  ASSERT_EQ(f.disk.faults(), 1) << f.disk.log();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "Unchecked result: the tool moved its result to vxk_temp.txt but could not check it "
            "there afterwards, so it kept VXK_x2x2.$$$, which holds the exchange file as the host "
            "wrote it; if vxk_temp.txt holds the result, delete VXK_x2x2.$$$, and otherwise "
            "remove vxk_temp.txt, rename VXK_x2x2.$$$ to vxk_temp.txt and start the command "
            "again.\n");
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, ResultOf(kInput)}, {kTransitName2, kInput}}));
  EXPECT_EQ(f.disk.log().find("Remove(VXK_x2x2.$$$)"), std::string::npos)
      << "nothing hangs on a name that is not known to hold the result";
}

TEST(Delivery, AWorkFileSwappedBeforeTheDeliveryIsNotDelivered) {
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

// Swaps a link to "foreign.txt" in at the work file's name, as another
// program busy in the folder would.
void SwapALinkInAtTheWorkName() {
  if (unlink(kWorkName) != 0 || symlink("foreign.txt", kWorkName) != 0) {
    ADD_FAILURE() << "cannot swap the work file";
  }
}

// A link swapped in at the work file's name, the work file itself removed,
// before the delivery, or in the window between the delivery's close and
// its link of the open file (held open through the call table), never
// counts as delivered: the whole run ends with status 1 and the input back
// under the host's name, since no name reaches the run's result any more.
// Where the delivery goes by name (no /proc), a swap between its last check
// and its move puts the link under the host's name, where it stays (another
// run may have claimed it), and the input stays under the claim name that
// the lines give.
TEST(Delivery, AWorkFileSwappedForALinkIsNotDeliveredOnTheRealDisk) {
  PosixCalls by_name_after_a_swap = RealPosixCalls();
  by_name_after_a_swap.linkat = [](int, const char*, int, const char*, int) {
    errno = ENOENT;  // no /proc, and a kernel that links no descriptor
    return -1;
  };
  by_name_after_a_swap.lstat = [real = by_name_after_a_swap.lstat](const char* path,
                                                                   struct stat* st) {
    if (std::string(path).rfind("/proc/", 0) == 0) {
      errno = ENOENT;
      return -1;
    }
    return real(path, st);
  };
  by_name_after_a_swap.renameat2 = [real = by_name_after_a_swap.renameat2, swapped = false](
                                       const char* from, const char* to, unsigned flags) mutable {
    if (std::string(from) == kWorkName && !swapped) {  // the delivery's move, not the one back
      swapped = true;
      SwapALinkInAtTheWorkName();
    }
    return real(from, to, flags);
  };
  const std::unique_ptr<Folder> swapping_before_the_move = NewPosixFolder(by_name_after_a_swap);
  PosixCalls exchange_after_a_swap = RealPosixCalls();
  exchange_after_a_swap.linkat = [real = exchange_after_a_swap.linkat, swapped = false](
                                     int from_dir, const char* from, int to_dir, const char* to,
                                     int flags) mutable {
    if (!swapped) {  // the delivery's link of the open work file
      swapped = true;
      SwapALinkInAtTheWorkName();
    }
    return real(from_dir, from, to_dir, to, flags);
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
  const std::string replaced =
      "Cannot write file: VXK_TEMP.TXT \nChanged file: another entry took the name VXK_TEMP.$$$ "
      "while the tool wrote its result there, so ";
  const struct {
    const char* when;
    Folder& folder;
    const Files& after;
    std::string err;
  } cases[] = {
      {"before the delivery", swapping_before_the_delivery, kept_at_home,
       replaced + "the exchange file keeps its input; start the command again.\n"},
      {"just before the delivery's link", *swapping_at_the_exchange, kept_at_home,
       replaced + "the exchange file keeps its input; start the command again.\n"},
      {"just before the delivery's move by name", *swapping_before_the_move, kept_under_claim,
       replaced + "the tool did not deliver it; start the command again.\nCannot rename file: "
                  "VXK_x2x2.$$$ \nInput kept: the exchange file as the host wrote it is in "
                  "VXK_x2x2.$$$; rename it to vxk_temp.txt and start the command again.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    ScratchDir dir;
    dir.Write(kHostExchangeName, kInput);
    dir.Write("foreign.txt", "not the tool's\n");
    const RunResult run = RunInFolder(dir, c.folder, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.files, c.after);
  }
}

// Another entry under the host's name before the delivery (the host, or a
// program that copies files in): the result is not delivered over it, and
// the input stays under the claim name, which the lines give.
TEST(Delivery, AHostsNameTakenWhileTheRunWorkedIsNotReplaced) {
  MemoryFolderWithFaults f(kInput);
  f.disk.Before("Deliver(VXK_TEMP.$$$, vxk_temp.txt)",
                [&f] { f.folder.PutFile(kHostExchangeName, "foreign\r\n"); });
  const RunResult run = RunThrough(f, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Cannot write file: VXK_TEMP.TXT \nChanged file: another entry took the name "
            "vxk_temp.txt while the tool worked, so the tool left it as it is and its result "
            "stays in VXK_TEMP.$$$; start the command again.\nCannot rename file: VXK_x2x2.$$$ "
            "\nInput kept: the exchange file as the host wrote it is in VXK_x2x2.$$$; rename it "
            "to vxk_temp.txt and start the command again.\n");
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, "foreign\r\n"},
                              {kTransitName2, kInput},
                              {kWorkName, ResultOf(kInput)}}));
}

// The claim name emptied by another program between the delivery and the
// removal of the input: nothing stands there, so no line names it.
TEST(Delivery, AnInputThatWentBeforeItsRemovalIsNotNamedAsLeft) {
  MemoryFolderWithFaults f(kInput);
  f.disk.Before("Remove(VXK_x2x2.$$$)", [&f] { ASSERT_TRUE(f.folder.Unlink(kTransitName2).ok()); });
  const RunResult run = RunThrough(f, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, ResultOf(kInput)}}));
}

TEST(Delivery, AnInputThatCannotBeRemovedAfterTheDeliveryIsNamed) {
  MemoryFolderWithFaults f(kInput);
  f.disk.FailOn("Remove(VXK_x2x2.$$$)");
  const RunResult run = RunThrough(f, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "Input left: the result is in vxk_temp.txt, but VXK_x2x2.$$$, which holds the "
            "exchange file as the host wrote it, could not be removed; delete it.\n");
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, ResultOf(kInput)}, {kTransitName2, kInput}}));
}

}  // namespace
}  // namespace sb
