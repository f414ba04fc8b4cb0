// Entries that are not what they seem, where the tool reads and writes: a
// link at the work file's name must never be written through, and a FIFO or
// a device as the exchange file must be refused at once, not waited on.
// POSIX only: the links and FIFOs are made here with the system's own calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e_harness.h"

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

void Link(const std::string& target, const ScratchDir& dir, const std::string& name) {
  ASSERT_EQ(symlink(target.c_str(), (dir.path() + "/" + name).c_str()), 0) << name;
}

TEST(LinksEndToEnd, ALinkAtTheWorkFilesNameIsNeverWrittenThrough) {
  if (TargetIsWindows()) GTEST_SKIP() << "links are made with POSIX calls";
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
    Link(victim_dir.path() + "/victim", dir, "VXK_TEMP.$$$");
    RunResult r = e2e::Run(dir, c.words, RunLimits{-1, 5});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(victim_dir.Files()["victim"], kVictim) << "the link's target is untouched";
    EXPECT_EQ(r.files[c.result_name], ResultOfSample(c.words, c.result_name))
        << "the result is delivered in a regular file of the tool's own";
  }
}

TEST(LinksEndToEnd, AFifoOrADeviceAsTheExchangeFileIsRefusedAtOnce) {
  if (TargetIsWindows()) GTEST_SKIP() << "FIFOs and links are made with POSIX calls";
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

TEST(LinksEndToEnd, ALinkToARegularExchangeFileIsReadAndReplacedByTheResult) {
  if (TargetIsWindows()) GTEST_SKIP() << "links are made with POSIX calls";
  ScratchDir elsewhere;
  elsewhere.Write("drawing.txt", kSample);
  ScratchDir dir;
  Link(elsewhere.path() + "/drawing.txt", dir, "vxk_temp.txt");
  RunResult r = e2e::Run(dir, {}, RunLimits{-1, 5});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.files["vxk_temp.txt"], ResultOfSample({}, "vxk_temp.txt"));
  EXPECT_EQ(r.files.size(), 1u);
  EXPECT_EQ(elsewhere.Files()["drawing.txt"], kSample) << "the link's target is unchanged";
}

}  // namespace
}  // namespace sb::e2e
