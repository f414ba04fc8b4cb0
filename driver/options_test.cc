#include "driver/options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/memory_run.h"
#include "driver/settings.h"
#include "driver/usage.h"
#include "tests/support/stage_fixture.h"

namespace sb {
namespace {

// Which setting a row checks.
using Field = int RunSettings::*;

struct OptionCase {
  std::vector<const char*> words;
  Field field;
  int expected;
};

class OptionTest : public StageTest {
 protected:
  // Applies `words` one after the other to the run's settings, from their defaults.
  RunSettings Apply(const std::vector<const char*>& words) {
    RunSettings settings;
    Speaker speaker(console(), Language::kEnglish);
    for (const char* w : words) ApplyOptionWord(w, settings, speaker);
    return settings;
  }
};

TEST_F(OptionTest, EachWordChangesItsSettingAsTheTableSays) {
  const OptionCase cases[] = {
      {{"/C2"}, &RunSettings::grey, 2},
      {{"-c2"}, &RunSettings::grey, 2},
      {{"-c"}, &RunSettings::grey, 3},   // no argument: no change
      {{"-cx"}, &RunSettings::grey, 0},  // no digits read as 0, which is in range
      {{"-c6"}, &RunSettings::grey, 3},  // out of range: no change
      {{"-c-1"}, &RunSettings::grey, 3},
      {{"-c3.7"}, &RunSettings::grey, 3},
      {{"-c 4"}, &RunSettings::grey, 4},        // leading white space is skipped
      {{"-c1", "/c5"}, &RunSettings::grey, 5},  // a later word overrides
      {{"-bx"}, &RunSettings::blur, 3},         // 0 is outside 1..6
      {{"-b6"}, &RunSettings::blur, 6},
      {{"-b0"}, &RunSettings::blur, 3},
      {{"-d1"}, &RunSettings::depth, 1},
      {{"-d6"}, &RunSettings::depth, 3},
      {{"-f6"}, &RunSettings::frame_style, 6},
      {{"-f7"}, &RunSettings::frame_style, 0},
      {{"-g10"}, &RunSettings::outer_pen, 10},
      {{"-g11"}, &RunSettings::outer_pen, 3},
      {{"-h0"}, &RunSettings::inner_pen, 0},
      {{"-o0"}, &RunSettings::gap, 0},
      {{"-o6"}, &RunSettings::gap, 2},
      {{"-a"}, &RunSettings::stored_a, 7},
      {{"-a9"}, &RunSettings::stored_a, 0},
      {{"-a20"}, &RunSettings::stored_a, 2},
      {{"-a-4"}, &RunSettings::stored_a, -4},
      {{"-t3"}, &RunSettings::test_level, 3},
      {{"-t12"}, &RunSettings::test_level, 1},  // only the first character counts
      {{"-t6"}, &RunSettings::test_level, 6},
      {{"-t3", "-t7"}, &RunSettings::test_level, 0},
      {{"-t3", "-t0"}, &RunSettings::test_level, 0},
      {{"-t3", "-t"}, &RunSettings::test_level, 0},
      {{"-tx"}, &RunSettings::test_level, 0},
      // Numbers beyond 32 bits are clamped, not undefined.
      {{"-c99999999999999999999"}, &RunSettings::grey, 3},
      {{"-a99999999999999999999"}, &RunSettings::stored_a, 2147483647 % 9},
  };
  for (const OptionCase& c : cases) {
    const RunSettings settings = Apply(c.words);
    std::string words;
    for (const char* w : c.words) words += std::string(w) + " ";
    EXPECT_EQ(settings.*c.field, c.expected) << words;
  }
}

// The words whose values nothing reads after the option scan (/e, /m, /n,
// /s, /w, and /u, which stores nothing): a run with them writes the same
// files and the same console text as one without them, in a normal run and
// at test level 1, whose traces show the settings. (Their rows of the table
// above went here: what they store cannot reach a user.)
TEST(OptionWords, StoredOnlyWordsChangeNothingThatIsReadOrEchoed) {
  const std::map<std::string, std::string> folder = {
      {"vxk_temp.txt", "# kept\r\nlc5\r\nhn 0 0 40 30\r\n"}};
  const std::vector<std::string> stored_only = {"-e37", "/m5", "-n-23", "/s", "-w99",
                                                "/u5",  "-e",  "-m",    "/w", "-s0"};
  for (const std::string level : {"/t0", "/t1"}) {
    SCOPED_TRACE(level);
    const RunResult plain = RunInMemory({level, "/f5"}, folder);
    std::vector<std::string> words = stored_only;
    words.insert(words.begin() + 3, {level, "/f5"});
    const RunResult with_them = RunInMemory(words, folder);
    EXPECT_EQ(with_them.status, plain.status);
    EXPECT_EQ(with_them.files, plain.files);
    EXPECT_EQ(with_them.out, plain.out);
    EXPECT_EQ(with_them.err, plain.err);
  }
}

// Without a number a ranged letter leaves its setting, whatever an earlier
// word made it; the top of each range is not its default, so a letter that
// reset its setting, or took 0, would show.
TEST_F(OptionTest, ARangedLetterWithoutANumberLeavesItsSetting) {
  for (const OptionRow& row : kOptionTable) {
    if (row.rule != OptionRule::kRanged) continue;
    const std::string bare = std::string("-") + row.letter;
    const std::string top = bare + std::to_string(row.high);
    SCOPED_TRACE(bare);
    EXPECT_EQ(Apply({bare.c_str()}).*row.setting, row.fallback);
    EXPECT_EQ(Apply({top.c_str(), bare.c_str()}).*row.setting, row.high);
  }
}

// A ranged word that does not simply store its number says so on one line:
// the word, what was wrong, the range, and the value now in force. Test
// levels and the letters kept for compatibility stay silent.
TEST_F(OptionTest, ARangedWordThatStoresNoPlainNumberSaysWhichValueHolds) {
  const struct {
    std::vector<const char*> words;
    const char* err;
  } cases[] = {
      {{"/f2", "/f9"}, "/f9: out of range; the frame style (0 to 6) stays 2.\n"},
      {{"-c6"}, "-c6: out of range; the grey level of the shadow (0 to 5) stays 3.\n"},
      {{"-c-1"}, "-c-1: out of range; the grey level of the shadow (0 to 5) stays 3.\n"},
      {{"-g11"}, "-g11: out of range; the pen of the outer frame lines (0 to 10) stays 3.\n"},
      {{"-c99999999999"},
       "-c99999999999: out of range; the grey level of the shadow (0 to 5) stays 3.\n"},
      {{"-o4", "/o"}, "/o: no number; the gap between box and shadow (0 to 5) stays 4.\n"},
      {{"-c1", "-cx"},
       "-cx: not a number, read as 0; the grey level of the shadow (0 to 5) is now 0.\n"},
      {{"-bx"}, "-bx: not a number, read as 0, out of range; the blur (1 to 6) stays 3.\n"},
      {{"-c3.7"},
       "-c3.7: not a whole number, read as its first digits; the grey level of the shadow "
       "(0 to 5) is now 3.\n"},
      {{"-d9x"},
       "-d9x: not a whole number, read as its first digits, out of range; the shadow depth "
       "(1 to 5) stays 3.\n"},
      {{"-c 4", "-C+2", "-h10", "-b1"}, ""},
      {{"-t7", "-t", "-tx", "-t12"}, ""},
      {{"-a", "-a99999", "-ex", "-m", "-n", "-s9", "-u5", "-w99", "-w"}, ""},
  };
  for (const auto& c : cases) {
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    RunSettings settings;
    for (const char* w : c.words) ApplyOptionWord(w, settings, speaker);
    EXPECT_EQ(console.err, c.err) << c.words.back();
    EXPECT_EQ(console.out, "");
  }
}

// Words whose writer meant something else than they read: two words run
// together keep the reading of the first, and the line names the second as
// lost; a number written after other text, or the inner pen's bare letter
// that looks like a request for help, gets a hint. The setting of the lost
// word keeps its value.
TEST_F(OptionTest, AWordMeantOtherwiseKeepsItsReadingAndSaysWhatWasMeant) {
  const struct {
    const char* word;
    Field field;  // the setting the word reads
    int expected;
    Field lost;  // a setting the lost word would have changed, or null
    const char* err;
  } cases[] = {
      {"/f2/c5", &RunSettings::frame_style, 2, &RunSettings::grey,
       "/f2/c5: two words run together; the frame style (0 to 6) is now 2; /c5 is lost: option "
       "words are separated by spaces.\n"},
      {"/c3,/f2", &RunSettings::grey, 3, &RunSettings::frame_style,
       "/c3,/f2: two words run together; the grey level of the shadow (0 to 5) is now 3; /f2 is "
       "lost: option words are separated by spaces.\n"},
      {"-c1-f5", &RunSettings::grey, 1, &RunSettings::frame_style,
       "-c1-f5: two words run together; the grey level of the shadow (0 to 5) is now 1; -f5 is "
       "lost: option words are separated by spaces.\n"},
      {"/f9/c1", &RunSettings::frame_style, 0, &RunSettings::grey,
       "/f9/c1: two words run together, out of range; the frame style (0 to 6) stays 0; /c1 is "
       "lost: option words are separated by spaces.\n"},
      {"/f/c1", &RunSettings::frame_style, 0, &RunSettings::grey,
       "/f/c1: two words run together, read as 0; the frame style (0 to 6) is now 0; /c1 is "
       "lost: option words are separated by spaces.\n"},
      {"/f:2", &RunSettings::frame_style, 0, nullptr,
       "/f:2: not a number, read as 0; the frame style (0 to 6) is now 0; the number goes right "
       "after the letter, as in /f2.\n"},
      {"/f=2", &RunSettings::frame_style, 0, nullptr,
       "/f=2: not a number, read as 0; the frame style (0 to 6) is now 0; the number goes right "
       "after the letter, as in /f2.\n"},
      {"/frame2", &RunSettings::frame_style, 0, nullptr,
       "/frame2: not a number, read as 0; the frame style (0 to 6) is now 0; the number goes "
       "right after the letter, as in /f2.\n"},
      {"-B:4", &RunSettings::blur, 3, nullptr,
       "-B:4: not a number, read as 0, out of range; the blur (1 to 6) stays 3; the number goes "
       "right after the letter, as in -B4.\n"},
      {"/h", &RunSettings::inner_pen, 1, nullptr,
       "/h: no number; the pen of the inner frame lines (0 to 10) stays 1; /? or /help prints "
       "the help.\n"},
      {"/H", &RunSettings::inner_pen, 1, nullptr,
       "/H: no number; the pen of the inner frame lines (0 to 10) stays 1; /? or /help prints "
       "the help.\n"},
      // Neither a second word nor a number at the end: the lines as they were.
      {"/hx", &RunSettings::inner_pen, 0, nullptr,
       "/hx: not a number, read as 0; the pen of the inner frame lines (0 to 10) is now 0.\n"},
      {"/g", &RunSettings::outer_pen, 3, nullptr,
       "/g: no number; the pen of the outer frame lines (0 to 10) stays 3.\n"},
      {"/f2-", &RunSettings::frame_style, 2, nullptr,
       "/f2-: not a whole number, read as its first digits; the frame style (0 to 6) is now "
       "2.\n"},
      {"/c3.7", &RunSettings::grey, 3, nullptr,
       "/c3.7: not a whole number, read as its first digits; the grey level of the shadow (0 to "
       "5) is now 3.\n"},
  };
  const RunSettings defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    RunSettings settings;
    ApplyOptionWord(c.word, settings, speaker);
    EXPECT_EQ(settings.*c.field, c.expected);
    if (c.lost != nullptr) {
      EXPECT_EQ(settings.*c.lost, defaults.*c.lost);
    }
    EXPECT_EQ(console.err, c.err);
    EXPECT_EQ(console.out, "");
  }
}

TEST_F(OptionTest, DefaultsHoldWithoutWordsAndUnreadOptionsLeaveTheRestAlone) {
  const RunSettings s = Apply({"-a3", "-e12", "-m4", "-n5", "-s", "-w9", "-u5"});
  EXPECT_EQ(s.grey, 3);
  EXPECT_EQ(s.depth, 3);
  EXPECT_EQ(s.blur, 3);
  EXPECT_EQ(s.gap, 2);
  EXPECT_EQ(s.frame_style, 0);
  EXPECT_EQ(s.outer_pen, 3);
  EXPECT_EQ(s.inner_pen, 1);
  EXPECT_EQ(s.test_level, 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(Out(), "");
}

TEST_F(OptionTest, LettersWithoutAnOptionAreReportedAndChangeNothing) {
  const std::vector<const char*> words = {"-", "--c3", "-i", "/z9", "-?", "-l", "/V"};
  EXPECT_EQ(Apply(words).grey, 3);
  // The host's own line first, as it always was, then the word and where to look.
  std::string expected;
  for (const char* w : words) {
    expected += std::string("\n illegal Option.\n") + w +
                ": no option has this letter; shadowbox --help lists the option words.\n";
  }
  EXPECT_EQ(Err(), expected);
}

TEST_F(OptionTest, TraceFollowsEveryWordWhileTheLevelIsAboveTwo) {
  const std::string trace = "# --- command line option ---------------\n# --- wSCLR=(%d)\n";
  auto traced = [&](int wsclr) {
    char line[128];
    snprintf(line, sizeof line, trace.c_str(), wsclr);
    return std::string(line);
  };
  // Level 2 does not trace; -t3 traces itself; an illegal word traces too;
  // -t1 lowers the level and does not trace.
  Apply({"-t2", "-c1", "-t3", "-a", "-k", "-t1", "-c2"});
  EXPECT_EQ(Out(), traced(0) + traced(7) + traced(7));
}

// A whole command line: its words in their order, the later one winning;
// a word without "-" or "/" changes nothing and gets a line that says so.
TEST(OptionWords, AreReadInTheirOrderSkippingWordsWithoutAnOptionSign) {
  StringConsole console;
  Speaker speaker(console, Language::kEnglish);
  const RunSettings s = ReadOptionWords({"c1", "/c2", "x", "-f5", "", "-c4", "f1", "b2"}, speaker);
  EXPECT_EQ(s.grey, 4);
  EXPECT_EQ(s.frame_style, 5);
  EXPECT_EQ(s.blur, 3);
  EXPECT_EQ(console.err,
            "c1: ignored; option words begin with / or -, as in /c1.\n"
            "x: ignored; option words begin with / or -; shadowbox --help lists them.\n"
            "f1: ignored; option words begin with / or -, as in /f1.\n"
            "b2: ignored; option words begin with / or -, as in /b2.\n");
  EXPECT_EQ(console.out, "");
}

// The lines for words that the tool reads otherwise than their writer meant:
// a word without its sign, and a number parted from its letter.
TEST(OptionWords, WordsThatMissTheirFormAreNamedOnStandardError) {
  const struct {
    std::vector<std::string> words;
    const char* err;
  } cases[] = {
      {{"f2"}, "f2: ignored; option words begin with / or -, as in /f2.\n"},
      {{"T"}, "T: ignored; option words begin with / or -, as in /T.\n"},
      {{"vxk_temp.txt"},
       "vxk_temp.txt: ignored; option words begin with / or -; shadowbox --help lists them.\n"},
      {{"f2x"}, "f2x: ignored; option words begin with / or -; shadowbox --help lists them.\n"},
      {{"/f", "2"},
       "/f: no number; the frame style (0 to 6) stays 0.\n"
       "/f 2: the number goes right after the letter, as in /f2; the 2 is ignored.\n"},
      {{"-C", "15"},
       "-C: no number; the grey level of the shadow (0 to 5) stays 3.\n"
       "-C 15: the number goes right after the letter, as in -C15; the 15 is ignored.\n"},
      {{"/t", "3"}, "/t 3: the number goes right after the letter, as in /t3; the 3 is ignored.\n"},
      // Only a bare letter of the table with a number after it is joined.
      {{"/f1", "2"}, "2: ignored; option words begin with / or -; shadowbox --help lists them.\n"},
      {{"/a", "2"}, "2: ignored; option words begin with / or -; shadowbox --help lists them.\n"},
      {{"/f", "x2"},
       "/f: no number; the frame style (0 to 6) stays 0.\n"
       "x2: ignored; option words begin with / or -; shadowbox --help lists them.\n"},
      {{"/f", "-2"},
       "/f: no number; the frame style (0 to 6) stays 0.\n"
       "\n illegal Option.\n-2: no option has this letter; shadowbox --help lists the option "
       "words.\n"},
      {{"/f"}, "/f: no number; the frame style (0 to 6) stays 0.\n"},
      {{"", "/f2"}, ""},
  };
  for (const auto& c : cases) {
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    ReadOptionWords(c.words, speaker);
    EXPECT_EQ(console.err, c.err) << c.words.front();
    EXPECT_EQ(console.out, "");
  }
}

// The new lines change neither the status, nor the files, nor standard
// output: each run is that of its words without the ignored ones.
TEST(OptionWords, IgnoredWordsLeaveTheRunAsItWas) {
  const std::map<std::string, std::string> folder = {{"vxk_temp.txt", "lc5\nhn 0 0 40 30\n"}};
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> same_as;
  } cases[] = {
      {{"f2"}, {}},
      {{"/f", "2"}, {"/f"}},
      {{"/t", "3"}, {}},
      {{"c1", "/f3", "x"}, {"/f3"}},
  };
  for (const auto& c : cases) {
    const RunResult run = RunInMemory(c.words, folder);
    const RunResult plain = RunInMemory(c.same_as, folder);
    EXPECT_EQ(run.status, plain.status) << c.words.front();
    EXPECT_EQ(run.files, plain.files) << c.words.front();
    EXPECT_EQ(run.out, plain.out) << c.words.front();
    EXPECT_NE(run.err, plain.err) << c.words.front();
  }
}

// Not only the settings: the result of the run is that of the later word.
TEST(OptionWords, ALaterWordOverridesAnEarlierOneThroughTheWholeRun) {
  const std::map<std::string, std::string> folder = {{"vxk_temp.txt", "lc5\nhn 0 0 40 30\n"}};
  const RunResult square = RunInMemory({"/f1"}, folder);
  const RunResult round = RunInMemory({"/f2"}, folder);
  ASSERT_EQ(square.status, 0);
  ASSERT_EQ(round.status, 0);
  ASSERT_NE(square.files, round.files);  // the two frame styles tell apart
  EXPECT_EQ(RunInMemory({"/f1", "/f2"}, folder).files, round.files);
  EXPECT_EQ(RunInMemory({"/f2", "/f1"}, folder).files, square.files);
}

TEST(HelpWords, AskInAnyLetterCaseAndOnlyAsWholeWords) {
  const struct {
    std::vector<std::string> words;
    HelpRequest request;
  } cases[] = {
      {{"/HELP"}, HelpRequest::kUsage},
      {{"-Help"}, HelpRequest::kUsage},
      {{"--Help"}, HelpRequest::kUsage},
      {{"-HELP"}, HelpRequest::kUsage},
      {{"-H"}, HelpRequest::kUsage},
      {{"/V"}, HelpRequest::kVersion},
      {{"/v"}, HelpRequest::kVersion},
      {{"-V"}, HelpRequest::kVersion},
      {{"--VERSION"}, HelpRequest::kVersion},
      {{"/V", "/Help"}, HelpRequest::kUsage},  // the usage wins, wherever it stands
      {{"/?", "/v"}, HelpRequest::kUsage},
      {{"-h", "/f2", "--VERSION"}, HelpRequest::kUsage},
      {{"-v", "/f2", "-?", "/version"}, HelpRequest::kUsage},
      {{"/f2", "-Version"}, HelpRequest::kVersion},
      {{"/h"}, HelpRequest::kNone},  // the inner pen, with or without its number
      {{"/H3"}, HelpRequest::kNone},
      {{"-helpx"}, HelpRequest::kNone},
      {{"-v1"}, HelpRequest::kNone},
      {{"help"}, HelpRequest::kNone},
      {{}, HelpRequest::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelpRequested(c.words), c.request) << (c.words.empty() ? "" : c.words.back());
  }
}

// A run asked for the help and the version, in either order, prints the
// usage and touches no file.
TEST(HelpWords, TheHelpWinsOverTheVersionInAWholeRun) {
  StringConsole usage;
  PrintHelp(usage, HelpRequest::kUsage);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"/?", "/v"}, {"/v", "/?"}, {"/V", "/f2", "-help"}}) {
    SCOPED_TRACE(words.front() + " " + words.back());
    const std::map<std::string, std::string> files = {{"vxk_temp.txt", "hn 0 0 40 30\n"}};
    const RunResult run = RunInMemory(words, files);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, usage.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.files, files);
  }
}

}  // namespace
}  // namespace sb
