// The preview's command line: help, version and misuse, the records from
// standard input and the picture on standard output, the files it cannot
// read or write and why, and the hints for a file that draws nothing.
#include "preview/command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/svg_reading.h"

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

// What a run leaves for its caller, with the two output streams kept apart so that a test can tell
// which one a message went to.
struct PreviewRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the command in process on string streams. The input text matters when the first name is
// "-"; files named in the arguments are really read and written on disk.
PreviewRun Preview(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunPreview(args, in, out, err);
  return PreviewRun{status, out.str(), err.str()};
}

TEST(PreviewCommand, HelpGoesToStandardOutputAndMisuseToStandardError) {
  // Help wins over the version word, over a missing name and over the number of names: "-h" with
  // two names is still help, although three words alone would be a misuse.
  const std::vector<std::vector<std::string>> asks = {{"--help"},
                                                      {"-h"},
                                                      {"result.txt", "--help"},
                                                      {"-h", "result.txt", "picture.svg"},
                                                      {"--version", "--help"}};
  for (const auto& args : asks) {
    const std::string word = args.size() == 1 ? args[0] : args[0] + " " + args[1];
    const PreviewRun run = Preview(args);
    EXPECT_EQ(run.status, kPreviewDone) << word;
    // A search backwards from position 0 can match nowhere but at the start, so the result 0 means
    // that the text begins with the usage line.
    EXPECT_EQ(run.out.rfind("usage: shadowbox-preview", 0), 0u) << word;
    EXPECT_EQ(run.err, "") << word;
  }
  // The first three lists have the wrong number of names. The last two have the right number of
  // words, but an unknown option word among them turns the request into a misuse.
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

TEST(PreviewCommand, VersionIsOneLineOnStandardOutput) {
  // The version word is exempt from the rule against option words and also wins over a wrong
  // count, so it works alone or beside a name.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--version"}, {"result.txt", "--version"}}) {
    const PreviewRun run = Preview(args);
    EXPECT_EQ(run.status, kPreviewDone) << args.size() << " words";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("shadowbox-preview ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find_first_of("0123456789"), std::string::npos) << run.out;
    // The first line break must be the last character, which makes the text a single line. Empty
    // output would pass here, since both sides would wrap to npos; the prefix check above catches
    // that case.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  }
}

// "-" as the input reads the records from standard input; the picture's
// extension may be in either letter case.
TEST(PreviewCommand, DashReadsTheRecordsFromStandardInput) {
  ScratchDir dir;
  dir.Write("result.txt", kResult);
  const PreviewRun from_file = Preview({dir.path() + "/result.txt", "-"});
  const PreviewRun from_stdin = Preview({"-", dir.path() + "/PICTURE.SVG"}, kResult);
  EXPECT_EQ(from_stdin.status, kPreviewDone);
  EXPECT_EQ(from_stdin.err, "");
  EXPECT_EQ(ReadWholeFile(dir.path() + "/PICTURE.SVG"), from_file.out);
  const PreviewRun empty = Preview({"-", "-"}, "");
  EXPECT_EQ(empty.status, kPreviewNothingToDraw);
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(empty.err.find("- holds no drawing record"), std::string::npos) << empty.err;
}

TEST(PreviewCommand, DashWritesThePictureToStandardOutput) {
  ScratchDir dir;
  dir.Write("result.txt", kResult);
  const std::string input = dir.path() + "/result.txt";
  const PreviewRun to_stdout = Preview({input, "-"});
  const PreviewRun to_file = Preview({input, dir.path() + "/picture.svg"});
  EXPECT_EQ(to_stdout.status, kPreviewDone);
  EXPECT_EQ(to_stdout.err, "");
  // A picture sent to a named file must leave standard output empty, so the two targets exclude
  // each other.
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(to_stdout.out, ReadWholeFile(dir.path() + "/picture.svg"));
  // The sl record gives the polygon and the record with the leading space gives the line; the lc
  // and comment lines add no shape.
  EXPECT_EQ(CountByClass(Shapes(to_stdout.out)),
            (std::map<std::string, int>{{"polygon", 1}, {"line", 1}}));
}

// A file that draws nothing gets the hint, ends with a failure and leaves no
// picture, on standard output or in a file; a result is drawn.
TEST(PreviewCommand, FilesThatDrawNothingGetTheHintToRunTheToolFirstAndNoPicture) {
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
    EXPECT_EQ(run.status, c.hinted ? kPreviewNothingToDraw : kPreviewDone) << c.name;
    const std::string hint = "shadowbox-preview: " + input +
                             " holds no drawing record; if it is the host's input, run shadowbox"
                             " on it first (it replaces the file with its drawing records) and"
                             " draw the result\n";
    EXPECT_EQ(run.err.find(hint) != std::string::npos, c.hinted) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find("malformed record(s)") != std::string::npos, c.malformed)
        << c.name << ": " << run.err;
    EXPECT_EQ(run.out.find("<svg") != std::string::npos, !c.hinted) << c.name;
    if (c.hinted) {
      EXPECT_EQ(run.out, "") << c.name;
    }

    const PreviewRun to_file = Preview({input, dir.path() + "/picture.svg"});
    EXPECT_EQ(to_file.status, run.status) << c.name;
    EXPECT_EQ(to_file.err, run.err) << c.name;
    EXPECT_EQ(dir.Files().count("picture.svg"), c.hinted ? 0u : 1u) << c.name;
  }
}

