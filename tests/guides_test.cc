// The users' guides beside README.md (the zip's English and Japanese guides
// and the Japanese README) each have a table of the option words. The tool's
// option table decides the letters, their order, the ranges and the
// defaults; the English guide also keeps the table's words for each setting.
// All four guides, README.md among them, give the line limit and the line
// length that the tool counts by, list every line that explains the end of a
// run, and show the tool's fixed texts as it prints them. The README starts
// with the commands to try the tool and to test it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/text_file.h"
#include "driver/lines.h"
#include "driver/memory_run.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "exchange/constants.h"
#include "format/columns.h"
#include "tests/support/line_ends.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

struct GuideRow {
  char letter;
  std::string setting;  // continuation lines joined with one space
  int low;
  int high;
  int fallback;
};

struct Guide {
  const char* name;  // under the source tree
  // One row of the table: the letter, the setting, low, high and default.
  const char* row;
  // A line that continues the setting of the row above it, with its text.
  const char* continuation;
  // The line of the letters accepted for compatibility, the letters in group 1.
  const char* compatibility;
  // Whether the setting's words are the option table's own.
  bool table_words;
};

const Guide kGuides[] = {
    {"README.md", R"(^\| `/([a-z])`n \| (.*) \| (\d+) to (\d+) \| (\d+) \|$)", nullptr,
     R"(^\| ((?:`/[a-z]`(?:, )?)+) \| accepted for compatibility)", true},
    {"release/README.txt", R"(^  /([a-z])N +(.*?) +(\d+) to (\d+) +(\d+)$)", R"(^ {9}(\S.*)$)",
     R"(^  ((?:/[a-z] )+)  accepted for compatibility)", true},
    {"release/README.ja.txt", "^  /([a-z])N +(.*?) +(\\d+)\u301c(\\d+) +(\\d+)$",
     R"(^ {12}(\S.*)$)", "^  ((?:/[a-z] )+)  \u4e92\u63db", false},
    {"README.ja.md", "^\\| `/([a-z])`n \\| (.*) \\| (\\d+)\u301c(\\d+) \\| (\\d+) \\|$", nullptr,
     "^\\| ((?:`/[a-z]`(?:\u3001)?)+) \\|", false},
};

// The guide's lines without the byte-order mark and the line ends.
std::vector<std::string> GuideLines(const char* name) {
  std::string text = ReadWholeFile(std::string(SHADOWBOX_SOURCE_DIR) + "/" + name);
  if (text.compare(0, 3, "\xef\xbb\xbf") == 0) text.erase(0, 3);
  return Lines(text);
}

// The guide's text with its line breaks and indents as one blank each, as a
// quote may wrap.
std::string WrappedText(const char* name) {
  std::string text;
  for (const std::string& line : GuideLines(name)) {
    const size_t start = line.find_first_not_of(' ');
    text += (start == std::string::npos ? "" : line.substr(start)) + " ";
  }
  return text;
}

// `line` without its line ends.
std::string Unended(std::string line) {
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  return line;
}

std::vector<GuideRow> OptionRows(const Guide& guide, const std::vector<std::string>& lines) {
  const std::regex row(guide.row);
  std::vector<GuideRow> rows;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      rows.push_back({m[1].str()[0], m[2].str(), std::stoi(m[3].str()), std::stoi(m[4].str()),
                      std::stoi(m[5].str())});
    } else if (!rows.empty() && guide.continuation != nullptr &&
               std::regex_match(line, m, std::regex(guide.continuation))) {
      rows.back().setting += " " + m[1].str();
    } else if (!rows.empty() && line.empty()) {
      break;  // the table ends at its first empty line
    }
  }
  return rows;
}

// The letters of the compatibility line, in their order; empty when the
// guide has no such line.
std::string CompatibilityLine(const Guide& guide, const std::vector<std::string>& lines) {
  const std::regex compatibility(guide.compatibility);
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_search(line, m, compatibility)) continue;
    std::string letters;
    const std::string words = m[1].str();
    for (size_t at = words.find('/'); at != std::string::npos; at = words.find('/', at + 1)) {
      letters += words[at + 1];
    }
    return letters;
  }
  return "";
}

