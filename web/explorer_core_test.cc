// The explorer's glue without the browser: the page's controls as the option
// table gives them, the words a choice comes to, the box's exchange file, and
// the run and picture that the page shows.
#include "web/explorer_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "disk/file_names.h"
#include "driver/line_reading.h"
#include "driver/lines.h"
#include "driver/memory_run.h"
#include "driver/run.h"
#include "preview/records.h"

namespace sb::web {
namespace {

// The defaults of the page's controls, in the page's order.
Choice Defaults() {
  Choice choice;
  for (const OptionRow* row : PageOptions()) choice.push_back(row->fallback);
  return choice;
}

TEST(ExplorerCore, EachControlIsARangedRowOfTheOptionTableWithALabel) {
  const std::vector<const OptionRow*> rows = PageOptions();
  ASSERT_EQ(rows.size(), std::string(kPageLetters).size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_NE(rows[i], nullptr) << kPageLetters[i];
    EXPECT_EQ(rows[i]->letter, kPageLetters[i]);
    EXPECT_EQ(rows[i]->rule, OptionRule::kRanged) << kPageLetters[i];
    EXPECT_NE(rows[i]->label, nullptr) << kPageLetters[i];
  }
  // The defaults of a run without words, which the page starts from.
  EXPECT_EQ(Defaults(), (Choice{0, 3, 3, 3, 2, 3, 1}));
}

TEST(ExplorerCore, AChoiceComesToTheWordsOfTheSettingsThatDifferFromTheDefaults) {
  const struct {
    Choice choice;
    std::vector<std::string> words;
  } cases[] = {
      {Defaults(), {}},
      {{5, 2, 4, 3, 2, 3, 1}, {"/f5", "/c2", "/b4"}},
      {{6, 5, 6, 5, 5, 10, 10}, {"/f6", "/c5", "/b6", "/d5", "/o5", "/g10", "/h10"}},
      {{0, 0, 1, 1, 0, 0, 0}, {"/c0", "/b1", "/d1", "/o0", "/g0", "/h0"}},
      // Values out of their range give no word; so do missing ones.
      {{7, -1, 0, 6, 6, 11, -5}, {}},
      {{2}, {"/f2"}},
      {{}, {}},
      {{0, 3, 3, 3, 2, 3, 1, 9, 9}, {}},  // numbers beyond the controls are ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordsOf(c.choice), c.words) << HostCommand(WordsOf(c.choice));
  }
  EXPECT_EQ(HostCommand({}), "shadowbox.exe");
  EXPECT_EQ(HostCommand({"/f5", "/c2"}), "shadowbox.exe /f5 /c2");
}

TEST(ExplorerCore, TheBoxIsPickedFromTheOriginWithItsSidesBroughtIntoRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double width, height;
    const char* sides;  // as the "hn" record and the second picked point give them
  } cases[] = {
      {40, 26, "40 26"},   {250, 120.5, "250 120.5"},     {0.25, 1000, "1 1000"},
      {0, 5000, "1 1000"}, {-3, 1e300, "1 1000"},         {nan, 7, "1 7"},
      {inf, -inf, "1 1"},  {12.000001, 7, "12.000001 7"},
  };
  for (const auto& c : cases) {
    const std::string sides = c.sides;
    EXPECT_EQ(BoxExchange(c.width, c.height),
              "lc5\r\nlt1\r\nhn 0 0 " + sides + "\r\nhp1 0 0\r\nhp2 " + sides + "\r\n")
        << c.width << " by " << c.height;
  }
}

TEST(ExplorerCore, ARunIsTheToolsRunInMemoryWithItsPictureAndMessageRecords) {
  const struct {
    const char* name;
    Choice choice;
    std::string exchange;
    int status;
    bool drawn;
    const char* notes_start;  // the first message record, or ""
  } cases[] = {
      {"a box", {5, 2, 4, 3, 2, 3, 1}, BoxExchange(40, 26), 0, true, ""},
      {"an enlarged box", Defaults(), BoxExchange(12, 7), 0, true, "h#"},
      {"a file without a range", {1, 3, 3, 3, 2, 3, 1}, "no record\n", 0, true, "h#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Explored explored = Explore(c.choice, c.exchange);
    const std::vector<std::string> words = WordsOf(c.choice);
    const RunResult run = RunInMemory(words, {{kHostExchangeName, c.exchange}});
    EXPECT_EQ(explored.command, HostCommand(words));
    EXPECT_EQ(explored.input, c.exchange);
    EXPECT_EQ(explored.run.status, run.status);
    EXPECT_EQ(explored.run.err, run.err);
    // The result under the host's own spelling, as the tool left it.
    EXPECT_EQ(explored.result_name, kHostExchangeName);
    ASSERT_EQ(run.files.count(kHostExchangeName), 1u);
    EXPECT_EQ(explored.result, run.files.at(kHostExchangeName));
    EXPECT_EQ(explored.svg.rfind("<svg", 0) == 0 || explored.svg.rfind("<?xml", 0) == 0, c.drawn)
        << explored.svg.substr(0, 40);
    EXPECT_EQ(explored.notes.rfind(c.notes_start, 0), 0u) << explored.notes;
    if (*c.notes_start == '\0') {
      EXPECT_EQ(explored.notes, "");
    }
  }
}

TEST(ExplorerCore, AFileTheToolRefusesGivesItsStatusAndNoPicture) {
  std::string too_long;
  for (int i = 0; i < 50001; ++i) too_long += "lc1\r\n";
  const Explored explored = Explore(Defaults(), too_long);
  EXPECT_EQ(explored.run.status, 1);
  EXPECT_EQ(explored.run.err.rfind("Refused file: VXK_TEMP.TXT has more than 50000 lines \n", 0),
            0u);
  EXPECT_EQ(explored.result, too_long) << "the input, as the failed run left it";
  EXPECT_EQ(explored.svg, "");
  EXPECT_EQ(explored.notes, "");
}

// The lines of `text`, each without its line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Every line that a run of the page can print is one of the tool's, and the
// page has its meaning in Japanese: the very line that the tool prints for a
// Japanese user, or, for a fixed text, which the tool prints in English for
// every user, what it means.
TEST(ExplorerCore, EveryLineARunOfThePageCanPrintHasItsMeaningInJapanese) {
  std::string too_long;
  for (int i = 0; i < 50001; ++i) too_long += "# a comment\r\n";
  const struct {
    const char* what;
    std::string exchange;
    std::vector<std::string> names;
  } cases[] = {
      {"a box of the page", BoxExchange(40, 26), {}},
      {"an empty file", "", {"noRange"}},
      {"a binary file", std::string("\0\x01\xff\x80hn\r\n\x7f", 10), {"noRange"}},
      {"an \"hn\" record whose fields do not read", "hn x y\r\n", {"noRange"}},
      {"a file of too many lines", too_long, {"overLimit", "overLimitAdvice"}},
  };
  for (const auto& c : cases) {
    for (const Choice& choice : {Defaults(), Choice{6, 5, 6, 5, 5, 10, 10}}) {
      SCOPED_TRACE(std::string(c.what) + " with " + HostCommand(WordsOf(choice)));
      const Explored explored = Explore(choice, c.exchange);
      std::vector<std::string> names;
      for (const ReadLine& read : ReadSaidLines(explored.run.err)) {
        names.push_back(read.line ? TextOf(*read.line).name
                                  : "not a line of the tool: " + read.text);
      }
      EXPECT_EQ(names, c.names);
      const std::vector<std::string> lines = LinesOf(explored.run.err);
      const std::vector<std::string> japanese = LinesOf(
          RunInMemory(WordsOf(choice), {{kHostExchangeName, c.exchange}}, Language::kJapanese).err);
      ASSERT_EQ(explored.glosses.size(), lines.size());
      ASSERT_EQ(japanese.size(), lines.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_NE(explored.glosses[i], "");
        EXPECT_NE(explored.glosses[i], lines[i]);
        if (japanese[i] != lines[i]) {
          EXPECT_EQ(explored.glosses[i], japanese[i]);
        }
      }
    }
  }
}

std::vector<double> CornersOf(const PickedRange& range) {
  return {range.x1, range.y1, range.x2, range.y2};
}

TEST(ExplorerCore, ThePickedRangeIsTheOneTheToolsScanReads) {
  const struct {
    const char* what;
    std::string exchange;
    PickedRange range;
  } cases[] = {
      {"a box of the page", BoxExchange(40, 26), {0, 0, 40, 26, true}},
      {"corners in the host's order",
       "lc5\r\nhn 30 40 10 28\r\nhp1 30 40\r\n",
       {30, 40, 10, 28, true}},
      {"a range after a line longer than one read",
       std::string(300, '#') + "\nhn 1 2 3 4\n",
       {1, 2, 3, 4, true}},
      {"the last of two ranges", "hn 1 2 3 4\nhn 5 6 7 8\n", {5, 6, 7, 8, true}},
      {"a range of no size at the origin", "hn 0 0 0 0\r\n", {0, 0, 0, 0, true}},
      {"a range the host wrote in part", "hn 5 6\r\n", {5, 6, 0, 0, true}},
      {"no range at all", "# nothing picked\n", {0, 0, 0, 0, false}},
      {"an empty file", "", {0, 0, 0, 0, false}},
      {"a binary file", std::string("\0\x01\xff\x80hn\r\n\x7f", 10), {0, 0, 0, 0, false}},
      {"an \"hn\" record whose fields do not read", "hn x y\r\n", {0, 0, 0, 0, false}},
  };
  for (const auto& c : cases) {
    const PickedRange range = PickedRangeOf(c.exchange);
    EXPECT_EQ(CornersOf(range), CornersOf(c.range)) << c.what;
    EXPECT_EQ(range.picked, c.range.picked) << c.what;
  }
  // A run hands the range of its input to the page.
  const Explored small = Explore(Defaults(), BoxExchange(12, 7));
  EXPECT_EQ(CornersOf(small.picked), (std::vector<double>{0, 0, 12, 7}));
  EXPECT_TRUE(small.picked.picked);
  EXPECT_FALSE(Explore(Defaults(), "").picked.picked);
}

std::vector<double> CornersOf(const DrawnBox& box) { return {box.x1, box.y1, box.x2, box.y2}; }

// The segments that the result's records draw, each as x1 y1 x2 y2.
std::vector<std::vector<double>> SegmentsOf(const std::string& result) {
  std::istringstream in(result);
  std::vector<std::vector<double>> segments;
  for (const preview::Shape& shape : preview::ReadDrawing(in).shapes) {
    if (const auto* s = std::get_if<preview::Segment>(&shape)) {
      segments.push_back({s->from.x, s->from.y, s->to.x, s->to.y});
    }
  }
  return segments;
}

// The box handed to the page is the one the run drew: the range picked, its
// corners in order, enlarged where it is smaller than the smallest box; the
// single frame of /f1 runs along its four edges. With more than two picked
// points the tool sets up no box, and a failed run draws none.
TEST(ExplorerCore, TheBoxIsTheOneTheRunDrewEnlargedWhereTheToolEnlargedIt) {
  const Choice single = {1, 3, 3, 3, 2, 3, 1};
  const struct {
    const char* what;
    std::string exchange;
    std::vector<double> corners;  // empty: no box
  } cases[] = {
      {"a box of the page", BoxExchange(40, 26), {0, 0, 40, 26}},
      {"a box under the smallest size", BoxExchange(12, 7), {0, 0, 26, 18}},
      {"the sample's range, corners in the host's order",
       "lc5\r\nhn 30 40 10 28\r\n",
       {10, 28, 36, 46}},
      {"a range too narrow but high enough", "hn 30 68 10 40\r\n", {10, 40, 36, 68}},
      {"no range picked: at the origin", "", {0, 0, 26, 18}},
      {"three picked points", "hn 0 0 40 26\r\nhp1 0 0\r\nhp2 40 26\r\nhp3 5 5\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Explored explored = Explore(single, c.exchange);
    ASSERT_EQ(explored.run.status, 0);
    EXPECT_EQ(explored.box.drawn, !c.corners.empty());
    if (c.corners.empty()) continue;
    EXPECT_EQ(CornersOf(explored.box), c.corners);
    const double x1 = c.corners[0], y1 = c.corners[1], x2 = c.corners[2], y2 = c.corners[3];
    const std::vector<std::vector<double>> segments = SegmentsOf(explored.result);
    for (const std::vector<double>& edge : std::vector<std::vector<double>>{
             {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}}) {
      EXPECT_NE(std::find(segments.begin(), segments.end(), edge), segments.end())
          << "no frame line " << edge[0] << " " << edge[1] << " " << edge[2] << " " << edge[3];
    }
    // With no frame the same box, though no record runs along it.
    EXPECT_EQ(CornersOf(Explore(Defaults(), c.exchange).box), c.corners);
  }
  std::string too_long;
  for (int i = 0; i < 50001; ++i) too_long += "lc1\r\n";
  EXPECT_FALSE(Explore(Defaults(), too_long).box.drawn) << "a refused file";
}

TEST(ExplorerCore, AFileIsViewedAsItStandsWithoutARunOfTheTool) {
  // The host's input: no drawing record, only the range it picks.
  const Viewed input = View(BoxExchange(40, 26));
  EXPECT_EQ(input.shapes, 0u);
  EXPECT_EQ(CornersOf(input.picked), (std::vector<double>{0, 0, 40, 26}));
  EXPECT_TRUE(input.picked.picked);
  EXPECT_EQ(input.svg.rfind("<?xml", 0), 0u) << input.svg.substr(0, 40);

  // A result: its own records, drawn as a run of the tool drew them, and no
  // range picked in it.
  const Explored run = Explore({5, 2, 4, 3, 2, 3, 1}, BoxExchange(40, 26));
  ASSERT_EQ(run.run.status, 0);
  const Viewed result = View(run.result);
  EXPECT_EQ(result.svg, run.svg);
  EXPECT_GT(result.shapes, 10u);
  EXPECT_EQ(result.malformed, 0);
  EXPECT_FALSE(result.picked.picked);
  EXPECT_EQ(result.notes, "");
  // The message record of an enlarged box, as the result holds it.
  EXPECT_EQ(View(Explore(Defaults(), BoxExchange(12, 7)).result).notes, EnlargedBoxNote() + "\n");

  // A record that does not read is skipped and counted, as the preview does.
  const Viewed malformed = View("lc1\r\n 0 0 10 10\r\nsl 3 1 1\r\n 0 0 x 1\r\n");
  EXPECT_EQ(malformed.shapes, 1u);
  EXPECT_EQ(malformed.malformed, 2);
  EXPECT_EQ(malformed.first_malformed_line, 3);
}

TEST(ExplorerCore, TheEnlargedBoxNoteIsTheMessageRecordOfASmallBox) {
  const std::string note = EnlargedBoxNote();
  EXPECT_EQ(note.rfind("h# ", 0), 0u) << note;
  EXPECT_EQ(note.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(Explore(Defaults(), BoxExchange(12, 7)).notes, note + "\n");
  EXPECT_EQ(Explore(Defaults(), BoxExchange(40, 26)).notes, "");
}

// The page shows each line of the tool's with the gloss the run gives it:
// its script holds no copy of a line of the catalogue, in either language,
// that could drift from it. Each piece of a line's text between its fields
// is looked for, where it is long enough to be the line's and no word of the
// page's own.
TEST(ExplorerCore, ThePagesScriptCopiesNoLineOfTheTools) {
  std::ifstream in(SHADOWBOX_PAGE_SCRIPT);
  const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(script.size(), 1000u) << SHADOWBOX_PAGE_SCRIPT;
  const auto characters = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; });
  };
  int pieces = 0;
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& line = TextOf(static_cast<Line>(i));
    for (const std::string text : {line.english, line.japanese}) {
      for (size_t at = 0; at < text.size();) {
        const size_t field = std::min(text.find('{', at), text.size());
        std::string piece = text.substr(at, field - at);
        piece.erase(std::remove(piece.begin(), piece.end(), '\n'), piece.end());
        // The marks that stand next to a field belong to the field's place.
        piece.erase(piece.find_last_not_of(" (),.;:") + 1);
        piece.erase(0, std::min(piece.find_first_not_of(" (),.;:"), piece.size()));
        if (characters(piece) >= 16) {
          ++pieces;
          EXPECT_EQ(script.find(piece), std::string::npos)
              << "web/page.js copies the " << line.name << " line's \"" << piece << "\"";
        }
        const size_t close = text.find('}', field);
        at = close == std::string::npos ? text.size() : close + 1;
      }
    }
  }
  EXPECT_GE(pieces, 100) << "the pieces of the catalogue's lines";
}

}  // namespace
}  // namespace sb::web