// Takes the wording from the same error category as the command does, so the expected text follows
// the platform's own messages.
std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Each failure names the file and says why, on one line of standard error,
// and writes no picture.
TEST(PreviewCommand, FilesThatCannotBeReadOrWrittenFailWithTheReason) {
  ScratchDir dir;
  dir.Write("result.txt", kResult);
  dir.MakeDirectory("folder");
  const std::string result = dir.path() + "/result.txt";
  const std::string folder = dir.path() + "/folder";
  const std::string missing = dir.path() + "/missing.txt";
  const std::string png = dir.path() + "/out.png";
  // The directory as input has fixed wording because it is caught before the file is opened.
  // /dev/full opens normally and fails when buffered output reaches it, at the latest on closing.
  // The last row pairs a missing input with a wrong extension: the misuse status shows that the
  // name was checked first.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    // The message without the program's name in front and the line break at the end, which the
    // comparison below adds.
    std::string err;
  } cases[] = {
      {"missing input",
       {missing, "-"},
       kPreviewFailed,
       "cannot read " + missing + ": " + ErrorText(ENOENT)},
      {"directory as input",
       {folder, "-"},
       kPreviewFailed,
       "cannot read " + folder + ": it is a directory"},
      {"directory as output",
       {result, folder},
       kPreviewFailed,
       "cannot write " + folder + ": " + ErrorText(EISDIR)},
      {"full disk as output",
       {result, "/dev/full"},
       kPreviewFailed,
       "cannot write /dev/full: " + ErrorText(ENOSPC)},
      {"extension of another format",
       {result, png},
       kPreviewMisused,
       png + ": the picture is SVG, and the extension .png promises another format; name it "
             "with .svg or no extension, or give - for standard output"},
      {"checked before the input is read",
       {missing, dir.path() + "/out.PDF"},
       kPreviewMisused,
       dir.path() + "/out.PDF: the picture is SVG, and the extension .PDF promises another "
                    "format; name it with .svg or no extension, or give - for standard output"},
  };
  for (const auto& c : cases) {
    const PreviewRun run = Preview(c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, "shadowbox-preview: " + c.err + "\n") << c.name;
    // This also holds for the rows that send the picture to "-": a failed read returns before the
    // writing starts.
    EXPECT_EQ(run.out, "") << c.name;
  }
  // Nothing was written beside the input: no picture under a false name.
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"folder", "<directory>"},
                                                             {"result.txt", kResult}}));
}

}  // namespace
}  // namespace sb::preview
