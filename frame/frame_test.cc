// Tests of the frame styles: each style's complete record sequence on the
// smallest box, and the frame on the picked points when no box was set up.
#include "frame/frame.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/scan.h"
#include "shadow/shadow.h"
#include "tests/support/stage_fixture.h"

namespace sb {
namespace {

using Records_t = std::vector<std::string>;

// Builds the record expected for one straight line: a leading blank, then the four numbers with 12
// decimals and a blank after each. The tests compare whole strings, so swapping the two ends of a
// line would already fail. The fixed decimals hide the tiny binary error of a sum such as 26 -
// 0.8.
std::string Seg(double x1, double y1, double x2, double y2) {
  return StringPrintf(" %.12f %.12f %.12f %.12f ", x1, y1, x2, y2);
}

// Angles are in degrees. The last two numbers are the same for every arc expected in these tests,
// so they are fixed in the format.
std::string Arc(double cx, double cy, double r, double start, double end) {
  return StringPrintf("ci %.12f %.12f %.12f %.12f %.12f 1.000000000000 0.000000000000 ", cx, cy, r,
                      start, end);
}

// Appends the parts in the order given, so a braced pen record can stand between two named pieces.
Records_t Join(std::initializer_list<Records_t> parts) {
  Records_t all;
  for (const Records_t& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The pieces of the frames on the box (0, 0)-(26, 18).
const Records_t kOutline0 = {Seg(0, 0, 26, 0), Seg(26, 0, 26, 18), Seg(26, 18, 0, 18),
                             Seg(0, 18, 0, 0)};
// The outline moved in by 0.8 on every side: 26 - 0.8 = 25.2 and 18 - 0.8 = 17.2.
const Records_t kOutline08 = {Seg(0.8, 0.8, 25.2, 0.8), Seg(25.2, 0.8, 25.2, 17.2),
                              Seg(25.2, 17.2, 0.8, 17.2), Seg(0.8, 17.2, 0.8, 0.8)};
// Moved in by 1.6 instead: 26 - 1.6 = 24.4 and 18 - 1.6 = 16.4.
const Records_t kOutline16 = {Seg(1.6, 1.6, 24.4, 1.6), Seg(24.4, 1.6, 24.4, 16.4),
                              Seg(24.4, 16.4, 1.6, 16.4), Seg(1.6, 16.4, 1.6, 1.6)};
// Each edge stops 4 short of the corners (26 - 4 = 22, 18 - 4 = 14), and quarter arcs of radius 4
// close the gaps. All four edges come before the arcs, which run counter-clockwise from the lower
// left.
const Records_t kOuterRounded = {
    Seg(4, 0, 22, 0),       Seg(26, 4, 26, 14),      Seg(22, 18, 4, 18),    Seg(0, 14, 0, 4),
    Arc(4, 4, 4, 180, 270), Arc(22, 4, 4, 270, 360), Arc(22, 14, 4, 0, 90), Arc(4, 14, 4, 90, 180)};
// The arcs keep the outer centres and only the radius shrinks, 4 - 0.8 = 3.2. The edges therefore
// still end at 4, 22 and 14, and the arc round (4, 4) meets the left edge at x = 4 - 3.2 = 0.8.
const Records_t kInnerRounded = {Seg(4, 0.8, 22, 0.8),     Seg(25.2, 4, 25.2, 14),
                                 Seg(22, 17.2, 4, 17.2),   Seg(0.8, 14, 0.8, 4),
                                 Arc(4, 4, 3.2, 180, 270), Arc(22, 4, 3.2, 270, 360),
                                 Arc(22, 14, 3.2, 0, 90),  Arc(4, 14, 3.2, 90, 180)};
// Joins the corners of the 1.6 outline to those of the box. The direction alternates: the first
// and third lines run outward, the second and fourth inward.
const Records_t kDiagonals = {Seg(1.6, 1.6, 0, 0), Seg(26, 0, 24.4, 1.6), Seg(24.4, 16.4, 26, 18),
                              Seg(0, 18, 1.6, 16.4)};

struct StyleCase {
  int style, pen1, pen2;
  Records_t records;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StyleCase. It keeps the long record list out of failure messages.
void PrintTo(const StyleCase& c, std::ostream* os) {
  *os << "style " << c.style << ", pens " << c.pen1 << " and " << c.pen2;
}

// Only the parameter interface is added, because StageTest is already a test fixture and
// TestWithParam would bring in a second one.
class FrameStyles : public StageTest, public ::testing::WithParamInterface<StyleCase> {};

// The frame is the same in the record format of every test level.
TEST_P(FrameStyles, CompleteRecordSequenceOnTheSmallestBox) {
  const StyleCase& c = GetParam();
  const Corners box{0, 0, 26, 18};
  const FrameSettings settings{c.style, c.pen1, c.pen2};
  // Each pass expects the full sequence again, so Records() must not still hold the previous
  // level's records.
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    UseTestLevel(level);
    DrawFrame(box, settings, out());
    EXPECT_EQ(Records(), c.records);
  }
}

// Fits only cases whose outer pen is 3; cases with other pens spell out their own two records.
// Style 0 still expects both, though no line follows.
const Records_t kPrelude = {"lt1 ", "lc3 "};

// Styles 3, 4 and 5 switch to the inner pen once, between outer and inner parts. Style 6 draws its
// inner parts with the outer pen, so the 9 of its last case appears in no record.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameStyles,
    ::testing::Values(
        StyleCase{0, 3, 1, kPrelude}, StyleCase{1, 3, 1, Join({kPrelude, kOutline0})},
        StyleCase{2, 3, 1, Join({kPrelude, kOuterRounded})},
        StyleCase{3, 3, 1, Join({kPrelude, kOutline0, {"lc1 "}, kOutline08})},
        StyleCase{4, 3, 1, Join({kPrelude, kOutline0, {"lc1 "}, kOutline08, kOutline16})},
        StyleCase{5, 3, 1, Join({kPrelude, kOuterRounded, {"lc1 "}, kInnerRounded})},
        StyleCase{6, 3, 1, Join({kPrelude, kOutline0, kOutline16, kDiagonals})},
        // Styles outside 0..6 draw like style 0.
        StyleCase{7, 3, 1, kPrelude}, StyleCase{-1, 3, 1, kPrelude}, StyleCase{100, 3, 1, kPrelude},
        // Equal pens still give the inner pen record.
        StyleCase{3, 5, 5, Join({{"lt1 ", "lc5 "}, kOutline0, {"lc5 "}, kOutline08})},
        StyleCase{5, 5, 5, Join({{"lt1 ", "lc5 "}, kOuterRounded, {"lc5 "}, kInnerRounded})},
        StyleCase{6, 7, 9, Join({{"lt1 ", "lc7 "}, kOutline0, kOutline16, kDiagonals})}));

// When the shadow stage stops before its set-up, the frame is drawn on the
// picked points 1 and 2 as the scan stored them: unordered and not enlarged.
struct PickedPoints {
  int count, last_index;
};

void PrintTo(const PickedPoints& c, std::ostream* os) {
  *os << c.count << " picked points, last index " << c.last_index;
}

class FrameAfterEarlyStop : public StageTest, public ::testing::WithParamInterface<PickedPoints> {};

TEST_P(FrameAfterEarlyStop, DrawsOnThePickedPointsAsStored) {
  ScanState scan;
  scan.iPOINTcnt = GetParam().count;
  scan.iPOINT = GetParam().last_index;
  // Point 1 lies above and to the right of point 2, so any sorting of the corners would change the
  // expected records.
  scan.PX[1] = 30;
  scan.PY[1] = 40;
  scan.PX[2] = 10;
  scan.PY[2] = 5;
  // This range differs from the picked points, so a frame drawn on it by mistake would fail the
  // comparison.
  scan.PNX1 = 0;
  scan.PNY1 = 0;
  scan.PNX2 = 100;
  scan.PNY2 = 50;
  const ShadowSettings shadow_settings{3, 3, 3, 2, 2};  // the default shadow of style 2
  // The shadow stage shares out() with the frame, so the comparison below also shows that it wrote
  // no record before stopping.
  EXPECT_FALSE(DrawShadow(scan, shadow_settings, diagnostics(), out()).set_up());
  const Corners picked{scan.PX[1], scan.PY[1], scan.PX[2], scan.PY[2]};
  DrawFrame(picked, FrameSettings{2, 3, 1}, out());
  // With reversed corners the radius of 4 works outward: the first edge runs from 30 + 4 = 34 to
  // 10 - 4 = 6, beyond both points, and the first arc's centre is (34, 44). The arc angles stay as
  // on an ordered box.
  EXPECT_EQ(Records(), (Records_t{
                           "lt1 ",
                           "lc3 ",
                           " 34.000000000000 40.000000000000 6.000000000000 40.000000000000 ",
                           " 10.000000000000 44.000000000000 10.000000000000 1.000000000000 ",
                           " 6.000000000000 5.000000000000 34.000000000000 5.000000000000 ",
                           " 30.000000000000 1.000000000000 30.000000000000 44.000000000000 ",
                           "ci 34.000000000000 44.000000000000 4.000000000000 180.000000000000 "
                           "270.000000000000 1.000000000000 0.000000000000 ",
                           "ci 6.000000000000 44.000000000000 4.000000000000 270.000000000000 "
                           "360.000000000000 1.000000000000 0.000000000000 ",
                           "ci 6.000000000000 1.000000000000 4.000000000000 0.000000000000 "
                           "90.000000000000 1.000000000000 0.000000000000 ",
                           "ci 34.000000000000 1.000000000000 4.000000000000 90.000000000000 "
                           "180.000000000000 1.000000000000 0.000000000000 ",
                       }));
}

// Three picked points, or one picked point with index 3.
INSTANTIATE_TEST_SUITE_P(Causes, FrameAfterEarlyStop,
                         ::testing::Values(PickedPoints{3, 2}, PickedPoints{1, 3}));

}  // namespace
}  // namespace sb
