// The usage: one entry per row of the option table, wrapped to the
// console's width, in English and in Japanese.
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/lines.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "format/columns.h"

namespace sb {
namespace {

constexpr size_t kWidth = 79;

std::vector<std::string> UsageLines(Language language) {
  StringConsole console;
  PrintHelp(console, HelpRequest::kUsage, language);
  std::vector<std::string> lines;
  std::istringstream text(console.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// Where the text of an entry's first line starts: after "  /cN  ".
size_t TextColumn(const std::string& entry) { return entry.find("N  ") + 3; }

// How a language breaks its lines: English at a blank, which the break takes
// away, so that the first word of a continuation did not fit after a blank
// on the line above; Japanese after "、" or "。", so that the line above
// ends with one, and the continuation's text up to its first one did not fit.
struct Breaking {
  Language language;
  const char* joint;  // what a continuation is joined to its line above with
};

std::string FirstPiece(const std::string& text, Language language) {
  if (language == Language::kEnglish) return " " + text.substr(0, text.find(' '));
  const std::string comma = "\u3001";
  const std::string period = "\u3002";
  const size_t end = std::min(text.find(comma), text.find(period));
  return end == std::string::npos ? text : text.substr(0, end + 3);
}

// Each row's entry in the usage is its meaning and details, broken where
// its language lets a line end into lines of at most 79 columns, each
// continuation indented under the first line's text and holding what did
// not fit on the line above it.
TEST(Usage, EntriesWrapUnderTheirTextWithinTheWidth) {
  for (const Breaking breaking :
       {Breaking{Language::kEnglish, " "}, Breaking{Language::kJapanese, ""}}) {
    const Language language = breaking.language;
    SCOPED_TRACE(language == Language::kEnglish ? "English" : "Japanese");
    const std::vector<std::string> lines = UsageLines(language);
    for (const std::string& line : lines) {
      EXPECT_LE(ConsoleColumns(line), kWidth) << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "a space at the end: " << line;
    }
    size_t continuations = 0;
    for (const OptionRow& row : kOptionTable) {
      const std::string head = std::string("  /") + row.letter + "N  ";
      SCOPED_TRACE(head);
      size_t at = 0;
      while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
      ASSERT_LT(at, lines.size()) << "no entry";
      std::string joined = lines[at];
      const std::string indent(TextColumn(lines[at]), ' ');
      // A continuation is any following line that starts with a space but
      // begins no entry or help word of its own.
      for (size_t next = at + 1;
           next < lines.size() && lines[next].rfind(' ', 0) == 0 &&
           lines[next].rfind("  /", 0) != 0 && lines[next].rfind("  -", 0) != 0;
           ++next, ++continuations) {
        const std::string& line = lines[next];
        EXPECT_EQ(line.rfind(indent, 0), 0u) << "indented otherwise: " << line;
        EXPECT_NE(line[indent.size()], ' ') << "indented too far: " << line;
        const std::string text = line.substr(line.find_first_not_of(' '));
        const std::string piece = FirstPiece(text, language);
        EXPECT_GT(ConsoleColumns(lines[next - 1]) + ConsoleColumns(piece), kWidth)
            << "\"" << piece << "\" fits on the line above: " << lines[next - 1];
        if (language == Language::kJapanese) {
          const std::string above = lines[next - 1];
          const std::string end = above.substr(above.size() - 3);
          EXPECT_TRUE(end == "\u3001" || end == "\u3002") << "broken elsewhere: " << above;
        }
        joined += breaking.joint + text;
      }
      const OptionText& words = OptionTextOf(row, language);
      const std::string opening = Compose(Line::kUsageEntry, language,
                                          {{"letter", std::string(1, row.letter)},
                                           {"meaning", words.meaning},
                                           {"low", std::to_string(row.low)}});
      EXPECT_EQ(joined.rfind(opening.substr(0, opening.find("{high}")), 0), 0u) << joined;
      const std::string details = OptionDetails(row, language);
      EXPECT_EQ(joined.substr(joined.size() - std::min(joined.size(), details.size())), details)
          << joined;
    }
    EXPECT_GT(continuations, 0u) << "no entry wraps, so the layout of continuations went untested";
  }
}

// The usage in Japanese says what the English one says, line for line
// where no entry wraps otherwise: the same option letters, ranges and
// defaults, and the same help words.
TEST(Usage, TheJapaneseUsageHasTheEnglishOnesWordsAndNumbers) {
  const std::vector<std::string> english = UsageLines(Language::kEnglish);
  const std::vector<std::string> japanese = UsageLines(Language::kJapanese);
  ASSERT_FALSE(japanese.empty());
  EXPECT_NE(japanese, english);
  const auto ascii_words = [](const std::vector<std::string>& lines) {
    std::vector<std::string> words;
    for (const std::string& line : lines) {
      for (const std::string& word : {std::string("--help"), std::string("/version"),
                                      std::string("usage: "), std::string("VXK_TEMP.$$$")}) {
        if (line.find(word) != std::string::npos) words.push_back(word);
      }
    }
    return words;
  };
  std::vector<std::string> expected = ascii_words(english);
  expected.erase(std::remove(expected.begin(), expected.end(), "usage: "), expected.end());
  EXPECT_EQ(ascii_words(japanese), expected);
  for (const OptionRow& row : kOptionTable) {
    const std::string entry = std::string("  /") + row.letter + "N  " + row.japanese.meaning +
                              "\uff08" + std::to_string(row.low) + "\uff5e" +
                              std::to_string(row.high) + "\u3001\u65e2\u5b9a\u5024 " +
                              std::to_string(row.fallback) + "\uff09";
    const bool found = std::any_of(japanese.begin(), japanese.end(), [&](const std::string& line) {
      return line.rfind(entry, 0) == 0;
    });
    EXPECT_TRUE(found) << entry;
  }
}

// Where the console cannot show Japanese, the usage comes in English.
TEST(Usage, ComesInEnglishWhereTheConsoleCannotShowJapanese) {
  class English : public StringConsole {
   public:
    bool SayOut(const std::string&) override { return false; }
  };
  English console;
  PrintHelp(console, HelpRequest::kUsage, Language::kJapanese);
  StringConsole english;
  PrintHelp(english, HelpRequest::kUsage, Language::kEnglish);
  EXPECT_EQ(console.out, english.out);
  EXPECT_EQ(english.out.rfind("shadowbox ", 0), 0u);
}

}  // namespace
}  // namespace sb
