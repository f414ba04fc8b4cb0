// Whole runs of the built tool on FUSE file systems with the quirks of disks
// users have (tests/disk/quirky_fs.cc): each run, and the next on its result
// as the host starts it again, ends as it does in a plain folder, with the
// same lines and the same result, and leaves nothing else behind.
#include <gtest/gtest.h>
#include <strings.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/quirky_mount.h"

namespace sb::e2e {
namespace {

const char kHost[] = "vxk_temp.txt";

// A host's file of a few lines: a picked range and its pens.
const char kInput[] = "# drawn by the host\nlc5\nlt1\nly3\nhn 0 0 20 12\n";

// Two runs, the second on the first's result, in `dir` (which holds
// `input` under the host's name); the folder after each, and their lines.
std::vector<RunResult> TwoRuns(const std::string& dir, const std::string& input,
                               const std::vector<std::string>& args) {
  std::ofstream(dir + "/" + kHost, std::ios::binary) << input;
  std::vector<RunResult> runs;
  runs.push_back(RunIn(dir, args));
  // The host reads the result back under its own name, in whatever letter
  // case the folder shows it, and writes it again.
  std::string result;
  for (const auto& [name, bytes] : runs.back().files) {
    if (strcasecmp(name.c_str(), kHost) == 0) result = bytes;
  }
  std::ofstream(dir + "/" + StoredExchangeName(kHost), std::ios::binary) << result;
  runs.push_back(RunIn(dir, args));
  return runs;
}

// A folder of a FUSE file system that keeps no inode numbers (two links of
// one file show two numbers) and refuses renameat2's flags, as sshfs and any
// small pass-through on the high-level libfuse API do; one that ignores
// letter case and has no hard links, as a FAT stick or a Windows share; and
// one that has neither hard links nor renameat2's flags, as fusefat and
// exfat-fuse, where the run moves into names checked free under its lock.
TEST(QuirkyDisksEndToEnd, EachRunDeliversAsInAPlainFolderAndLeavesNothingElse) {
  const std::vector<std::string> args = {"/f2", "/c3"};
  ScratchDir plain;
  const std::vector<RunResult> want = TwoRuns(plain.path(), kInput, args);
  ASSERT_EQ(want[0].status, 0) << want[0].err;
  for (const char* quirk : {"--numbers-by-path", "--ignore-case", "--as-fat"}) {
    SCOPED_TRACE(quirk);
    QuirkyMount mount(quirk);
    SB_NEED_MOUNT(mount);
    const std::vector<RunResult> got = TwoRuns(mount.path(), kInput, args);
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i == 0 ? "the first run" : "the run on its result");
      EXPECT_EQ(got[i].status, want[i].status);
      EXPECT_EQ(got[i].err, want[i].err);
      EXPECT_EQ(got[i].out, want[i].out);
      // On the folder that ignores case a native run's result keeps the
      // upper-case name of the take-over; the bytes are the same.
      EXPECT_EQ(got[i].files.size(), 1u) << "nothing but the host's file";
      if (got[i].files.size() != 1 || got[i].status != want[i].status) break;
      EXPECT_EQ(got[i].files.begin()->second, want[i].files.begin()->second);
    }
  }
}

}  // namespace
}  // namespace sb::e2e
