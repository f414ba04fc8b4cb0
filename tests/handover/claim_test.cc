// The claim on the host's file against what another program does in the
// folder meanwhile, a second run of the tool above all: a file taken away
// before the claim, transit names taken, a host's file that leads to a file
// of the tool's own, a file that changes while the tool reads it, a host's
// name taken before the delivery, an input that cannot be removed after it.
// Whatever happens, the input stands whole under a name that the lines give.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/posix_folder.h"
#include "driver/memory_run.h"
#include "driver/run.h"
#include "format/console.h"
#include "tests/support/faulty_run.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

using Files = std::map<std::string, std::string>;

const char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";

std::string ResultOf(const std::string& input) {
  return RunInMemory({}, {{kHostExchangeName, input}}).files.at(kHostExchangeName);
}

// Another run that claims the host's file between this run's look and its
// claim: this run touches nothing, and says who has the file.
TEST(Claim, AFileTakenAwayBeforeTheClaimIsLeftToWhoTookIt) {
  MemoryFolderWithFaults f(kInput);
  f.disk.Before("Rename(vxk_temp.txt, VXK_x2x2.$$)", [&f] {
    ASSERT_TRUE(f.folder.Rename(kHostExchangeName, kTransitName1).ok()) << "the other run's claim";
  });
  const RunResult run = RunThrough(f, {});
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.err,
            "Cannot open file: VXK_TEMP.TXT \nTaken away: another program moved vxk_temp.txt "
            "away as the tool began, most likely another run of shadowbox in (memory); the file "
            "is left to it. Start the command again when that run has ended.\n");
  EXPECT_EQ(run.files, (Files{{kTransitName1, kInput}}));
}

// A transit name that holds an interrupted run's file is passed over, and
// kept; with both taken the host's file is not taken over at all.
TEST(Claim, TransitNamesThatHoldFilesAreKept) {
  const std::string result = ResultOf(kInput);
  const struct {
    const char* why;
    Files before;
    int status;
    Files after;
    const char* err;
  } cases[] = {
      {"the first taken: the claim goes to the second",
       {{kHostExchangeName, kInput}, {kTransitName1, "old 1\r\n"}},
       0,
       {{kHostExchangeName, result}, {kTransitName1, "old 1\r\n"}},
       ""},
      {"the second taken: the claim stays under the first",
       {{kHostExchangeName, kInput}, {kTransitName2, "old 2\r\n"}},
       0,
       {{kHostExchangeName, result}, {kTransitName2, "old 2\r\n"}},
       ""},
      {"both taken: nothing is moved",
       {{kHostExchangeName, kInput}, {kTransitName1, "old 1\r\n"}, {kTransitName2, "old 2\r\n"}},
       -1,
       {{kHostExchangeName, kInput}, {kTransitName1, "old 1\r\n"}, {kTransitName2, "old 2\r\n"}},
       "Cannot rename file: vxk_temp.txt \nTransit names taken: VXK_x2x2.$$ and VXK_x2x2.$$$ in "
       "(memory) both hold files that interrupted runs left, so the tool leaves vxk_temp.txt as "
       "it is; keep what you need of them, remove both, and start the command again.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryFolder folder(c.before);
    StringConsole console;
    EXPECT_EQ(RunMain({}, folder, console), c.status);
    EXPECT_EQ(console.err, c.err);
    EXPECT_EQ(folder.Files(), c.after);
  }
}

// Another entry under the host's name before the delivery (the host, or a
// program that copies files in): the result is not delivered over it, and
// the input stays under the claim name, which the lines give.
TEST(Claim, AHostsNameTakenWhileTheRunWorkedIsNotReplaced) {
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

TEST(Claim, AnInputThatCannotBeRemovedAfterTheDeliveryIsNamed) {
  MemoryFolderWithFaults f(kInput);
  f.disk.FailOn("Remove(VXK_x2x2.$$$)");
  const RunResult run = RunThrough(f, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "Input left: the result is in vxk_temp.txt, but VXK_x2x2.$$$, which holds the "
            "exchange file as the host wrote it, could not be removed; delete it.\n");
  EXPECT_EQ(run.files, (Files{{kHostExchangeName, ResultOf(kInput)}, {kTransitName2, kInput}}));
}

// A host's file that is a link to one of the tool's own names would have the
// tool remove its input as a stale work file, or read a file it writes.
TEST(Claim, AHostsFileThatLeadsToAFileOfTheToolsOwnIsRefused) {
  const struct {
    const char* why;
    const char* own;
    bool absolute;
    bool through_a_folder;
  } cases[] = {
      {"a relative link to the work file", kWorkName, false, false},
      {"an absolute link to the work file", kWorkName, true, false},
      {"a link to the work file through a linked folder", kWorkName, false, true},
      {"a link to a transit name", kTransitName1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    dir.Write(c.own, kInput);
    std::string target = c.own;
    if (c.through_a_folder) {
      ASSERT_EQ(symlink(".", (dir.path() + "/here").c_str()), 0);
      target = std::string("here/") + c.own;
    }
    if (c.absolute) target = dir.path() + "/" + c.own;
    ASSERT_EQ(symlink(target.c_str(), (dir.path() + "/" + kHostExchangeName).c_str()), 0);
    const Files before = dir.Files();
    const RunResult run = RunInFolder(dir, RealFolder(), {});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, "Cannot open file: VXK_TEMP.TXT \nRefused file: vxk_temp.txt leads to " +
                           std::string(c.own) +
                           ", a file that the tool itself writes, so the tool leaves it as it "
                           "is; put a file of its own under the name vxk_temp.txt and start the "
                           "command again.\n");
    EXPECT_EQ(run.files, before);
  }
}

// `lines` lines of records.
std::string Lines(int lines) {
  std::string text = "hn 0 0 40 30\n";
  for (int i = 1; i < lines; ++i) text += "lc1\n";
  return text;
}

// The host still writing its file when it starts the tool, or rewriting it
// as the tool reads: the count and the scan would read two files. The tool
// writes no result, and the file keeps what it holds.
TEST(Claim, AFileThatChangesBetweenTheCountAndTheScanGetsNoResult) {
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