TEST(Guides, OptionTablesHaveTheToolsRowsRangesAndDefaults) {
  for (const Guide& guide : kGuides) {
    SCOPED_TRACE(guide.name);
    const std::vector<std::string> lines = GuideLines(guide.name);
    ASSERT_FALSE(lines.empty()) << "cannot read " << guide.name;
    const std::vector<GuideRow> rows = OptionRows(guide, lines);
    ASSERT_EQ(rows.size(), std::size(kOptionTable)) << "rows of the option table in the guide";
    for (size_t i = 0; i < rows.size(); ++i) {
      const OptionRow& tool = kOptionTable[i];
      const GuideRow& row = rows[i];
      SCOPED_TRACE(std::string("row ") + std::to_string(i + 1) + ", /" + row.letter);
      EXPECT_EQ(row.letter, tool.letter);
      EXPECT_EQ(row.low, tool.low);
      EXPECT_EQ(row.high, tool.high);
      EXPECT_EQ(row.fallback, tool.fallback);
      if (guide.table_words) {
        const std::string words = tool.english.meaning + OptionDetails(tool);
        EXPECT_EQ(row.setting.substr(0, words.size()), words);
      }
    }
    EXPECT_EQ(CompatibilityLine(guide, lines), CompatibilityLetters());
  }
}

