// Entries that are not what they seem, where the tool reads and writes: a
// link at the work file's name must never be written through, a link's
// target never removed or moved, and a FIFO or a device as the exchange file
// must be refused at once, not waited on. The links and FIFOs are made here
// with POSIX calls; the links are Unix links for the Windows build under
// Wine as well, which opens them as the files they point to and shows no
// link at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/line_ends.h"

namespace sb::e2e {
namespace {

const char kSample[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";
const char kVictim[] = "the victim's own text\n";

// The result of a plain run on kSample, for comparison.
std::string ResultOfSample(const std::vector<std::string>& words, const char* name) {
  ScratchDir dir;
  dir.Write("vxk_temp.txt", kSample);
  return Run(dir, words).files[name];
}

// The folder holds exactly the entries `expected`: the names compared as a
// list, the contents through SameText, so that a result never prints whole.
void ExpectEntries(const std::map<std::string, std::string>& files,
                   const std::map<std::string, std::string>& expected) {
  const auto names = [](const std::map<std::string, std::string>& entries) {
    std::string list;
    for (const auto& entry : entries) list += entry.first + " ";
    return list;
  };
  ASSERT_EQ(names(files), names(expected));
  for (const auto& [name, contents] : expected) {
    EXPECT_PRED_FORMAT2(SameText, contents, files.at(name)) << name;
  }
}

void Link(const std::string& target, const ScratchDir& dir, const std::string& name) {
  ASSERT_EQ(symlink(target.c_str(), (dir.path() + "/" + name).c_str()), 0) << name;
}

TEST(LinksEndToEnd, ALinkAtTheWorkFilesNameIsNeverWrittenThrough) {
  const struct {
    std::vector<std::string> words;
    const char* result_name;  // where the result is left
  } cases[] = {{{}, "vxk_temp.txt"}, {{"/t1"}, "VXK_TEMP.$$$"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result_name);
    ScratchDir victim_dir;
    victim_dir.Write("victim", kVictim);
    ScratchDir dir;
    dir.Write("vxk_temp.txt", kSample);
    const std::string target = victim_dir.path() + "/victim";
    Link(target, dir, "VXK_TEMP.$$$");
    RunResult r = e2e::Run(dir, c.words, RunLimits{-1, 5});
    EXPECT_EQ(victim_dir.Files(), (std::map<std::string, std::string>{{"victim", kVictim}}))
        << "the link's target is untouched, and stays where it is";
    if (TargetIsWindows()) {
      // Through Windows calls a Unix link can only be removed by removing
      // its target: the work file cannot be made, and the run says so.
      EXPECT_EQ(r.status, 255);
      EXPECT_EQ(r.err, "Cannot open file: VXK_TEMP.$$$ \n");
      // The input kept, the link left as it stands.
      ExpectEntries(
          r.files, {{StoredExchangeName(), kSample}, {"VXK_TEMP.$$$", "<link to " + target + ">"}});
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_PRED_FORMAT2(SameText, ResultOfSample(c.words, c.result_name), r.files[c.result_name])
        << "the result is delivered in a regular file of the tool's own";
  }
}

TEST(LinksEndToEnd, AFifoOrADeviceAsTheExchangeFileIsRefusedAtOnce) {
  if (TargetIsWindows()) GTEST_SKIP() << "FIFOs and devices are POSIX entries";
  const std::string expected_err =
      "Cannot open file: VXK_TEMP.TXT \nNot a regular file: vxk_temp.txt \n";
  const struct {
    const char* name;
    void (*make)(const ScratchDir& dir, const ScratchDir& elsewhere);
    const char* entry;  // what vxk_temp.txt must still be afterwards
  } cases[] = {
      {"a FIFO",
       [](const ScratchDir& dir, const ScratchDir&) {
         ASSERT_EQ(mkfifo((dir.path() + "/vxk_temp.txt").c_str(), 0644), 0);
       },
       "<special>"},
      {"a link to /dev/zero",
       [](const ScratchDir& dir, const ScratchDir&) { Link("/dev/zero", dir, "vxk_temp.txt"); },
       "<link to /dev/zero>"},
      {"a link to a FIFO",
       [](const ScratchDir& dir, const ScratchDir& elsewhere) {
         ASSERT_EQ(mkfifo((elsewhere.path() + "/fifo").c_str(), 0644), 0);
         Link(elsewhere.path() + "/fifo", dir, "vxk_temp.txt");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ScratchDir elsewhere;
    c.make(dir, elsewhere);
    RunResult r = e2e::Run(dir, {}, RunLimits{-1, 1});
    EXPECT_EQ(r.status, 255) << "exit status -1, as for an exchange file that cannot be opened";
    EXPECT_EQ(r.err, expected_err);
    ASSERT_EQ(r.files.size(), 1u) << "no work file, no other name";
    const std::string entry = c.entry ? c.entry : "<link to " + elsewhere.path() + "/fifo>";
    EXPECT_EQ(r.files["vxk_temp.txt"], entry) << "left as it was, under its own name";
  }
}

// Natively the claim moves the link itself, and the result takes its name.
// Under Wine a Unix link is opened as its target, so the Windows folder can
// move neither the link nor, safely, anything through it: the run leaves it
// as it stands and says so. (Windows moves a link of its own by the link's
// handle, as the calls test pins.)
TEST(LinksEndToEnd, ALinkToARegularExchangeFileIsReadAndReplacedByTheResult) {
  const std::string result = ResultOfSample({}, StoredExchangeName().c_str());
  ASSERT_FALSE(result.empty());
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "a link to a file of the same folder" : "a link to a file elsewhere");
    ScratchDir elsewhere;
    ScratchDir dir;
    const ScratchDir& target_dir = inside ? dir : elsewhere;
    target_dir.Write("drawing.txt", kSample);
    const std::string link = "<link to " + target_dir.path() + "/drawing.txt>";
    Link(target_dir.path() + "/drawing.txt", dir, "vxk_temp.txt");
    RunResult r = e2e::Run(dir, {}, RunLimits{-1, 5});
    std::map<std::string, std::string> expected;
    if (TargetIsWindows()) {
      EXPECT_EQ(r.status, 255) << r.err;
      EXPECT_EQ(r.err,
                "Cannot rename file: vxk_temp.txt \nLink: vxk_temp.txt is a link that the tool "
                "cannot move by itself here, so it leaves it as it is; put the file it leads to "
                "in its place and start the command again.\n");
      expected = {{"vxk_temp.txt", link}};
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      // The link itself is replaced, so the host's own spelling stays.
      expected = {{"vxk_temp.txt", result}};
    }
    if (inside) expected["drawing.txt"] = kSample;
    ExpectEntries(r.files, expected);
    EXPECT_EQ(target_dir.Files()["drawing.txt"], kSample) << "the link's target is unchanged";
  }
}

}  // namespace
}  // namespace sb::e2e
