// The explorer's glue without the browser: the page's controls as the option
// table gives them, the words a choice comes to, the box's exchange file, and
// the run and picture that the page shows.
#include "web/explorer_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "disk/file_names.h"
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

// The name of the page's message that `line` opens with, or "" for none.
std::string MessageNamed(const std::string& line) {
  for (const ToolMessage& message : PageMessages()) {
    if (line.rfind(message.opening + ":", 0) == 0) return message.name;
  }
  return "";
}

// The names of the page's messages on the lines of `err`, one per line.
std::vector<std::string> MessagesOf(const std::string& err) {
  std::vector<std::string> names;
  for (size_t start = 0; start < err.size();) {
    const size_t end = std::min(err.find('\n', start), err.size());
    const std::string line = err.substr(start, end - start);
    const std::string name = MessageNamed(line);
    names.push_back(name.empty() ? "not one of them: " + line : name);
    start = end + 1;
  }
  return names;
}

TEST(ExplorerCore, EveryLineARunOfThePageCanPrintIsOneOfTheMessagesItGlosses) {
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
      EXPECT_EQ(MessagesOf(Explore(choice, c.exchange).run.err), c.names)
          << c.what << " with " << HostCommand(WordsOf(choice));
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

}  // namespace
}  // namespace sb::web
