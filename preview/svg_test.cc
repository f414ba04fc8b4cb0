// The SVG picture: the y flip, the arcs' and sectors' sweep, the viewBox,
// colours and dash patterns in record order, and text made safe for XML.
#include "preview/svg.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "tests/support/svg_reading.h"

namespace sb::preview {
namespace {

TEST(PreviewSvg, DrawingUnitsGrowUpward) {
  const std::vector<SvgElement> shapes =
      Shapes(PreviewOf(" 10 20 30 40 \nsl 0 0 10 0 10 5\npt 3 4\nch 1 2 3 0 \"up\n"));
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_EQ(shapes[0].Get("x1"), "10");
  EXPECT_EQ(shapes[0].Get("y1"), "-20");
  EXPECT_EQ(shapes[0].Get("x2"), "30");
  EXPECT_EQ(shapes[0].Get("y2"), "-40");
  EXPECT_EQ(shapes[1].Get("points"), "0,0 10,0 10,-5");
  EXPECT_EQ(shapes[2].Get("cy"), "-4");
  EXPECT_EQ(shapes[3].Get("y"), "-2");
  EXPECT_EQ(shapes[3].text, "up");
}

// In the picture y grows downward, so the drawing's counter-clockwise is
// SVG's sweep flag 0 and its clockwise is 1.
TEST(PreviewSvg, ArcsAndSectorsSweepCounterClockwise) {
  struct Case {
    const char* record;
    const char* d;
  };
  for (const Case& c : {
           // a quarter from the right to the top
           Case{"ci 0 0 10 0 90 1 0", "M 10,0 A 10 10 0 0 0 0,-10"},
           // three quarters: the large arc
           Case{"ci 0 0 10 0 270 1 0", "M 10,0 A 10 10 0 1 0 0,10"},
           // from the bottom through the right to the upper right
           Case{"ci 0 0 10 270 45", "M 0,10 A 10 10 0 0 0 7.071068,-7.071068"},
           // the round shadow's end cap: a quarter below and left of the centre
           Case{"so 15 20 2 1 0 3.1415926536 1.5707963268 0",
                "M 13,-20 A 2 2 0 0 0 15,-18 L 15,-20 Z"},
           // clockwise: a negative extent
           Case{"so 0 0 10 1 0 0 -1.5707963268 0", "M 10,0 A 10 10 0 0 1 0,10 L 0,0 Z"},
           // the ring round the box's corner, below and right of its centre
           Case{"so 106.4 23.6 6.4 1 0 4.7123889804 1.5707963268 4.00",
                "M 106.4,-17.2 A 6.4 6.4 0 0 0 112.8,-23.6 L 110.4,-23.6 "
                "A 4 4 0 0 1 106.4,-19.6 Z"},
           // a full turn of a ring: two circles, filled even-odd
           Case{"so 0 0 2 1 0 0 6.2831853072 1",
                "M 2,0 A 2 2 0 0 0 -2,0 A 2 2 0 0 0 2,0 Z M 1,0 A 1 1 0 0 0 -1,0 A 1 1 0 0 0 "
                "1,0 Z"},
       }) {
    const std::vector<SvgElement> shapes = Shapes(PreviewOf(c.record));
    ASSERT_EQ(shapes.size(), 1u) << c.record;
    EXPECT_EQ(shapes[0].Get("d"), c.d) << c.record;
  }
  const std::vector<SvgElement> ring = Shapes(PreviewOf("so 0 0 2 1 0 0 6.2831853072 1"));
  EXPECT_EQ(ring[0].Get("fill-rule"), "evenodd");
  const std::vector<SvgElement> circle = Shapes(PreviewOf("ci 5 5 2"));
  EXPECT_EQ(circle[0].Get("class"), "circle");
  EXPECT_EQ(circle[0].Get("cy"), "-5");
  EXPECT_EQ(circle[0].Get("fill"), "none");
}

TEST(PreviewSvg, TheViewBoxFitsWhatIsDrawnWithAMargin) {
  struct Case {
    const char* exchange;
    std::vector<double> view_box;  // x, y (the flipped top), width, height
  };
  for (const Case& c : {
           // 100 by 50: a margin of 5
           Case{" 0 0 100 50 \n", {-5, -55, 110, 60}},
           // a quarter arc reaches only over its own quadrant
           Case{"ci 0 0 10 0 90\n", {-0.5, -10.5, 11, 11}},
           // a sector includes its centre; a ring its inner arc instead
           Case{"so 0 0 10 1 0 0 1.5707963268 0\n", {-0.5, -10.5, 11, 11}},
           Case{"so 0 0 10 1 0 0 1.5707963268 8\n", {-0.5, -10.5, 11, 11}},
           Case{"so 0 0 10 1 0 0.7853981634 0.1 8\n", {4.95961, -7.845912, 2.215699, 2.293298}},
           // a record that draws nothing adds nothing
           Case{"hn 0 0 500 500\npt 1 2\n", {-4.5, -7.5, 11, 11}},
           Case{"# nothing drawn\n", {-5.5, -5.5, 11, 11}},
       }) {
    const std::vector<double> box = ViewBox(PreviewOf(c.exchange));
    ASSERT_EQ(box.size(), 4u) << c.exchange;
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i], c.view_box[i], 1e-5) << c.exchange << i;
  }
}

