// The users' guides beside README.md (the zip's English and Japanese guides
// and the Japanese README) each have a table of the option words. The tool's
// option table decides the letters, their order, the ranges and the
// defaults; the English guide also keeps the table's words for each setting.
// All four guides, README.md among them, give the line limit and the line
// length that the tool counts by. The README starts with the commands to try
// the tool and to test it.

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "disk/text_file.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "exchange/constants.h"
#include "tests/line_ends.h"
#include "tests/scratch_dir.h"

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
        const std::string words = tool.meaning + OptionDetails(tool);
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
  const std::string limit = std::to_string(jd_limit);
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
