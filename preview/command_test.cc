// The preview's command line: help and misuse, the picture on standard
// output, and the hints for a file that draws nothing.
#include "preview/command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/svg_reading.h"

namespace sb::preview {
namespace {

// A small result of the tool: two grey bands and a frame edge.
const char kResult[] =
    "# drawn by the host\r\n"
    "lc10 0xe0e0e0\r\n"
    "sl 10 20 110 20 110 70 10 70\r\n"
    "lc3\r\n"
    " 10 20 110 20\r\n"
    "lc5\r\n";

// What the host writes before it starts the tool: attributes and the picked
// range, but nothing that draws.
const char kHostInput[] =
    "# drawn by the host\n"
    "lc5\n"
    "lt1\n"
    "ly3\n"
    "hn 30 40 10 28\n"
    "hp1 30 40\n"
    "hp2 10 28\n";

// A few lines of binary noise whose first bytes look like drawing records.
const char kBinary[] =
    "\x89PNG\r\n\x1a\n"
    " \x01\x02\x03\n"
    "sl \xff\xfe\n"
    "ci\x80\x81\n";

struct PreviewRun {
  int status;
  std::string out;
  std::string err;
};

PreviewRun Preview(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunPreview(args, out, err);
  return PreviewRun{status, out.str(), err.str()};
}

TEST(PreviewCommand, HelpGoesToStandardOutputAndMisuseToStandardError) {
  const std::vector<std::vector<std::string>> asks = {
      {"--help"}, {"-h"}, {"result.txt", "--help"}, {"-h", "result.txt", "picture.svg"}};
  for (const auto& args : asks) {
    const std::string word = args.size() == 1 ? args[0] : args[0] + " " + args[1];
    const PreviewRun run = Preview(args);
    EXPECT_EQ(run.status, kPreviewDone) << word;
    EXPECT_EQ(run.out.rfind("usage: shadowbox-preview", 0), 0u) << word;
    EXPECT_EQ(run.err, "") << word;
  }
  const std::vector<std::vector<std::string>> misuses = {{},
                                                         {"result.txt"},
                                                         {"result.txt", "picture.svg", "more"},
                                                         {"--output", "picture.svg"},
                                                         {"result.txt", "-x"}};
  for (const auto& args : misuses) {
    const PreviewRun run = Preview(args);
    EXPECT_EQ(run.status, kPreviewMisused) << args.size() << " words";
    EXPECT_EQ(run.out, "") << args.size() << " words";
    EXPECT_EQ(run.err.rfind("usage: shadowbox-preview", 0), 0u) << args.size() << " words";
  }
}

TEST(PreviewCommand, DashWritesThePictureToStandardOutput) {
  ScratchDir dir;
  dir.Write("result.txt", kResult);
  const std::string input = dir.path() + "/result.txt";
  const PreviewRun to_stdout = Preview({input, "-"});
  const PreviewRun to_file = Preview({input, dir.path() + "/picture.svg"});
  EXPECT_EQ(to_stdout.status, kPreviewDone);
  EXPECT_EQ(to_stdout.err, "");
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(to_stdout.out, ReadWholeFile(dir.path() + "/picture.svg"));
  EXPECT_EQ(CountByClass(Shapes(to_stdout.out)),
            (std::map<std::string, int>{{"polygon", 1}, {"line", 1}}));
}

TEST(PreviewCommand, FilesThatDrawNothingGetTheHintToRunTheToolFirst) {
  struct Case {
    const char* name;
    const char* contents;
    bool hinted;
    bool malformed;
  };
  const Case cases[] = {
      {"host input", kHostInput, true, false},
      {"empty file", "", true, false},
      {"binary file", kBinary, true, true},
      {"a result", kResult, false, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("vxk_temp.txt", c.contents);
    const std::string input = dir.path() + "/vxk_temp.txt";
    const PreviewRun run = Preview({input, "-"});
    EXPECT_EQ(run.status, kPreviewDone) << c.name;
    EXPECT_EQ(run.err.find(input + " holds no drawing record") != std::string::npos, c.hinted)
        << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find("run shadowbox on it first") != std::string::npos, c.hinted)
        << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find("malformed record(s)") != std::string::npos, c.malformed)
        << c.name << ": " << run.err;
    EXPECT_NE(run.out.find("<svg"), std::string::npos) << c.name;
  }
}

TEST(PreviewCommand, FilesThatCannotBeReadOrWrittenFail) {
  ScratchDir dir;
  dir.Write("result.txt", kResult);
  dir.MakeDirectory("folder");
  const PreviewRun unread = Preview({dir.path() + "/missing.txt", "-"});
  EXPECT_EQ(unread.status, kPreviewFailed);
  EXPECT_NE(unread.err.find("cannot read"), std::string::npos) << unread.err;
  EXPECT_EQ(unread.out, "");
  const PreviewRun unwritten = Preview({dir.path() + "/result.txt", dir.path() + "/folder"});
  EXPECT_EQ(unwritten.status, kPreviewFailed);
  EXPECT_NE(unwritten.err.find("cannot write"), std::string::npos) << unwritten.err;
}

}  // namespace
}  // namespace sb::preview