TEST(PreviewSvg, ColoursAndDashPatternsInRecordOrder) {
  const std::vector<SvgElement> shapes =
      Shapes(PreviewOf("lc2\n 0 0 400 0 \nlt2\n 0 0 0 400 \nlc10 #123456\nsl 0 0 1 0 1 1\nlc10\n"
                       "so 0 0 1 1 0 0 1 0\nlc7\nci 0 0 1 0 90\nlt1\nlc9\npt 1 1\n"));
  ASSERT_EQ(shapes.size(), 6u);
  const char* colours[] = {"#ff0000", "#ff0000", "#123456", "#404040", "#000000", "#e08000"};
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i].Colour(), colours[i]) << i;
  // The drawing is 400 wide, so lines are 1 wide and dashes 8 and 4 long.
  EXPECT_EQ(shapes[0].Get("stroke-dasharray"), "");
  EXPECT_EQ(shapes[1].Get("stroke-dasharray"), "8 4");
  EXPECT_EQ(shapes[4].Get("stroke-dasharray"), "8 4");
  EXPECT_EQ(shapes[2].Get("stroke"), "#123456") << "fills have a thin outline of their colour";
  EXPECT_EQ(shapes[2].Get("stroke-width"), "0.5");
}

TEST(PreviewSvg, TextIsEscapedAndBytesThatAreNotUtf8ShowAsQuestionMarks) {
  const std::vector<SvgElement> shapes = Shapes(
      PreviewOf("ch 0 0 3 0 \"a<b&c>\"d\nch 0 0 3 0 \"\x83\x65\x83\x58\x83\x67 caf\xc3\xa9\x01\n"));
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].text, "a&lt;b&amp;c&gt;\"d");
  EXPECT_EQ(shapes[1].text, "?e?X?g caf\xc3\xa9?");
}

// Whatever the records hold, the picture is one well-formed element per
// line and holds only finite numbers.
TEST(PreviewSvg, ArbitraryRecordsGiveAWellFormedPicture) {
  std::mt19937 random(7);
  const std::string junk = "-+.eEinfnax#\"<&\t\r\x80\xff";
  const char* tags[] = {" ", "sl ", "so ", "sc ", "se ", "ci ", "pt ", "ch ", "lc", "lt", "lc10 #"};
  std::string exchange;
  for (int line = 0; line < 3000; ++line) {
    exchange += tags[random() % 11];
    const int fields = static_cast<int>(random() % 10);
    for (int i = 0; i < fields; ++i) {
      if (random() % 8 == 0) {
        exchange += junk[random() % junk.size()];
      } else {
        exchange += std::to_string(static_cast<int>(random() % 2001) - 1000);
        if (random() % 2) exchange += "." + std::to_string(random() % 1000);
      }
      exchange += random() % 4 ? " " : "";
    }
    exchange += '\n';
  }
  const std::string svg = PreviewOf(exchange);
  const std::string markup = std::regex_replace(svg, std::regex(">[^<]*</text>"), ">");
  EXPECT_EQ(markup.find("nan"), std::string::npos);
  EXPECT_EQ(markup.find("inf"), std::string::npos);
  const std::regex element(
      R"(^(<\?xml .*\?>|<svg .*>|<g .*>|</g>|</svg>|<\w+ [^<>]*/>|<text [^<>]*>[^<>]*</text>)$)");
  std::istringstream lines(svg);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(std::regex_match(line, element)) << line;
  }
  EXPECT_GT(count, 100) << "some of the records drew";
}

}  // namespace
}  // namespace sb::preview
