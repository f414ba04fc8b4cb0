// The folder's lock: a folder that another run holds is left as it stands,
// a folder without locks is worked on without one, and every run lets the
// folder go again, on the memory folder and on the real disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/memory_folder.h"
#include "tests/handover/host_file.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/other_run_lock.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

// A folder on a file system without locks, or one whose lock the folder
// refuses as kUnsupported (a folder where no file may be made): the run goes
// on without the lock, as a run alone does.
TEST(Lock, AFolderWithoutLocksIsWorkedOnWithoutOne) {
  const struct {
    const char* why;
    void (*take_the_lock_away)(MemoryFolderWithFaults& f);
    int faults;
  } cases[] = {
      {"a file system without locks", [](MemoryFolderWithFaults& f) { f.folder.WithoutLocks(); },
       0},
      {"a lock refused as unsupported",
       [](MemoryFolderWithFaults& f) {
         f.disk.FailWith(DiskCause::kUnsupported);
         f.disk.FailOn("Lock");
       },
       1},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"/f2"}}) {
      SCOPED_TRACE(std::string(c.why) + (words.empty() ? "" : ", /f2"));
      MemoryFolderWithFaults f(kInput);
      c.take_the_lock_away(f);
      const RunResult run = RunThrough(f, words);
      EXPECT_EQ(f.disk.faults(), c.faults) << f.disk.log();
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.files, (Files{{kHostExchangeName, ResultOf(kInput, words)}}));
    }
  }
}
TEST(Lock, AFolderHeldByAnotherRunIsLeftAsItStands) {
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

TEST(Lock, TheFolderIsFreeAgainAfterEveryRun) {
  MemoryFolderWithFaults f(kInput);
  EXPECT_EQ(RunThrough(f, {"/t1"}).status, 0);
  EXPECT_EQ(RunThrough(f, {}).status, 0) << "the first run let the folder go";
  f.disk.FailOn("Read(VXK_x2x2.$$$)");
  EXPECT_EQ(RunThrough(f, {}).status, 1);
  EXPECT_EQ(RunThrough(f, {"/t1"}).status, 0) << "a failed run let the folder go too";
}

TEST(Lock, AFolderLockedByAnotherProcessKeepsTheRunOutOnTheRealDisk) {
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