// A line longer than a piece counts as several toward the limit, and a
// comment or "bz" line comes back cut to one piece: each guide says so with
// the tool's own figures, beside the refusal of an over-long file.
TEST(Guides, SayHowLongLinesCountTowardTheLimit) {
  const std::string piece = std::to_string(kPieceMax);
  const std::string limit = std::to_string(kLineLimit);
  for (const char* name :
       {"README.md", "README.ja.md", "release/README.txt", "release/README.ja.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = GuideLines(name);
    ASSERT_FALSE(lines.empty()) << "cannot read " << name;
    // The paragraph that gives the piece's length, its lines joined.
    std::string paragraph;
    for (const std::string& line : lines) {
      if (line.empty() && paragraph.find(piece) != std::string::npos) break;
      paragraph = line.empty() ? "" : paragraph + " " + line;
    }
    EXPECT_NE(paragraph.find(piece), std::string::npos) << "no paragraph gives " << piece;
    EXPECT_NE(paragraph.find(limit), std::string::npos) << paragraph;
    EXPECT_NE(paragraph.find("bz"), std::string::npos) << paragraph;
  }
}

// Every line that explains how a run ended is in the guides' lists of
// messages: each second line of the report, from the lines that a disk's
// failure brings (a hold, a refusal, a link) to the one a stranded input
// adds, and the note of a run that picked no range; each as it opens
// whatever its fields say.
TEST(Guides, ListEveryLineThatExplainsAnEnd) {
  std::vector<std::string> leads;
  for (size_t i = 0; i < kLineCount; ++i) {
    const Line line = static_cast<Line>(i);
    const LineKind kind = TextOf(line).kind;
    if (kind == LineKind::kReason || kind == LineKind::kNote) leads.push_back(OpeningOf(line));
  }
  ASSERT_GE(leads.size(), 20u) << "the report's lines in the catalogue";
  // The Japanese guides quote each line in Japanese with its English beside it.
  for (const char* name :
       {"README.md", "release/README.txt", "README.ja.md", "release/README.ja.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = WrappedText(name);
    for (const std::string& lead : leads) {
      const std::string quoted = lead.substr(0, lead.find_last_not_of(' ') + 1);
      ASSERT_FALSE(quoted.empty());
      EXPECT_NE(text.find(quoted), std::string::npos) << "no line begins " << quoted;
    }
  }
}

// The first line of the run's standard error.
std::string FirstLineOf(const RunResult& run) { return run.err.substr(0, run.err.find('\n')); }

// The tool's fixed texts as it prints them, each guide shows with its blanks:
// the first line of a failure ends with a blank, which the guides in UTF-8
// show as "␠" and README.txt (ASCII) inside quotes; " illegal Option." has a
// blank before it and follows an empty line, which a guide shows as one, or
// as a line that says so where an empty line would end the example.
TEST(Guides, ShowTheFixedTextsAsPrinted) {
  const std::string no_file = FirstLineOf(RunInMemory({}, {}));
  std::string long_file;
  for (unsigned i = 0; i <= kLineLimit; ++i) long_file += "hq\n";
  const std::string over_limit = FirstLineOf(RunInMemory({}, {{kHostExchangeName, long_file}}));
  const std::string illegal = RunInMemory({"/q"}, {{kHostExchangeName, ""}}).err;
  ASSERT_EQ(no_file.back(), ' ') << no_file;
  ASSERT_EQ(over_limit.back(), ' ') << over_limit;
  ASSERT_EQ(illegal.compare(0, 2, "\n "), 0) << illegal;
  const std::string illegal_line = illegal.substr(1, illegal.find('\n', 1) - 1);
  const std::string blank_mark = "\u2420";
  for (const char* name :
       {"README.md", "release/README.txt", "README.ja.md", "release/README.ja.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = GuideLines(name);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const bool ascii = std::string(name) == "release/README.txt";
    for (const std::string& first : {no_file, over_limit}) {
      const std::string shown =
          ascii ? "\"" + first + "\"" : first.substr(0, first.size() - 1) + blank_mark;
      // A quote may wrap at a blank.
      std::string joined = text;
      std::replace(joined.begin(), joined.end(), '\n', ' ');
      EXPECT_NE(joined.find(shown), std::string::npos) << "does not show " << shown;
    }
    bool shows_illegal = false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      const size_t at = lines[i].rfind(illegal_line);
      if (at == std::string::npos || at + illegal_line.size() != lines[i].size()) continue;
      const std::string indent = lines[i].substr(0, at);
      if (indent.find_first_not_of(' ') != std::string::npos) continue;
      const std::string& before = lines[i - 1];
      const bool empty_before = before.empty() ||
                                (before.compare(0, indent.size(), indent) == 0 &&
                                 before.size() > indent.size() && before[indent.size()] == '(') ||
                                before.find("\uff08\u7a7a\u306e\u884c\uff09") != std::string::npos;
      shows_illegal = shows_illegal || empty_before;
    }
    EXPECT_TRUE(shows_illegal) << "no line \"" << illegal_line
                               << "\" after an empty line or one that stands for it";
  }
}

// The Windows line for a word that the code page cannot hold is in every
// guide's account of the option words, with what its <U+XXXX> means and an
// example as the tool prints it.
TEST(Guides, DescribeTheWindowsWordLine) {
  const std::string example = Unended(Compose(Line::kWordOutsideCodePage, Language::kEnglish,
                                              {{"word", "/<U+65E5>"}, {"codePage", "1252"}}));
  for (const char* name :
       {"README.md", "release/README.txt", "README.ja.md", "release/README.ja.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = WrappedText(name);
    EXPECT_NE(text.find(example), std::string::npos) << "no example " << example;
    EXPECT_NE(text.find("<U+XXXX>"), std::string::npos) << "does not say what <U+XXXX> is";
    EXPECT_NE(text.find("Unicode"), std::string::npos) << "does not say what <U+XXXX> is";
  }
}

// `text` as a Japanese guide's table row and the option table compare: the
// blank that a wrapped row puts after a Japanese character dropped (in
// both, so that "スタイル 3" reads as the row wraps it), the marks of code
// in Markdown dropped, and the wave dash of the guides' ranges read as the
// full-width tilde that the tool's texts write for it, which code page 932
// holds.
std::string Normalised(const std::string& text) {
  std::string normal;
  for (size_t at = 0; at < text.size(); ++at) {
    const bool after_japanese = at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0x80;
    if (text[at] == '`' || (text[at] == ' ' && after_japanese)) continue;
    if (text.compare(at, 3, "\u301c") == 0) {
      normal += "\uff5e";
      at += 2;
      continue;
    }
    normal += text[at];
  }
  return normal;
}

// One term for each setting: the Japanese guides name a setting by the
// option table's Japanese meaning, as the page and the usage do, the term
// standing alone before its note; give the table's note, and list the frame
// styles under the table's names.
TEST(Guides, JapaneseGuidesNameEachSettingAsTheOptionTableDoes) {
  const std::string period = "\u3002";
  for (const Guide& guide : kGuides) {
    if (guide.table_words) continue;  // an English guide
    SCOPED_TRACE(guide.name);
    const std::vector<GuideRow> rows = OptionRows(guide, GuideLines(guide.name));
    ASSERT_EQ(rows.size(), std::size(kOptionTable));
    for (const GuideRow& row : rows) {
      SCOPED_TRACE(std::string("/") + row.letter);
      const OptionText& japanese = OptionRowOf(row.letter)->japanese;
      // The term ends at its note's period, or at the blank before the
      // style names that a wrapped row continues with.
      const std::string term =
          row.setting.substr(0, std::min(row.setting.find(period), row.setting.find(' ')));
      EXPECT_EQ(term, japanese.meaning);
      const std::string setting = Normalised(row.setting);
      if (japanese.note != nullptr) {
        EXPECT_NE(setting.find(Normalised(japanese.note)), std::string::npos) << japanese.note;
      }
      if (japanese.value_names == nullptr) continue;
      std::string names;
      for (int v = 0; v < static_cast<int>(kFrameStyleCount); ++v) {
        names += (v == 0 ? "" : "\u3001") + std::to_string(v) + " " + japanese.value_names[v];
      }
      EXPECT_NE(setting.find(Normalised(names)), std::string::npos) << names;
    }
  }
}

// A Japanese guide's text as its quotes read: in README.ja.md each quote
// stands on its line, and the lines join with blanks; in README.ja.txt a
// quote wraps, and its lines join without their indent, the Japanese ones
// with nothing between them, the English ones, from "（英語：" to the "）"
// that ends a line, with a blank.
std::string QuotedText(const char* name) {
  const std::string file = name;
  const bool markdown = file.compare(file.size() - 3, 3, ".md") == 0;
  const std::string english_lead = "\uff08\u82f1\u8a9e\uff1a";  // （英語：
  const std::string english_end = "\uff09";                     // ）
  std::string text;
  bool english = false;
  for (const std::string& line : GuideLines(name)) {
    const size_t start = line.find_first_not_of(' ');
    const std::string content = start == std::string::npos ? "" : line.substr(start);
    if (markdown) {
      text += content + " ";
      continue;
    }
    const bool begins_english = content.rfind(english_lead, 0) == 0;
    text += (english && !begins_english ? " " : "") + content;
    english =
        (english || begins_english) && !(content.size() >= english_end.size() &&
                                         content.compare(content.size() - english_end.size(),
                                                         english_end.size(), english_end) == 0);
  }
  return text;
}

// Whether `text` quotes `japanese` with `english` beside it: the English
// after it, the two parted by a few words that say it is the English one.
bool QuotesBeside(const std::string& text, const std::string& japanese,
                  const std::string& english) {
  for (size_t at = text.find(japanese); at != std::string::npos; at = text.find(japanese, at + 1)) {
    const size_t after = at + japanese.size();
    const size_t found = text.find(english, after);
    if (found == std::string::npos) return false;
    const std::string between = text.substr(after, found - after);
    if (between.size() <= 48 && between.find("\u82f1\u8a9e") != std::string::npos) return true;
  }
  return false;
}

struct Quote {
  std::string japanese;
  std::string english;
};

// Every second line of the report and the note of a completed run, with the
// example values that the Japanese guides give their fields (the folder
// C:\CAD), in both languages: those that a line takes in two forms (the
// name the line above gave the file, the two ends of a replaced work file)
// in each.
std::vector<Quote> ReportQuotes() {
  StringConsole console;
  const Speaker speaker(console, Language::kJapanese);
  const Field also = speaker.Part("also", Line::kAlsoCalled, {{"file", kExchangeName}});
  const Field folder("folder", "C:\\CAD");
  const Field host("file", kHostExchangeName);
  const Field work("file", kWorkName);
  const struct {
    Line line;
    std::vector<Field> fields;
  } examples[] = {
      {Line::kNoExchangeFile, {folder}},
      {Line::kLeftByInterruptedRun, {folder, {"interrupted", kTransitName1}}},
      {Line::kLeftByAnyRun, {folder, {"interrupted", kTransitName1}}},
      {Line::kFolderInUse, {folder}},
      {Line::kNoFolderLock, {folder}},
      {Line::kNotARegularFile, {host}},
      {Line::kReadOnly, {host}},
      {Line::kTakenAway, {host, folder}},
      {Line::kTransitNamesTaken, {folder, host}},
      {Line::kLeadsToOwnFile, {host, {"own", kWorkName}}},
      {Line::kStaleWorkReadOnly, {}},
      {Line::kOverLimitAdvice, {}},
      {Line::kChangedWhileRead, {host}},
      {Line::kChangedAfterRead, {{"claim", kTransitName2}, {"home", kHostExchangeName}}},
      {Line::kWorkFileReplaced, {speaker.Part("consequence", Line::kKeepsItsInput)}},
      {Line::kWorkFileReplaced, {speaker.Part("consequence", Line::kNotDelivered)}},
      {Line::kHomeNameTaken, {{"home", kHostExchangeName}}},
      {Line::kUnderTakenOverName, {}},
      {Line::kInputLeft, {{"home", kHostExchangeName}, {"claim", kTransitName2}}},
      {Line::kInputKept, {{"claim", kTransitName2}}},
      {Line::kDeliveredUnchecked, {{"home", kHostExchangeName}, {"claim", kTransitName2}}},
      {Line::kInterrupted, {speaker.Part("consequence", Line::kKeepsItsInput)}},
      {Line::kLeftInTransit, {{"file", kTransitName1}, folder}},
      {Line::kInUse, {host, also}},
      {Line::kCreateDenied, {folder, work}},
      {Line::kRemoveDenied, {folder, work}},
      {Line::kRenameDenied, {folder, host}},
      {Line::kOpenDenied, {host, also}},
      {Line::kUnmovableLink, {host}},
      {Line::kWorkNameTaken, {folder, {"file", "vxk_temp.$$$"}}},
      {Line::kSetAside, {{"aside", kSetAsideName}}},
      {Line::kNoRangePicked, {{"x1", "0"}, {"y1", "0"}, {"x2", "26"}, {"y2", "18"}}},
  };
  std::vector<Quote> quotes;
  std::set<Line> given;
  for (const auto& example : examples) {
    quotes.push_back({Unended(Compose(example.line, Language::kJapanese, example.fields)),
                      Unended(Compose(example.line, Language::kEnglish, example.fields))});
    given.insert(example.line);
  }
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineKind kind = TextOf(static_cast<Line>(i)).kind;
    const bool listed = kind == LineKind::kReason || kind == LineKind::kNote;
    EXPECT_TRUE(!listed || given.count(static_cast<Line>(i)) == 1)
        << "no example of " << TextOf(static_cast<Line>(i)).name;
  }
  return quotes;
}

// The lines of the option words that the guides show, as the tool says them
// in each language: a word of each kind that gets a line, the letter that
// no option has, and the Windows word line.
std::vector<Quote> OptionQuotes() {
  std::vector<Quote> quotes;
  const std::vector<std::vector<std::string>> runs = {
      {"/q"}, {"/f9"}, {"/f"}, {"/f2/c3"}, {"/f2 /c3"}, {"/f:2"}, {"/h"}, {"f2"}, {"/f", "2"}};
  for (const std::vector<std::string>& words : runs) {
    const std::string exchange = "hn 0 0 26 18\r\n";
    const std::vector<std::string> english =
        Lines(RunInMemory(words, {{kHostExchangeName, exchange}}, Language::kEnglish).err);
    const std::vector<std::string> japanese =
        Lines(RunInMemory(words, {{kHostExchangeName, exchange}}, Language::kJapanese).err);
    EXPECT_EQ(japanese.size(), english.size());
    for (size_t i = 0; i < english.size() && i < japanese.size(); ++i) {
      if (japanese[i] != english[i]) quotes.push_back({japanese[i], english[i]});
    }
  }
  const std::vector<Field> word = {{"word", "/<U+65E5>"}, {"codePage", "1252"}};
  quotes.push_back({Unended(Compose(Line::kWordOutsideCodePage, Language::kJapanese, word)),
                    Unended(Compose(Line::kWordOutsideCodePage, Language::kEnglish, word))});
  return quotes;
}

// The Japanese guides quote each line as the tool prints it in Japanese, its
// English beside it, as a Japanese user may meet either: every second line
// and the note in their lists of messages, and the option words' lines.
TEST(Guides, JapaneseGuidesQuoteEachLineInJapaneseWithItsEnglish) {
  std::vector<Quote> quotes = ReportQuotes();
  const std::vector<Quote> options = OptionQuotes();
  EXPECT_GE(options.size(), 10u) << "the option words' lines";
  quotes.insert(quotes.end(), options.begin(), options.end());
  for (const char* name : {"README.ja.md", "release/README.ja.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = QuotedText(name);
    ASSERT_FALSE(text.empty());
    for (const Quote& quote : quotes) {
      EXPECT_TRUE(QuotesBeside(text, quote.japanese, quote.english))
          << "does not quote\n  " << quote.japanese << "\nwith its English\n  " << quote.english;
    }
  }
}

// A line's English text as the tool prints it, cut where each of its
// caller's fields goes: the constants filled in, the blanks at its end left
// off (a guide's quote ends at the last word).
std::vector<std::string> LiteralPieces(Line line) {
  const char kMark = '\x01';
  std::vector<Field> fields;
  std::string names = TextOf(line).fields;
  for (size_t at = 0; at < names.size();) {
    const size_t end = std::min(names.find(' ', at), names.size());
    if (end > at) fields.emplace_back(names.substr(at, end - at), std::string(1, kMark));
    at = end + 1;
  }
  std::string text = Unended(Compose(line, Language::kEnglish, fields));
  text.erase(text.find_last_not_of(' ') + 1);
  std::vector<std::string> pieces;
  for (size_t at = 0;;) {
    const size_t mark = text.find(kMark, at);
    pieces.push_back(text.substr(at, mark == std::string::npos ? std::string::npos : mark - at));
    if (mark == std::string::npos) return pieces;
    at = mark + 1;
  }
}

bool StopsHere(const std::string& text, size_t at) {
  return text.compare(at, 3, "...") == 0 || text.compare(at, 4, " ...") == 0;
}

// Whether `text` from `at` reads as the pieces from `i` on: each piece as it
// stands, and some words where a field goes between two pieces. A quote that
// stops with "..." agrees as far as it goes.
bool ReadsAs(const std::vector<std::string>& pieces, size_t i, const std::string& text, size_t at) {
  const std::string& piece = pieces[i];
  size_t same = 0;
  while (same < piece.size() && at + same < text.size() && text[at + same] == piece[same]) ++same;
  if (same < piece.size()) return StopsHere(text, at + same);
  at += same;
  if (i + 1 == pieces.size() || StopsHere(text, at)) return true;
  for (size_t end = at + 1; end <= text.size() && end - at <= 80; ++end) {
    if (ReadsAs(pieces, i + 1, text, end)) return true;
  }
  return false;
}

// The English guides quote the lines in their lists of messages as the tool
// says them, word for word as far as each quote goes, with a word of their
// own (FOLDER, NAME) where a field goes: README.md in code spans, README.txt
// on lines of their own. A line the catalogue changes is a quote to change.
TEST(Guides, EnglishGuidesQuoteEachLineAsTheToolSaysIt) {
  std::map<std::string, std::vector<std::vector<std::string>>> by_opening;
  for (size_t i = 0; i < kLineCount; ++i) {
    const Line line = static_cast<Line>(i);
    const LineKind kind = TextOf(line).kind;
    const bool listed = kind == LineKind::kFirst || kind == LineKind::kReason ||
                        kind == LineKind::kNote || kind == LineKind::kWord;
    const std::string opening = OpeningOf(line);
    if (!listed || opening.empty() || opening[0] < 'A' || opening[0] > 'Z') continue;
    by_opening[opening.substr(0, opening.find_last_not_of(' ') + 1)].push_back(LiteralPieces(line));
  }
  ASSERT_GE(by_opening.size(), 20u) << "the openings of the report's lines";
  for (const char* name : {"README.md", "release/README.txt"}) {
    SCOPED_TRACE(name);
    const bool markdown = std::string(name) == "README.md";
    // The guide's text, its lines joined by blanks; where each quote starts.
    std::string text;
    std::vector<size_t> starts;
    for (const std::string& line : GuideLines(name)) {
      const size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      starts.push_back(text.size());
      text += line.substr(start) + " ";
    }
    if (markdown) {
      starts.clear();
      for (size_t tick = text.find('`'); tick != std::string::npos;
           tick = text.find('`', tick + 1)) {
        starts.push_back(tick + 1);
        tick = text.find('`', tick + 1);
        if (tick == std::string::npos) break;
      }
    }
    size_t quotes = 0;
    for (const size_t start : starts) {
      for (const auto& [opening, lines] : by_opening) {
        if (text.compare(start, opening.size(), opening) != 0) continue;
        const size_t end = markdown ? text.find('`', start) : text.size();
        const std::string quote = text.substr(start, end - start);
        if (quote.size() <= opening.size() + 1) continue;  // the opening alone, as in "begins X:"
        ++quotes;
        bool agrees = false;
        for (const auto& pieces : lines) agrees = agrees || ReadsAs(pieces, 0, quote, 0);
        EXPECT_TRUE(agrees) << "quotes otherwise than the tool says it:\n  "
                            << quote.substr(0, 240);
      }
    }
    EXPECT_GE(quotes, markdown ? 40u : 20u) << "the quotes of the lines";
  }
}

// A guide's section after the line `heading`, up to the next heading: in
// Markdown a line that opens with "## ", in a text guide a line underlined
// with "-" or "=".
std::vector<std::string> SectionOf(const std::vector<std::string>& lines,
                                   const std::string& heading) {
  const auto start = std::find(lines.begin(), lines.end(), heading);
  if (start == lines.end()) return {};
  auto end = start + 1;
  for (; end != lines.end(); ++end) {
    const bool underlined = end + 1 != lines.end() && !end[1].empty() &&
                            end[1].find_first_not_of("-=") == std::string::npos;
    if (end->compare(0, 3, "## ") == 0 || underlined) break;
  }
  return {start + 1, end};
}

// A trace line that a guide quotes; `cut` where the guide cut it ("...").
struct TraceQuote {
  std::string text;
  bool cut;
};

// The trace lines that a section quotes: in code spans and on lines of their
// own, each that opens with "#" or "h#".
std::vector<TraceQuote> TraceQuotes(const std::vector<std::string>& section) {
  std::vector<TraceQuote> quotes;
  const auto add = [&quotes](std::string quote) {
    if (quote.rfind("#", 0) != 0 && quote.rfind("h#", 0) != 0) return;
    const bool cut = quote.size() > 3 && quote.compare(quote.size() - 3, 3, "...") == 0;
    if (cut) quote.resize(quote.size() - 3);
    quote.erase(quote.find_last_not_of(' ') + 1);
    quotes.push_back({quote, cut});
  };
  std::string text;
  for (const std::string& line : section) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const std::string content = line.substr(start);
    if (content.find('`') == std::string::npos) add(content);
    text += content + " ";
  }
  for (size_t open = text.find_first_of("`\""); open != std::string::npos;) {
    const size_t close = text.find(text[open], open + 1);
    if (close == std::string::npos) break;
    add(text.substr(open + 1, close - open - 1));
    open = text.find_first_of("`\"", close + 1);
  }
  return quotes;
}

// Each guide reads the test levels' traces in a section of its own, and
// every trace line it quotes is one that the tool prints on the bundled
// sample with /f1 at some level, on standard output or in the result, as far
// as the quote goes.
TEST(Guides, ReadTheTracesAsTheTestLevelsPrintThem) {
  const std::string sample =
      ReadWholeFile(std::string(SHADOWBOX_SOURCE_DIR) + "/samples/vxk_temp.txt");
  ASSERT_FALSE(sample.empty());
  std::vector<std::string> printed;
  for (int level = 1; level <= 6; ++level) {
    const RunResult run =
        RunInMemory({"/f1", "/t" + std::to_string(level)}, {{kHostExchangeName, sample}});
    ASSERT_EQ(run.files.count(kWorkName), 1u) << "/t" << level;
    for (const std::string& text : {run.out, run.files.at(kWorkName)}) {
      for (std::string line : Lines(text)) {
        line.erase(line.find_last_not_of("\r ") + 1);
        printed.push_back(line);
      }
    }
  }
  const struct {
    const char* name;
    const char* heading;
  } guides[] = {
      {"README.md", "## Test levels: reading the traces"},
      {"release/README.txt", "Test levels /t1 to /t6"},
      {"README.ja.md",
       "## \u30c6\u30b9\u30c8\u30ec\u30d9\u30eb `/t1`\u301c`/t6`\uff1a\u30c8\u30ec\u30fc\u30b9"
       "\u306e\u8aad\u307f\u65b9"},
      {"release/README.ja.txt", "\u30c6\u30b9\u30c8\u30ec\u30d9\u30eb /t1\u301c/t6"},
  };
  for (const auto& guide : guides) {
    SCOPED_TRACE(guide.name);
    const std::vector<TraceQuote> quotes =
        TraceQuotes(SectionOf(GuideLines(guide.name), guide.heading));
    EXPECT_GE(quotes.size(), 20u) << "the traces section's quotes, under " << guide.heading;
    for (const TraceQuote& quote : quotes) {
      const bool seen =
          std::any_of(printed.begin(), printed.end(), [&quote](const std::string& line) {
            return quote.cut ? line.compare(0, quote.text.size(), quote.text) == 0
                             : line == quote.text;
          });
      EXPECT_TRUE(seen) << "no level prints\n  " << quote.text;
    }
  }
}

// The zip's text files read in Notepad's default window: no line is wider
// than 80 columns, a CJK character counting as two.
TEST(Guides, TheZipsTextFilesFitEightyColumns) {
  for (const char* name :
       {"release/README.txt", "release/README.ja.txt", "release/CHANGELOG.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = GuideLines(name);
    ASSERT_FALSE(lines.empty()) << "cannot read " << name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(ConsoleColumns(lines[i]), 80u) << "line " << i + 1 << ": " << lines[i];
    }
  }
}

// The names of the files the zip holds, from a guide's list of them: the
// indented lines from `heading` on whose first word names a file.
std::vector<std::string> ZipEntries(const std::vector<std::string>& lines,
                                    const std::string& heading) {
  std::vector<std::string> names;
  const std::regex entry(R"(^  ([A-Za-z][\w\\.-]*\.(?:exe|html|txt))  +\S.*$)");
  bool in_list = false;
  for (const std::string& line : lines) {
    std::smatch m;
    if (line == heading) {
      in_list = true;
    } else if (in_list && std::regex_match(line, m, entry)) {
      names.push_back(m[1].str());
    } else if (in_list && !names.empty() && line.empty()) {
      break;
    }
  }
  return names;
}

// The zip's changelog is plain text, as Notepad shows it: no Markdown marks,
// and its list of what the release holds names every file that the zip's
// guides list, in both languages.
TEST(Guides, TheZipsChangelogIsPlainTextAndNamesWhatTheZipHolds) {
  const std::vector<std::string> changelog = GuideLines("release/CHANGELOG.txt");
  ASSERT_FALSE(changelog.empty());
  std::string text;
  for (const std::string& line : changelog) {
    EXPECT_EQ(line.find('`'), std::string::npos) << line;
    EXPECT_NE(line.compare(0, 2, "##"), 0) << line;
    text += line + "\n";
  }
  const std::vector<std::string> english =
      ZipEntries(GuideLines("release/README.txt"), "What is in this zip");
  const std::vector<std::string> japanese =
      ZipEntries(GuideLines("release/README.ja.txt"), "zip \u306e\u4e2d\u8eab");
  EXPECT_GE(english.size(), 8u) << "the files listed in README.txt";
  EXPECT_EQ(japanese, english) << "README.ja.txt lists other files than README.txt";
  for (const std::string& name : english) {
    EXPECT_NE(text.find(name), std::string::npos) << "CHANGELOG.txt does not name " << name;
  }
}

// The zip's guides give, as a line of its own, the Windows command that
// prints the zip's SHA-256 for comparison with SHA256SUMS: the zip under the
// name of this version.
TEST(Guides, TheZipsGuidesGiveTheCommandThatChecksTheZip) {
  const std::string version = RunInMemory({"--version"}, {}).out;
  ASSERT_EQ(version.rfind("shadowbox ", 0), 0u) << version;
  const std::string command = "certutil -hashfile shadowbox-" +
                              version.substr(10, version.find('\n') - 10) +
                              "-windows-x64.zip SHA256";
  for (const char* name : {"release/README.txt", "release/README.ja.txt"}) {
    const std::vector<std::string> lines = GuideLines(name);
    const bool given = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      const size_t start = line.find_first_not_of(' ');
      return start != std::string::npos && line.substr(start) == command;
    });
    EXPECT_TRUE(given) << name << " lacks the line: " << command;
  }
}

