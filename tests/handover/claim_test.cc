// The claim on the host's file: the run's one look at the folder, the
// spellings it finds there and the name it leaves the file under, and the
// claim against what another program does in the folder meanwhile, a second
// run of the tool above all: a file taken away before the claim, transit
// names taken, a host's file that leads to a file of the tool's own.
// Whatever happens, the input stands whole under a name that the lines give.
// What a folder can hold when a run starts (a take-over interrupted under
// each name, a stale work file, two spellings, a read-only exchange file) is
// kept as data in tests/runs (handover-*.run), which every face runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/memory_folder.h"
#include "disk/posix_folder.h"
#include "disk/waiting_folder.h"
#include "driver/memory_run.h"
#include "driver/run.h"
#include "format/console.h"
#include "tests/handover/any_spelling_folder.h"
#include "tests/handover/host_file.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

// How many lines of `log` are `what`.
int Count(const std::string& log, const std::string& what) {
  int n = 0;
  for (size_t at = 0; (at = log.find(what + "\n", at)) != std::string::npos; at += what.size()) {
    n += at == 0 || log[at - 1] == '\n';
  }
  return n;
}

TEST(Claim, ARunLooksAtTheFolderOnceAndCreatesNoFileButTheWorkFile) {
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
TEST(Claim, TheListingIsReadOnlyWhereTheQuickLookCannotTell) {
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
TEST(Claim, ATypicalRunReadsNoListingOnTheRealDisk) {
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

// Where the folder ignores letter case, as Windows and a FAT stick do, the
// host finds its file under any spelling: the name turns upper case and
// stays so, and no rename changes the letter case alone.
TEST(Claim, AFolderThatIgnoresLetterCaseKeepsTheUpperCaseName) {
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

// What stands under the host's name when the claim opens it may be no file
// at all, put there since the look (a directory, a device, a FIFO): it gets
// the line for an entry that is no regular file, and stands as it was. Only
// a rename that the disk refuses through a link gets the line for a link.
TEST(Claim, ANameThatIsNoFileGetsItsOwnLineAndALinkItsOwn) {
  const std::string not_a_file =
      "Cannot open file: VXK_TEMP.TXT \nNot a regular file: vxk_temp.txt \n";
  const struct {
    const char* why;
    void (*put)(MemoryFolder& folder);
  } swaps[] = {
      {"a directory", [](MemoryFolder& folder) { folder.PutDirectory(kHostExchangeName); }},
      {"a device", [](MemoryFolder& folder) { folder.PutSpecial(kHostExchangeName); }},
  };
  for (const auto& swap : swaps) {
    SCOPED_TRACE(std::string(swap.why) + " in memory");
    MemoryFolderWithFaults f(kInput);
    f.disk.Before("Rename(vxk_temp.txt, VXK_x2x2.$$)", [&f, &swap] {
      ASSERT_TRUE(f.folder.Rename(kHostExchangeName, "moved.txt").ok());
      swap.put(f.folder);
    });
    const RunResult run = RunThrough(f, {});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, not_a_file);
    EXPECT_EQ(f.folder.Kinds().at(kHostExchangeName),
              std::string(swap.why) == "a directory" ? EntryKind::kDirectory : EntryKind::kSpecial);
  }
  for (const bool directory : {true, false}) {
    SCOPED_TRACE(directory ? "a directory on the real disk" : "a FIFO on the real disk");
    ScratchDir dir;
    dir.Write(kHostExchangeName, kInput);
    FaultyFolder swapping(RealFolder());
    swapping.Before("Rename(vxk_temp.txt, VXK_x2x2.$$)", [directory] {
      ASSERT_EQ(rename(kHostExchangeName, "moved.txt"), 0);
      ASSERT_EQ(directory ? mkdir(kHostExchangeName, 0755) : mkfifo(kHostExchangeName, 0644), 0);
    });
    const RunResult run = RunInFolder(dir, swapping, {});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, not_a_file);
    EXPECT_EQ(run.files, (Files{{"moved.txt", kInput},
                                {kHostExchangeName, directory ? "<directory>" : "<special>"}}));
  }
  MemoryFolderWithFaults link(kInput);
  link.disk.FailWith(DiskCause::kNotAFile);
  link.disk.FailOn("Rename(vxk_temp.txt, VXK_x2x2.$$)");
  const RunResult run = RunThrough(link, {});
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.err,
            "Cannot rename file: vxk_temp.txt \nLink: vxk_temp.txt is a link that the tool cannot "
            "move by itself here, so it leaves it as it is; put the file it leads to in its place "
            "and start the command again.\n");
}

// A transit name that holds an interrupted run's file is passed over, kept
// and named, also after a run that completed; with both taken the host's
// file is not taken over at all.
TEST(Claim, TransitNamesThatHoldFilesAreKept) {
  const auto left_over = [](const char* name) {
    return "Left over: " + std::string(name) +
           " in (memory) held a file that this run did not take, most likely the exchange file "
           "of an earlier run that was stopped, or one that another run was at work on; when no "
           "run is at work, keep what you need of it and remove it.\n";
  };
  const std::string result = ResultOf(kInput);
  const struct {
    const char* why;
    Files before;
    int status;
    Files after;
    std::string err;
  } cases[] = {
      {"the first taken: the claim goes to the second",
       {{kHostExchangeName, kInput}, {kTransitName1, "old 1\r\n"}},
       0,
       {{kHostExchangeName, result}, {kTransitName1, "old 1\r\n"}},
       left_over(kTransitName1)},
      {"the second taken: the claim stays under the first",
       {{kHostExchangeName, kInput}, {kTransitName2, "old 2\r\n"}},
       0,
       {{kHostExchangeName, result}, {kTransitName2, "old 2\r\n"}},
       left_over(kTransitName2)},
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

// A host's file that is a second name (a hard link) of a file of the tool's
// own is refused, and the folder stays as it was. A second name of a
// transit name or of the work file is refused from the identities of the one
// look, before anything moves: no rename is asked for. Where letter cases
// count, the tool's VXK_TEMP.TXT may be only a link to the host's file, which
// the claim tells (see TwoSpellingsOfTheHostsNameWhereOneLeadsToTheOther),
// so there the refusal comes once the input is open, and the input is given
// its name back.
TEST(Claim, AHostsFileThatIsASecondNameOfAFileOfTheToolsOwnIsRefusedBeforeTheClaim) {
  for (const char* own : {kExchangeName, kWorkName, kTransitName2}) {
    SCOPED_TRACE(own);
    ScratchDir dir;
    dir.Write(own, kInput);
    ASSERT_EQ(
        link((dir.path() + "/" + own).c_str(), (dir.path() + "/" + kHostExchangeName).c_str()), 0);
    const Files before = dir.Files();
    FaultyFolder logged(RealFolder());
    const RunResult run = RunInFolder(dir, logged, {});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, "Cannot open file: VXK_TEMP.TXT \nRefused file: vxk_temp.txt leads to " +
                           std::string(own) +
                           ", a file that the tool itself writes, so the tool leaves it as it "
                           "is; put a file of its own under the name vxk_temp.txt and start the "
                           "command again.\n");
    EXPECT_EQ(run.files, before);
    if (std::string(own) != kExchangeName) {
      EXPECT_EQ(logged.log().find("Rename("), std::string::npos) << logged.log();
    }
  }
}

// Where the folder keeps two spellings apart but finds a name in any
// spelling once its own is gone (a Linux folder under Wine), an old
// VXK_TEMP.TXT beside the host's file would keep the result from getting
// the host's spelling, and the host would read the old file: the run sets
// it aside first, under a free name of the tool's own, says so, and ends as
// usual.
TEST(Claim, AnOldExchangeFileThatWouldTakeTheHostsNameIsSetAsideFirst) {
  // The result stands as "<result>", so that a failure shows the names.
  const auto shown = [result = ResultOf(kInput)](Files files) {
    for (auto& [name, bytes] : files) {
      if (bytes == result) bytes = "<result>";
    }
    return files;
  };
  const std::string result = "<result>";
  const std::string said =
      "Set aside: VXK_TEMP.TXT, an older file beside vxk_temp.txt, would answer to the name "
      "vxk_temp.txt in this folder once the tool took the host's file, so the tool moved it to ";
  const struct {
    const char* why;
    Files before;
    Files after;
    const char* aside;
  } cases[] = {
      {"beside the host's file",
       {{kHostExchangeName, kInput}, {kExchangeName, "old\r\n"}},
       {{kHostExchangeName, result}, {kSetAsideName, "old\r\n"}},
       kSetAsideName},
      {"the first name taken",
       {{kHostExchangeName, kInput}, {kExchangeName, "old\r\n"}, {kSetAsideName, "older\r\n"}},
       {{kHostExchangeName, result}, {kSetAsideName, "older\r\n"}, {"VXK_TEMP.OL1", "old\r\n"}},
       "VXK_TEMP.OL1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    AnySpellingFolder folder(c.before);
    const RunResult run = RunInMemory({}, folder, folder.inner());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, said + c.aside + " first; delete it if you do not need it.\n");
    EXPECT_EQ(shown(run.files), c.after);
  }
}

// Where letter cases count, two spellings of the host's name where one is
// a link to the other, or both one file: the run knows which of them is the
// tool's own. A host's vxk_temp.txt that reaches the file under the tool's
// VXK_TEMP.TXT is refused, as any link to a file of the tool's own; a
// VXK_TEMP.TXT that is only a link to the host's file is no file of the
// tool's, and the run works on the host's file.
TEST(Claim, TwoSpellingsOfTheHostsNameWhereOneLeadsToTheOther) {
  const std::string refused =
      "Cannot open file: VXK_TEMP.TXT \nRefused file: vxk_temp.txt leads to VXK_TEMP.TXT, a file "
      "that the tool itself writes, so the tool leaves it as it is; put a file of its own under "
      "the name vxk_temp.txt and start the command again.\n";
  const struct {
    const char* why;
    const char* file;  // the regular file, holding the input
    const char* link;  // the other spelling
    bool hard;
    int status;
    std::string err;
  } cases[] = {
      {"the host's name a link to the tool's", kExchangeName, kHostExchangeName, false, -1,
       refused},
      {"the host's name a hard link of the tool's", kExchangeName, kHostExchangeName, true, -1,
       refused},
      {"the tool's name a link to the host's", kHostExchangeName, kExchangeName, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    dir.Write(c.file, kInput);
    const std::string at = dir.path() + "/" + c.link;
    ASSERT_EQ(c.hard ? link((dir.path() + "/" + c.file).c_str(), at.c_str())
                     : symlink(c.file, at.c_str()),
              0);
    const Files before = dir.Files();
    const RunResult run = RunInFolder(dir, RealFolder(), {});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    Files after = before;
    if (c.status == 0) after[kHostExchangeName] = ResultOf(kInput);
    EXPECT_EQ(run.files, after);
  }
}

}  // namespace
}  // namespace sb
