// The read of the claimed file: the count and the scan read one open file,
// and the scan ends with a check that the file did not change since the
// count. (A count, a rewind or a scan that cannot read is in
// driver/run_test.cc, with the other failures only a failing disk makes.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "disk/file_names.h"
#include "disk/posix_folder.h"
#include "tests/handover/host_file.h"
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
// as the tool reads: the count and the scan would read two files. The tool
// writes no result, and the file keeps what it holds.
TEST(Read, AFileThatChangesBetweenTheCountAndTheScanGetsNoResult) {
  const struct {
    const char* why;
    int lines_counted;
    int lines_after;
    bool appended;
  } cases[] = {
      {"rewritten in place, longer than the limit", 11, 60000, false},
      {"appended to", 1000, 1700, true},
      {"rewritten in place, as long as before", 1000, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    dir.Write(kHostExchangeName, Lines(c.lines_counted));
    std::string changed = Lines(c.lines_after);
    changed.replace(changed.size() - 4, 4, "lc9\n");
    PosixCalls calls = RealPosixCalls();
    // The work file's creation comes between the count and the scan.
    calls.open = [real = calls.open, &c, &changed, done = false](const char* path, int flags,
                                                                 mode_t mode) mutable {
      if (!done && std::string(path) == kWorkName) {
        done = true;
        const int fd = real(kTransitName2, O_WRONLY | (c.appended ? O_APPEND : O_TRUNC), 0);
        const std::string bytes =
            c.appended ? changed.substr(Lines(c.lines_counted).size()) : changed;
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        if (!c.appended) {
          // Its time of change plainly later, as a rewrite a moment later
          // gets it even where the system's clock for files is coarse.
          const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
          EXPECT_EQ(utimensat(AT_FDCWD, kTransitName2, later, 0), 0);
        }
      }
      return real(path, flags, mode);
    };
    const std::unique_ptr<Folder> folder = NewPosixFolder(calls);
    const RunResult run = RunInFolder(dir, *folder, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Cannot read file: VXK_TEMP.TXT \nChanged file: vxk_temp.txt changed while the tool "
              "read it (is the host still writing it?), so the tool wrote no result and the file "
              "keeps what it holds; start the command again.\n");
    EXPECT_EQ(run.files.at(kHostExchangeName), changed);
  }
}

}  // namespace
}  // namespace sb