// What a guide in Markdown shows and gives to run: the targets of its
// pictures, and its indented command lines.
struct Showing {
  std::set<std::string> pictures;
  std::set<std::string> commands;
};

Showing ShowingOf(const char* name) {
  Showing showing;
  const std::regex picture(R"re(!\[[^\]]*\]\(([^)]+)\))re");
  for (const std::string& line : GuideLines(name)) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), picture);
         it != std::sregex_iterator(); ++it) {
      showing.pictures.insert((*it)[1].str());
    }
    const size_t start = line.find_first_not_of(' ');
    if (start >= 4 && start != std::string::npos) showing.commands.insert(line.substr(start));
  }
  return showing;
}

// README.ja.md is the whole guide in Japanese: it shows every picture of
// README.md (the gallery and the explorer) and gives every command of it.
TEST(Guides, TheJapaneseReadmeShowsAndRunsWhatTheReadmeDoes) {
  const Showing english = ShowingOf("README.md");
  const Showing japanese = ShowingOf("README.ja.md");
  EXPECT_GE(english.pictures.size(), 25u) << "the README's pictures";
  EXPECT_EQ(japanese.pictures, english.pictures);
  ASSERT_FALSE(english.commands.empty());
  for (const std::string& command : english.commands) {
    EXPECT_EQ(japanese.commands.count(command), 1u) << "README.ja.md lacks " << command;
  }
}

