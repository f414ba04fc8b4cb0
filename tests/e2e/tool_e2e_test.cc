// End-to-end runs of the tool in scratch directories: the hand-over of the
// exchange file, the option words, the line limit, letter case and line ends,
// and the failure paths with their exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/line_ends.h"

namespace sb::e2e {
namespace {

// Runs the tool on an exchange file and a list of option words, then checks what comes back: the
// exit status, both output streams and the files left in the folder. RunOn takes the exchange text
// itself; tests that need a folder empty, specially prepared or used twice make a ScratchDir and
// call e2e::Run on it. Drawings are not spelled out whole: a test pins their first and last lines
// or a passage, or compares them with the result of another run. The tests share the constant
// sample and no changing state.
const char kSample[] =
    "# drawn by the host\n"
    "lc5\n"
    "lt2\n"
    "hn 10 20 110 70\n";

// The caller puts the line end into `line`, so Lines(3, "lc1\n") is a file of three lines; a count
// of 0 gives an empty text.
std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The result of a normal run on `exchange` with `args`.
std::string ResultOf(const std::string& exchange, const std::vector<std::string>& args) {
  // The status check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value. After a bad status the text is still returned, so the caller's own comparison
  // runs too.
  RunResult r = RunOn(exchange, args);
  EXPECT_EQ(r.status, 0);
  return r.files[StoredExchangeName()];
}

int CountLines(const std::string& text) {
  int n = 0;
  // The comparison adds 1 for a newline and 0 otherwise, so a last line without a newline is not
  // counted.
  for (char c : text) n += c == '\n';
  return n;
}

TEST(RunEndToEnd, NormalRunReplacesTheExchangeFileWithTheResult) {
  RunResult r = RunOn(kSample, {"/f1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Counted before any look-up by name, because indexing with an absent name would itself add an
  // empty entry and change the count.
  ASSERT_EQ(r.files.size(), 1u) << "the work file is gone, no transit name is left";
  const std::string& result = r.files[StoredExchangeName()];
  // The sample's first line has 19 characters; with CR and LF that makes the 21 bytes compared
  // here. The host wrote a bare LF, so this also shows the change of line end.
  EXPECT_EQ(result.substr(0, 21), "# drawn by the host\r\n");
  EXPECT_NE(result.find("lt1 \r\nlc3 \r\n"), std::string::npos) << "the frame's prelude";
  const std::string restore = "lg14\r\nly14\r\nlt2\r\nlc5\r\n";
  // Without this guard a result shorter than the expected ending would make the unsigned
  // subtraction below wrap round, and substr would throw instead of giving a readable failure.
  ASSERT_GE(result.size(), restore.size());
  EXPECT_EQ(result.substr(result.size() - restore.size()), restore);
  EXPECT_EQ(result.find("\n\n"), std::string::npos);
}

TEST(RunEndToEnd, TestLevelsKeepTheInputAndLeaveTheResultInTheWorkFile) {
  // The delivered result of a run without options is the yardstick: at every test level the work
  // file must start with the same comment line and yet differ from it.
  const std::string normal = ResultOf(kSample, {});
  for (const char* level : {"/t1", "/t2", "/t3", "/t4", "/t5", "/t6"}) {
    RunResult r = RunOn(kSample, {level});
    EXPECT_EQ(r.status, 0) << level;
    ASSERT_EQ(r.files.size(), 2u) << level;
    EXPECT_EQ(r.files[StoredExchangeName()], kSample) << level;
    const std::string& work = r.files["VXK_TEMP.$$$"];
    EXPECT_EQ(work.substr(0, 21), "# drawn by the host\r\n") << level;
    EXPECT_NE(work, normal) << level << " writes traces or markers";
  }
}

TEST(RunEndToEnd, ProgressLinesAndEndTracesOnStandardOutput) {
  RunResult level2 = RunOn(kSample, {"-t2"});
  const std::string progress = "\n\n#### debug #### Cmd-Option read\n#  copyed to VXK_TEMP.$$$ \n";
  // Only the start of the output is pinned, so traces that follow the progress lines can change
  // without touching this check.
  EXPECT_EQ(level2.out.substr(0, progress.size()), progress);
  RunResult level3 = RunOn(kSample, {"-t3"});
  const std::string end_trace =
      "# ------------------ main() Pattern1 end file closing ------------------ \n"
      "# jd_xmax= 4 stepcnt= 0 Error(0)\n";
  ASSERT_GE(level3.out.size(), end_trace.size());
  EXPECT_EQ(level3.out.substr(level3.out.size() - end_trace.size()), end_trace);
  RunResult level1 = RunOn(kSample, {"-t1"});
  // The work file ends its lines in CR LF, while the same heading on standard output above ends in
  // LF alone. Including "lg14" pins the place of the trace too: directly before the restoring
  // lines.
  EXPECT_NE(level1.files["VXK_TEMP.$$$"].find(
                "# ------------------ main() Pattern1 end file closing ------------------ \r\n"
                "#    jd_xmax= 4 stepcnt= 0 KYlengTotal= 0.00000000\r\n"
                "lg14\r\n"),
            std::string::npos);
}

TEST(RunEndToEnd, OptionWordsAsTheHostPassesThem) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> same_as;
    const char* err;
  };
  // Each row gives the words to run, the words that must lead to the same drawing, and the whole
  // of standard error. In the second row the empty word draws no message: the expected text speaks
  // of f2 and x/c1 alone.
  const Case cases[] = {
      {{"/F2", "/C1"}, {"-f2", "-c1"}, ""},  // either lead character, any case
      // Other arguments are ignored, each with a line.
      {{"f2", "", "x/c1"},
       {},
       "f2: ignored; option words begin with / or -, as in /f2.\n"
       "x/c1: ignored; option words begin with / or -; shadowbox --help lists them.\n"},
      {{"/f", "2"},
       {},
       "/f: no number; the frame style (0 to 6) stays 0.\n"
       "/f 2: the number goes right after the letter, as in /f2; the 2 is ignored.\n"},
      // Out of range keeps the earlier value, and says so.
      {{"/f2", "/f9"}, {"/f2"}, "/f9: out of range; the frame style (0 to 6) stays 2.\n"},
      // Reported, and the run goes on.
      {{"/q", "/f1"},
       {"/f1"},
       "\n illegal Option.\n/q: no option has this letter; shadowbox --help lists the option "
       "words.\n"},
      {{"/h3"}, {"-H3"}, ""},  // a letter with its number is no help word
      {{"/a5", "/e12", "/m3", "/n4", "/s", "/w9", "/u"}, {}, ""},  // stored, read by nothing
  };
  for (const Case& c : cases) {
    RunResult r = RunOn(kSample, c.words);
    EXPECT_EQ(r.status, 0) << c.words[0];
    EXPECT_EQ(r.err, c.err) << c.words[0];
    // The tool runs a second time with the equivalent words, so a row proves that two spellings
    // agree, not that the drawing itself is right. ResultOf also requires that second run to end
    // with status 0.
    EXPECT_EQ(r.files[StoredExchangeName()], ResultOf(kSample, c.same_as)) << c.words[0];
  }
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  // Both branches become a std::string, so the resolved path is copied out before the local buffer
  // goes away. When realpath fails, the path comes back as it was given.
  return realpath(path.c_str(), resolved) ? resolved : path;
}

// The folder as the missing-file hint names it, as a POSIX path: under Wine
// the tool sees the file system's root as drive Z: with backslashes.
std::string HintFolderAsPosixPath(std::string folder) {
  // On other targets the folder must stay untouched, since a backslash is an ordinary character in
  // a POSIX file name.
  if (!e2e::TargetIsWindows()) return folder;
  // For example, "Z:\tmp\a" loses its first two characters and becomes "\tmp\a", and the
  // replacement below turns that into "/tmp/a".
  if (folder.rfind("Z:", 0) == 0 || folder.rfind("z:", 0) == 0) folder.erase(0, 2);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

TEST(RunEndToEnd, WithoutAnExchangeFileNothingIsCreated) {
  ScratchDir dir;
  RunResult r = e2e::Run(dir, {});
  EXPECT_EQ(r.status, 255);  // exit status -1
  // The message of the host's platform, then where the file was looked for.
  const std::string first = "Cannot open file: VXK_TEMP.TXT \n";
  // An ASSERT, because the substr on the next line would throw if the error text were shorter than
  // the expected first line.
  ASSERT_EQ(r.err.compare(0, first.size(), first), 0) << r.err;
  const std::string hint = r.err.substr(first.size());
  const std::string lead = "No exchange file vxk_temp.txt in ";
  const std::string trail = "; the host writes it there before it starts the tool";
  ASSERT_EQ(hint.rfind(lead, 0), 0u) << hint;
  // The position of `trail` is used as a number just below; had it not been found, the length
  // worked out from it would be meaningless.
  ASSERT_NE(hint.find(trail), std::string::npos) << hint;
  // The folder is whatever stands between `lead` and `trail`: it starts at lead.size() and its
  // length is the position of `trail` less that size.
  EXPECT_EQ(HintFolderAsPosixPath(hint.substr(lead.size(), hint.find(trail) - lead.size())),
            RealPath(dir.path()))
      << "the hint names the folder the run was started in";
  EXPECT_NE(hint.find("(see shadowbox --help).\n"), std::string::npos) << hint;
  EXPECT_EQ(std::count(hint.begin(), hint.end(), '\n'), 1) << "one line";
  EXPECT_TRUE(r.files.empty());
}

// The lines are in the user's language: the one SHADOWBOX_LANG chooses,
// else that of the locale's messages (LC_ALL, LC_MESSAGES, LANG, the first
// that is set), Japanese only in UTF-8; English otherwise, byte for byte as
// with English chosen. The first line is the same in every language. On
// Windows the UI language decides, which stage 30 shows under Wine.
TEST(RunEndToEnd, TheLinesAreInTheLanguageTheUserChose) {
  if (TargetIsWindows()) GTEST_SKIP() << "Windows reads the UI language: see stage 30";
  // The rows try the order of precedence in pairs: LC_ALL "C" beats a Japanese LANG, a Japanese
  // LC_MESSAGES beats LANG "C", and SHADOWBOX_LANG beats LANG in both directions. The eucJP row
  // has a Japanese locale that is not in UTF-8 and so expects English.
  const struct {
    LanguageVariables language;
    bool japanese;
  } cases[] = {
      {{nullptr, nullptr, nullptr, "C"}, false},
      {{nullptr, nullptr, nullptr, "en_US.UTF-8"}, false},
      {{nullptr, nullptr, nullptr, "ja_JP.UTF-8"}, true},
      {{nullptr, nullptr, nullptr, "ja_JP.eucJP"}, false},
      {{nullptr, "C", nullptr, "ja_JP.UTF-8"}, false},
      {{nullptr, nullptr, "ja_JP.UTF-8", "C"}, true},
      {{"en", nullptr, nullptr, "ja_JP.UTF-8"}, false},
      {{"ja", nullptr, nullptr, "C"}, true},
  };
  const std::string first = "Cannot open file: VXK_TEMP.TXT \n";
  const std::string english = "No exchange file vxk_temp.txt in ";
  // "交換ファイル vxk_temp.txt が ", and the Japanese usage's "使い方："
  const std::string japanese = "\u4ea4\u63db\u30d5\u30a1\u30a4\u30eb vxk_temp.txt \u304c ";
  const std::string usage = "\u4f7f\u3044\u65b9\uff1a";
  ScratchDir chosen_dir;
  // A run with the harness's default limits is the reference that the English rows are compared
  // with.
  const std::string chosen_english = e2e::Run(chosen_dir, {}).err;
  for (const auto& c : cases) {
    const LanguageVariables& l = c.language;
    // The first three variables may be null and are then shown as empty, but LANG is appended
    // without a test, so every row has to give it a value.
    SCOPED_TRACE(std::string("SHADOWBOX_LANG=") + (l.shadowbox_lang ? l.shadowbox_lang : "") +
                 " LC_ALL=" + (l.lc_all ? l.lc_all : "") +
                 " LC_MESSAGES=" + (l.lc_messages ? l.lc_messages : "") + " LANG=" + l.lang);
    RunLimits limits;
    limits.language = l;
    ScratchDir dir;
    const RunResult r = e2e::Run(dir, {}, limits);
    ASSERT_EQ(r.err.compare(0, first.size(), first), 0) << r.err;
    const std::string second = r.err.substr(first.size());
    EXPECT_EQ(second.rfind(c.japanese ? japanese : english, 0), 0u) << second;
    if (!c.japanese) {
      // The folder's name lies between " in " and "; " and differs from one scratch directory to
      // the next, so the texts are compared up to the first mark and from the second on.
      EXPECT_EQ(r.err.substr(0, r.err.find(" in ")),
                chosen_english.substr(0, chosen_english.find(" in ")));
      EXPECT_EQ(r.err.substr(r.err.find("; ")), chosen_english.substr(chosen_english.find("; ")));
    }
    const RunResult help = e2e::Run(dir, {"--help"}, limits);
    // Compares two truth values, so the Japanese heading must be present in the Japanese rows and
    // absent from the English ones.
    EXPECT_EQ(help.out.find(usage) != std::string::npos, c.japanese) << help.out.substr(0, 200);
  }
}

TEST(RunEndToEnd, HelpAndVersionPrintTheirTextAndTouchNoFile) {
  const struct {
    std::vector<std::string> words;
    const char* starts;
  } cases[] = {
      {{"--help"}, "shadowbox 1.0.0: draws a box"},
      {{"-help"}, "shadowbox 1.0.0: draws a box"},
      {{"/help"}, "shadowbox 1.0.0: draws a box"},
      {{"-h"}, "shadowbox 1.0.0: draws a box"},
      {{"-?"}, "shadowbox 1.0.0: draws a box"},
      {{"/?"}, "shadowbox 1.0.0: draws a box"},
      {{"/f2", "--help"}, "shadowbox 1.0.0: draws a box"},
      {{"--version"}, "shadowbox 1.0.0\n"},
      {{"-version"}, "shadowbox 1.0.0\n"},
      {{"/version"}, "shadowbox 1.0.0\n"},
      {{"-v"}, "shadowbox 1.0.0\n"},
      {{"-v", "/help"}, "shadowbox 1.0.0: draws a box"},  // the usage wins
      // In any letter case, as Windows reads switches.
      {{"/HELP"}, "shadowbox 1.0.0: draws a box"},
      {{"-Help"}, "shadowbox 1.0.0: draws a box"},
      {{"--Help"}, "shadowbox 1.0.0: draws a box"},
      {{"-HELP"}, "shadowbox 1.0.0: draws a box"},
      {{"/V"}, "shadowbox 1.0.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    ScratchDir dir;
    dir.Write("vxk_temp.txt", kSample);
    // A leftover work file makes the check stricter: a help or version run that created, emptied
    // or removed the work file would be noticed.
    dir.Write("VXK_TEMP.$$$", "left by an earlier run\n");
    RunResult r = e2e::Run(dir, c.words);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // A prefix test that still tells the two texts apart: after "shadowbox 1.0.0" the usage goes
    // on with a colon and the version with a newline.
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files["vxk_temp.txt"], kSample) << "stored under the host's own spelling";
    EXPECT_EQ(r.files["VXK_TEMP.$$$"], "left by an earlier run\n");
  }
  // The usage names every option word the host may send.
  RunResult usage = RunOn(kSample, {"--help"});
  for (const char* word : {"/cN", "/bN", "/dN", "/oN", "/fN", "/gN", "/hN", "/tN"}) {
    EXPECT_NE(usage.out.find(word), std::string::npos) << word;
  }
}

TEST(RunEndToEnd, AWorkFileThatCannotBeCreatedLeavesTheInput) {
  ScratchDir dir;
  dir.Write("vxk_temp.txt", kSample);
  // A directory already standing under the work file's name makes creating that file fail, without
  // relying on permissions, which would not stop a privileged user.
  dir.MakeDirectory("VXK_TEMP.$$$");
  RunResult r = e2e::Run(dir, {});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Cannot open file: VXK_TEMP.$$$ \n");
  EXPECT_EQ(r.files[StoredExchangeName()], kSample);
  EXPECT_EQ(r.files["VXK_TEMP.$$$"], "<directory>");
  EXPECT_EQ(r.files.size(), 2u);
}

TEST(RunEndToEnd, FiftyThousandLinesPassAndOneMoreIsRefused) {
  const std::string line = "lc1\n";
  RunResult at_limit = RunOn(Lines(50000, line), {});
  EXPECT_EQ(at_limit.status, 0);
  EXPECT_EQ(at_limit.files.size(), 1u);

  // Kept in a variable because the refused input is compared byte for byte with what is left in
  // the folder.
  const std::string too_long = Lines(50001, line);
  RunResult over = RunOn(too_long, {});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err.rfind("Refused file: VXK_TEMP.TXT has more than 50000 lines \nThe exchange "
                           "file is left as it was",
                           0),
            0u)
      << over.err;
  EXPECT_EQ(over.files[StoredExchangeName()], too_long);
  EXPECT_EQ(over.files["VXK_TEMP.$$$"],
            "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=50000\r\n");
}

TEST(RunEndToEnd, ALineLongerThan254CharactersCountsAsTwo) {
  const std::string long_line = std::string(300, 'x') + "\n";
  // With 254 characters to a piece, the 300 split into 254 and 46, so the line counts as two:
  // 49998 + 2 = 50000 just fits, while 49999 + 2 = 50001 below is refused.
  RunResult fits = RunOn(Lines(49998, "lc1\n") + long_line, {});
  EXPECT_EQ(fits.status, 0);
  const std::string refused = Lines(49999, "lc1\n") + long_line;
  RunResult over = RunOn(refused, {});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.files[StoredExchangeName()], refused);
  // Exactly 254 characters: the newline is read alone and counts too.
  RunResult exact = RunOn(Lines(49999, "lc1\n") + std::string(254, 'x') + "\n", {});
  EXPECT_EQ(exact.status, 1);
}

TEST(RunEndToEnd, AResultLongerThanTheLineCapArrivesWhole) {
  // Exactly as many input lines as are accepted. All of them are echoed, so the box's own lines
  // push the result past that number, which shows that the limit applies to the input and not to
  // the result.
  const std::string comments = Lines(50000, "# a comment the host wants back\n");
  RunResult r = RunOn(comments, {});
  EXPECT_EQ(r.status, 0);
  const std::string& result = r.files[StoredExchangeName()];
  // 1.6 MB of echoed comments: compared by size and first difference only.
  EXPECT_PRED_FORMAT2(SameText, CrLf(comments), result.substr(0, CrLf(comments).size()));
  EXPECT_GT(CountLines(result), 50001);
  const std::string restore_end = "lt20\r\nlc20\r\n";
  ASSERT_GE(result.size(), restore_end.size());
  // This input sets no line type or colour, and the ending restores lt20 and lc20; the sample,
  // which sets lt2 and lc5, gets those back instead.
  EXPECT_EQ(result.substr(result.size() - restore_end.size()), restore_end);
}

TEST(RunEndToEnd, LfAndCrLfLineEndsGiveTheSameResultInCrLf) {
  std::string crlf_input = CrLf(kSample);
  const std::string from_lf = ResultOf(kSample, {"/f5"});
  EXPECT_EQ(ResultOf(crlf_input, {"/f5"}), from_lf);
  for (size_t i = 0; i < from_lf.size(); ++i) {
    if (from_lf[i] == '\n') {
      // Testing i > 0 first keeps the look at the previous byte inside the string when the text
      // starts with a newline. The ASSERT stops at the first bare LF, so a wrong file gives one
      // message rather than one for each line.
      ASSERT_TRUE(i > 0 && from_lf[i - 1] == '\r') << "at byte " << i;
    }
  }
  // At a test level the input stays exactly as the host wrote it.
  RunResult kept = RunOn(crlf_input, {"/t1"});
  EXPECT_EQ(kept.files[StoredExchangeName()], crlf_input);
}

TEST(RunEndToEnd, TheExchangeFileEndsUnderTheSpellingTheHostGaveIt) {
  for (const char* spelling : {"vxk_temp.txt", "VXK_TEMP.TXT", "Vxk_Temp.Txt"}) {
    // Both ways of ending are tried for each spelling: /t0 delivers the result under the exchange
    // name and leaves one file, while /t1 keeps the input and leaves the work file beside it.
    for (const char* level : {"/t0", "/t1"}) {
      ScratchDir dir;
      dir.Write(spelling, kSample);
      RunResult r = e2e::Run(dir, {level});
      EXPECT_EQ(r.status, 0) << spelling << level;
      const std::string stored = StoredExchangeName(spelling);
      ASSERT_EQ(r.files.count(stored), 1u) << spelling << level;
      EXPECT_EQ(r.files.size(), level[2] == '0' ? 1u : 2u) << "no second copy in another case";
      // The third character of the word is the level's digit, so '0' picks the delivered case.
      if (level[2] == '0') {
        EXPECT_EQ(r.files[stored].substr(0, 21), "# drawn by the host\r\n");
      } else {
        EXPECT_EQ(r.files[stored], kSample);
      }
    }
  }
}

TEST(RunEndToEnd, AnEmptyExchangeFileRunsOnAnEmptyScan) {
  // ResultOf also checks the status, so an input of no lines at all has to count as a normal run.
  const std::string result = ResultOf("", {});
  // The box from (0,0), enlarged to 26 by 18, with the enlarged-box message.
  EXPECT_NE(result.find("\r\nh# \x8e\x77\x92\xe8"), std::string::npos);
  const std::string restore = "lg14\r\nly14\r\nlt20\r\nlc20\r\n";
  EXPECT_EQ(result.substr(result.size() - restore.size()), restore);
}

}  // namespace
}  // namespace sb::e2e
