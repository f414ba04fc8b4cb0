// Pictures of real runs of the tool: the shapes each frame style and shadow
// kind draw, their colours in record order, and where the shadow falls.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/svg_reading.h"
#include "tests/support/test_level.h"

namespace sb::preview {
namespace {

// The box (10, 20) to (110, 70), as in the bundled sample.
const char kExchange[] =
    "# drawn by the host\n"
    "lc5\n"
    "lt1\n"
    "hn 10 20 110 70\n"
    "hp1 10 20\n"
    "hp2 110 70\n";

// The picture of a run's result: the exchange file after a normal run, the
// work file at a test level.
std::string PictureOfRun(const std::vector<std::string>& words) {
  RunResult run = e2e::RunOn(kExchange, words);
  EXPECT_EQ(run.status, 0);
  const std::string result_name = KeepsInput(words) ? "VXK_TEMP.$$$" : e2e::StoredExchangeName();
  return PreviewOf(run.files[result_name]);
}

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += w + " ";
  return text;
}

TEST(PreviewOfRuns, ShapesOfEachKindPerStyleAndShadow) {
  struct Case {
    std::vector<std::string> words;
    std::map<std::string, int> counts;
  };
  const Case cases[] = {
      // square shadow: 13 steps of two bands
      {{"/f0"}, {{"polygon", 26}}},
      {{"/f1"}, {{"polygon", 26}, {"line", 4}}},
      {{"/f3"}, {{"polygon", 26}, {"line", 8}}},
      {{"/f4"}, {{"polygon", 26}, {"line", 12}}},
      {{"/f6"}, {{"polygon", 26}, {"line", 12}}},
      // round shadow: 13 steps of two bands and three sectors
      {{"/f2"}, {{"polygon", 26}, {"sector", 39}, {"line", 4}, {"arc", 4}}},
      {{"/f5"}, {{"polygon", 26}, {"sector", 39}, {"line", 8}, {"arc", 8}}},
      // no blur: one solid step
      {{"/f1", "/b1"}, {{"polygon", 2}, {"line", 4}}},
      {{"/f2", "/b1"}, {{"polygon", 2}, {"sector", 3}, {"line", 4}, {"arc", 4}}},
      // at test level 1 two points per round step; at level 2 eight
      // zero-length marker lines and two points
      {{"/f2", "/t1"}, {{"polygon", 26}, {"sector", 39}, {"line", 4}, {"arc", 4}, {"point", 26}}},
      {{"/f2", "/t2"}, {{"polygon", 26}, {"sector", 39}, {"line", 12}, {"arc", 4}, {"point", 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountByClass(Shapes(PictureOfRun(c.words))), c.counts) << Words(c.words);
  }
}

TEST(PreviewOfRuns, ColoursFollowTheRecordsFromLightToDarkThenTheFramePens) {
  const std::vector<SvgElement> shapes = Shapes(PictureOfRun({"/f5", "/g2", "/h4"}));
  std::vector<std::string> expected;
  for (int step = 0; step < 13; ++step) {
    const int grey = step == 0 ? 0xf8 : 0x11 * (15 - step);
    char colour[8];
    snprintf(colour, sizeof colour, "#%02x%02x%02x", grey, grey, grey);
    expected.insert(expected.end(), 5, colour);  // two bands, three sectors
  }
  expected.insert(expected.end(), 8, "#ff0000");  // outer rounded frame in pen 2
  expected.insert(expected.end(), 8, "#00a000");  // inner one in pen 4
  std::vector<std::string> colours;
  for (const SvgElement& e : shapes) colours.push_back(e.Colour());
  EXPECT_EQ(colours, expected);
}

// Every corner of every band lies below the box or to its right, and the
// frame's first edge runs along the bottom of the box, flipped.
TEST(PreviewOfRuns, TheShadowFallsBelowAndRightOfTheBox) {
  const std::vector<SvgElement> shapes = Shapes(PictureOfRun({"/f1"}));
  // The default shadow: 2.4 deep, 0.4 away from the box.
  const double inner_y = 19.6, bottom = 17.2, inner_x = 110.4, right = 112.8, slack = 1e-9;
  int corners = 0;
  for (const SvgElement& e : shapes) {
    if (e.Get("class") != "polygon") continue;
    std::istringstream points(e.Get("points"));
    for (std::string xy; points >> xy; ++corners) {
      const double x = std::stod(xy.substr(0, xy.find(',')));
      const double y = -std::stod(xy.substr(xy.find(',') + 1));
      EXPECT_TRUE(y <= inner_y + slack || x >= inner_x - slack) << xy;
      EXPECT_TRUE(y >= bottom - slack && y <= 70 && x >= 10 && x <= right + slack) << xy;
    }
  }
  EXPECT_EQ(corners, 26 * 4);
  const SvgElement& first_edge = shapes[26];
  EXPECT_EQ(first_edge.Get("y1"), "-20");
  EXPECT_EQ(first_edge.Get("x2"), "110");
  EXPECT_EQ(first_edge.Get("y2"), "-20");
  EXPECT_EQ(first_edge.Colour(), "#ff00ff") << "pen 3";
}

}  // namespace
}  // namespace sb::preview