// The README's first screen holds both commands a newcomer starts with: the
// run on the sample and the one that builds and runs every test; the CI
// entry runs that same test command, as its comment promises.
TEST(Guides, TheReadmesFirstScreenHoldsTheSampleAndTheTestCommand) {
  constexpr size_t kFirstScreen = 40;  // lines
  constexpr const char* kTestCommand = "bash tests/run-all.sh";
  const std::vector<std::string> readme = GuideLines("README.md");
  ASSERT_GT(readme.size(), kFirstScreen);
  // The indented code lines of the first screen, their indent dropped.
  std::vector<std::string> commands;
  for (size_t i = 0; i < kFirstScreen; ++i) {
    if (readme[i].compare(0, 4, "    ") == 0) commands.push_back(readme[i].substr(4));
  }
  auto has = [&](const std::string& prefix) {
    for (const std::string& c : commands) {
      if (c.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("bash preview/run-sample.sh")) << "no sample command in the first screen";
  EXPECT_TRUE(has(kTestCommand)) << "no test command in the first screen";

  const std::vector<std::string> ci = GuideLines(".ci/run");
  ASSERT_FALSE(ci.empty());
  bool promises = false;
  bool runs = false;
  for (const std::string& line : ci) {
    promises = promises || line.find("the README's test") != std::string::npos;
    runs = runs || line == kTestCommand;
  }
  EXPECT_TRUE(promises) << ".ci/run no longer says what it runs";
  EXPECT_TRUE(runs) << ".ci/run does not run " << kTestCommand;
}

}  // namespace
}  // namespace sb
