// The hand-over against what other programs do in the folder meanwhile: a
// work file swapped for another between the write and the delivery, and a
// folder that another run holds.
#include "driver/handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>

#include "format/console.h"
#include "driver/run.h"
#include "tests/faulty_disk.h"
#include "tests/inprocess_run.h"
#include "tests/scratch_dir.h"

namespace sb {
namespace {

const char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";
// The operation, with both file names in it, ahead of which the swap runs; the in-memory and the
// real-disk test share it.
const char kDelivery[] = "Deliver(VXK_TEMP.$$$, vxk_temp.txt)";

TEST(HandOver, AWorkFileSwappedBeforeTheDeliveryIsNotDelivered) {
  FaultyFolder f(kInput);
  // By now the tool has written its own result under kWorkName, and PutFile puts other contents in
  // its place just before the delivery.
  f.disk.Before(kDelivery, [&f] { f.folder.PutFile(kWorkName, "foreign\r\n"); });
  const MemoryRun run = RunThrough(f, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot write file: VXK_TEMP.TXT \n");
  // The host's input is still there and so is the foreign file: the run neither delivers it nor
  // removes it.
  const std::map<std::string, std::string> expected = {{kHostExchangeName, kInput},
                                                       {kWorkName, "foreign\r\n"}};
  EXPECT_EQ(run.files, expected);
}

TEST(HandOver, AFolderHeldByAnotherRunIsLeftAsItStands) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"/t1"}}) {
    FaultyFolder f(kInput);
    f.folder.HoldFolderLock();
    const MemoryRun run = RunThrough(f, words);
    // -1 tells a folder that is held from a delivery that failed, which gives 1.
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err,
              "Cannot open file: VXK_TEMP.TXT \nAnother run of shadowbox is using the exchange "
              "file in (memory); the file is left to it. Start the command again when that run "
              "has ended.\n");
    EXPECT_EQ(f.disk.log(), "LockFolder\n") << "nothing else is touched";
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{kHostExchangeName, kInput}}));
  }
}

// The four runs share one folder, so a lock left behind by one would turn the next one's status
// into -1.
TEST(HandOver, TheFolderIsFreeAgainAfterEveryRun) {
  FaultyFolder f(kInput);
  EXPECT_EQ(RunThrough(f, {"/t1"}).status, 0);
  EXPECT_EQ(RunThrough(f, {}).status, 0) << "the first run let the folder go";
  f.disk.FailOn("Read");
  // Status 1, not -1: this run got the lock and failed later, at its read.
  EXPECT_EQ(RunThrough(f, {}).status, 1);
  EXPECT_EQ(RunThrough(f, {"/t1"}).status, 0) << "a failed run let the folder go too";
}

// Collects the messages; the traces are dropped.
class MessagesConsole : public Console {
 public:
  void Out(const char*, size_t) override {}
  void Err(const char* text, size_t n) override { err.append(text, n); }
  std::string err;
};

// Runs the tool in process on the real disk in `dir`, every operation going
// through `disk`.
int RunInDirectory(const ScratchDir& dir, Disk& disk, std::string& err) {
  char previous[4096];
  // The tool opens its files by bare names, so the process has to stand in `dir`. No test expects
  // 99, so a failed setup cannot pass for a result.
  if (!getcwd(previous, sizeof previous) || chdir(dir.path().c_str()) != 0) return 99;
  MessagesConsole console;
  const int status = RunMain({}, disk, console);
  // Assigned, not appended, so a caller can use one string for several runs.
  err = console.err;
  // The working directory belongs to the whole process; without the way back, later tests would
  // run inside the scratch folder.
  if (chdir(previous) != 0) ADD_FAILURE() << "cannot return to " << previous;
  return status;
}

TEST(HandOver, AWorkFileSwappedForALinkIsNotDeliveredOnTheRealDisk) {
  ScratchDir dir;
  dir.Write(kHostExchangeName, kInput);
  dir.Write("foreign.txt", "not the tool's\n");
  FaultyDisk disk(RealDisk());
  disk.Before(kDelivery, [] {
    // symlink fails on a name that exists, so the unlink comes first. The bare names resolve in
    // the scratch folder, because this runs during RunInDirectory.
    if (unlink(kWorkName) != 0 || symlink("foreign.txt", kWorkName) != 0) {
      ADD_FAILURE() << "cannot swap the work file";
    }
  });
  std::string err;
  EXPECT_EQ(RunInDirectory(dir, disk, err), 1);
  EXPECT_EQ(err, "Cannot write file: VXK_TEMP.TXT \n");
  const std::map<std::string, std::string> expected = {{kHostExchangeName, kInput},
                                                       {"foreign.txt", "not the tool's\n"},
                                                       {kWorkName, "<link to foreign.txt>"}};
  EXPECT_EQ(dir.Files(), expected);
}

TEST(HandOver, AFolderLockedByAnotherProcessKeepsTheRunOutOnTheRealDisk) {
  ScratchDir dir;
  dir.Write(kHostExchangeName, kInput);
  const int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  // An flock lock belongs to the open file description, so it stands against a lock taken through
  // another open of the folder, even within one process.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  std::string err;
  EXPECT_EQ(RunInDirectory(dir, RealDisk(), err), -1);
  EXPECT_NE(err.find("Another run of shadowbox is using the exchange file in "), std::string::npos)
      << err;
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{kHostExchangeName, kInput}}));
  // This is the only descriptor of that open, so closing it drops the lock and the next run can go
  // through.
  close(held);
  EXPECT_EQ(RunInDirectory(dir, RealDisk(), err), 0) << err;
  EXPECT_EQ(dir.Files().size(), 1u) << "no file of the lock's own";
}

}  // namespace
}  // namespace sb
