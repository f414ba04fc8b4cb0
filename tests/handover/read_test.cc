// The read of the claimed file: the count and the scan read one open file,
// the scan ends with a check that the file did not change since the count,
// and the input is looked at once more before its removal. (A count, a rewind or a scan that cannot
// read is in driver/run_test.cc, with the other failures only a failing disk makes.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "disk/file_names.h"
#include "disk/posix_folder.h"
#include "tests/handover/host_file.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

// `lines` lines of records.
std::string Lines(int lines) {
  std::string text = "hn 0 0 40 30\n";
  for (int i = 1; i < lines; ++i) text += "lc1\n";
  return text;
}

// The host still writing its file when it starts the tool, or rewriting it
// as the tool reads: the count and the scan would read two files. At every
// test level as at none, the tool writes no result, and the file keeps what
// it holds. A rewrite of the same size and time of change, as a disk with a
// clock of whole seconds (FAT, SMB) gives it, is caught by its lines.
TEST(Read, AFileThatChangesBetweenTheCountAndTheScanGetsNoResult) {
  enum class Change { kAppended, kRewrittenLater, kRewrittenAtTheSameTime };
  const struct {
    const char* why;
    int lines_counted;
    int lines_after;
    Change change;
  } cases[] = {
      {"rewritten in place, longer than the limit", 11, 60000, Change::kRewrittenLater},
      {"appended to", 1000, 1700, Change::kAppended},
      {"rewritten in place, as long as before", 1000, 1000, Change::kRewrittenLater},
      {"rewritten at the same size and time, in more lines", 1000, 1000,
       Change::kRewrittenAtTheSameTime},
  };
  for (const auto& c : cases) {
    for (const std::string level : {"", "/t1", "/t2", "/t3", "/t4", "/t5", "/t6"}) {
      SCOPED_TRACE(std::string(c.why) + (level.empty() ? "" : ", at " + level));
      ScratchDir dir;
      dir.Write(kHostExchangeName, Lines(c.lines_counted));
      std::string changed = Lines(c.lines_after);
      if (c.change == Change::kRewrittenAtTheSameTime) {
        changed.replace(changed.size() - 40, 40, std::string(40, '\n'));  // 30 lines more
      } else {
        changed.replace(changed.size() - 4, 4, "lc9\n");
      }
      PosixCalls calls = RealPosixCalls();
      // The work file's creation comes between the count and the scan.
      calls.open = [real = calls.open, &c, &changed, done = false](const char* path, int flags,
                                                                   mode_t mode) mutable {
        if (!done && std::string(path) == kWorkName) {
          done = true;
          const bool appended = c.change == Change::kAppended;
          struct stat before;
          EXPECT_EQ(stat(kTransitName2, &before), 0);
          const int fd = real(kTransitName2, O_WRONLY | (appended ? O_APPEND : O_TRUNC), 0);
          const std::string bytes =
              appended ? changed.substr(Lines(c.lines_counted).size()) : changed;
          EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
          close(fd);
          // Its time of change plainly later, as a rewrite a moment later gets
          // it even where the system's clock for files is coarse; or the very
          // time it had, as such a clock gives a rewrite within its tick.
          const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
          const timespec same[2] = {{0, UTIME_OMIT}, before.st_mtim};
          if (c.change == Change::kRewrittenLater) {
            EXPECT_EQ(utimensat(AT_FDCWD, kTransitName2, later, 0), 0);
          }
          if (c.change == Change::kRewrittenAtTheSameTime) {
            EXPECT_EQ(utimensat(AT_FDCWD, kTransitName2, same, 0), 0);
          }
        }
        return real(path, flags, mode);
      };
      const std::unique_ptr<Folder> folder = NewPosixFolder(calls);
      const RunResult run = RunInFolder(
          dir, *folder, level.empty() ? std::vector<std::string>{} : std::vector{level});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err,
                "Cannot read file: VXK_TEMP.TXT \nChanged file: vxk_temp.txt changed while the "
                "tool read it (is the host still writing it?), so the tool wrote no result and "
                "the file keeps what it holds; start the command again.\n");
      EXPECT_EQ(run.files.at(kHostExchangeName), changed);
    }
  }
}

// The host still writing after the scan, as the result is delivered: the
// input is looked at once more before it is removed, and kept whole under
// its claim name beside the result, which the lines say. (What no look
// can catch: a writer that holds the file open and writes after the
// removal; driver/handover.h.)
TEST(Read, AFileThatChangesAfterTheReadIsKeptWholeBesideTheResult) {
  const std::string appended = "lc9\n";
  const std::string err =
      "Cannot read file: VXK_TEMP.TXT \nChanged file: VXK_x2x2.$$$ changed after the tool read "
      "it (is the host still writing it?), so the tool kept it there whole, and the result in "
      "vxk_temp.txt is of the file as it was read; remove vxk_temp.txt, rename VXK_x2x2.$$$ to "
      "vxk_temp.txt, and start the command again.\n";
  const Files after = {{kHostExchangeName, ResultOf(kInput)}, {kTransitName2, kInput + appended}};

  MemoryFolderWithFaults f(kInput);
  f.disk.Before(kDelivery, [&f, &appended] { f.folder.AppendTo(kTransitName2, appended); });
  const RunResult in_memory = RunThrough(f, {});
  EXPECT_EQ(in_memory.status, 1);
  EXPECT_EQ(in_memory.err, err);
  EXPECT_EQ(in_memory.files, after);

  // On the real disk, the host writes right after the delivery's link.
  PosixCalls calls = RealPosixCalls();
  calls.linkat = [real = calls.linkat, &appended](int from_dir, const char* from, int to_dir,
                                                  const char* to, int flags) {
    const int linked = real(from_dir, from, to_dir, to, flags);
    if (linked == 0 && std::string(to) == kHostExchangeName) {
      const int fd = open(kTransitName2, O_WRONLY | O_APPEND);
      EXPECT_EQ(write(fd, appended.data(), appended.size()), static_cast<ssize_t>(appended.size()));
      close(fd);
    }
    return linked;
  };
  const std::unique_ptr<Folder> folder = NewPosixFolder(calls);
  ScratchDir dir;
  dir.Write(kHostExchangeName, kInput);
  const RunResult on_disk = RunInFolder(dir, *folder, {});
  EXPECT_EQ(on_disk.status, 1);
  EXPECT_EQ(on_disk.err, err);
  EXPECT_EQ(on_disk.files, after);
}

}  // namespace
}  // namespace sb
