// The users' guides beside README.md (the zip's English and Japanese guides
// and the Japanese README) each have a table of the option words. The tool's
// option table decides the letters, their order, the ranges and the
// defaults; the English guide also keeps the table's words for each setting.
// All four guides, README.md among them, give the line limit and the line
// length that the tool counts by. The README starts with the commands to try
// the tool and to test it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "disk/text_file.h"
#include "driver/lines.h"
#include "driver/memory_run.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "exchange/constants.h"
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

// The columns that `line` (UTF-8) takes in a console: two for a wide
// character of the CJK blocks, one for any other.
size_t DisplayColumns(const std::string& line) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x3f >> (length - 1));
    for (size_t k = 1; k < length && i + k < line.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3f);
    }
    const bool wide = (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
                      (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
                      (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
                      (code >= 0xffe0 && code <= 0xffe6);
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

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
  for (const char* name : {"README.md", "release/README.txt"}) {
    SCOPED_TRACE(name);
    // The guide's text with its line breaks as blanks, as a quote may wrap.
    std::string text;
    for (const std::string& line : GuideLines(name)) {
      const size_t start = line.find_first_not_of(' ');
      text += (start == std::string::npos ? "" : line.substr(start)) + " ";
    }
    for (const std::string& lead : leads) {
      const std::string quoted = lead.substr(0, lead.find_last_not_of(' ') + 1);
      ASSERT_FALSE(quoted.empty());
      EXPECT_NE(text.find(quoted), std::string::npos) << "no line begins " << quoted;
    }
  }
}

// The Japanese labels of the explorer page, from web/page.js: the name of
// each option letter's control ("options_c") and the frame styles' names.
struct PageLabels {
  std::map<char, std::string> options;
  std::vector<std::string> styles;
};

PageLabels JapanesePageLabels() {
  const std::string page = ReadWholeFile(std::string(SHADOWBOX_SOURCE_DIR) + "/web/page.js");
  PageLabels labels;
  const size_t ja = page.find("\n    ja: {");
  if (ja == std::string::npos) return labels;
  const std::string text = page.substr(ja);
  const std::regex option(R"re(options_([a-z]): "([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    labels.options[(*it)[1].str()[0]] = (*it)[2].str();
  }
  std::smatch styles;
  if (std::regex_search(text, styles, std::regex(R"re(styles: \[([^\]]*)\])re"))) {
    const std::string list = styles[1].str();
    const std::regex name(R"re("([^"]*)")re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), name);
         it != std::sregex_iterator(); ++it) {
      labels.styles.push_back((*it)[1].str());
    }
  }
  return labels;
}

// `text` without the blanks that a wrapped line puts after "、".
std::string Unwrapped(std::string text) {
  const std::string comma = "\u3001";
  for (size_t at = text.find(comma + " "); at != std::string::npos; at = text.find(comma + " ")) {
    text.erase(at + comma.size(), 1);
  }
  return text;
}

// One term for each setting: the Japanese guides name a setting as the
// page's control does, the term standing alone before its note, and list the
// frame styles under the page's names.
TEST(Guides, JapaneseGuidesNameEachSettingAsThePageDoes) {
  const PageLabels page = JapanesePageLabels();
  ASSERT_EQ(page.styles.size(), std::size(kFrameStyleNames)) << "the page's frame style names";
  const std::string period = "\u3002";
  for (const Guide& guide : kGuides) {
    if (guide.table_words) continue;  // an English guide
    SCOPED_TRACE(guide.name);
    const std::vector<GuideRow> rows = OptionRows(guide, GuideLines(guide.name));
    ASSERT_EQ(rows.size(), std::size(kOptionTable));
    for (const GuideRow& row : rows) {
      if (OptionRowOf(row.letter)->label == nullptr) continue;  // no control on the page
      SCOPED_TRACE(std::string("/") + row.letter);
      ASSERT_EQ(page.options.count(row.letter), 1u) << "the page has no label for it";
      const std::string& label = page.options.at(row.letter);
      // The term ends at its note's period, or at the blank before the
      // style names that a wrapped row continues with.
      const std::string term =
          row.setting.substr(0, std::min(row.setting.find(period), row.setting.find(' ')));
      EXPECT_EQ(term, label);
      if (row.letter != 'f') continue;
      std::string names;
      for (size_t v = 0; v < page.styles.size(); ++v) {
        names += (v == 0 ? "" : "\u3001") + std::to_string(v) + " " + page.styles[v];
      }
      EXPECT_NE(Unwrapped(row.setting).find(names), std::string::npos) << names;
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
      EXPECT_LE(DisplayColumns(lines[i]), 80u) << "line " << i + 1 << ": " << lines[i];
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
