// Tests of the shadow stage: the box set-up, the square-cornered and the
// round-cornered gradient shadows. Expected coordinates are worked out by
// hand from the box corners and the settings, not taken from the stage; the
// records of every step are those of whole runs kept in tests/runs.
#include "shadow/shadow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/scan.h"
#include "tests/support/repeated.h"
#include "tests/support/run_case_reader.h"
#include "tests/support/stage_fixture.h"

namespace sb {

// Beside ShadowOutcome, so that gtest finds it for the outcome's checks.
void PrintTo(ShadowOutcome outcome, std::ostream* os) {
  switch (outcome) {
    case ShadowOutcome::kDrawn:
      *os << "kDrawn";
      return;
    case ShadowOutcome::kTooManyPickedPoints:
      *os << "kTooManyPickedPoints";
      return;
    case ShadowOutcome::kPickedPointIndexAbove2:
      *os << "kPickedPointIndexAbove2";
      return;
    case ShadowOutcome::kGreyError:
      *os << "kGreyError";
      return;
  }
  *os << "ShadowOutcome(" << static_cast<int>(outcome) << ")";
}

namespace {

// The grey shades, lightest first, as the colour records carry them.
const char* const kGrey[16] = {"f8f8f8", "eeeeee", "dddddd", "cccccc", "bbbbbb", "aaaaaa",
                               "999999", "888888", "777777", "666666", "555555", "444444",
                               "333333", "222222", "111111", "000000"};

std::string Colour(int grey) { return std::string("lc10 #") + kGrey[grey]; }

// One letter per record: c colour, l filled quadrilateral, o sector, p point,
// s line segment, h message, # comment.
char KindOf(const std::string& record) {
  if (record.rfind("lc10 #", 0) == 0) return 'c';
  if (record.rfind("sl ", 0) == 0) return 'l';
  if (record.rfind("so ", 0) == 0) return 'o';
  if (record.rfind("pt ", 0) == 0) return 'p';
  if (record.rfind("h#", 0) == 0) return 'h';
  if (record.rfind("#", 0) == 0) return '#';
  if (record.rfind(" ", 0) == 0) return 's';
  return '?';
}

std::string Kinds(const std::vector<std::string>& records) {
  std::string kinds;
  for (const std::string& r : records) kinds += KindOf(r);
  return kinds;
}

std::vector<std::string> ColourRecords(const std::vector<std::string>& records) {
  std::vector<std::string> colours;
  for (const std::string& r : records) {
    if (KindOf(r) == 'c') colours.push_back(r);
  }
  return colours;
}

std::vector<std::string> Colours(const std::vector<int>& greys) {
  std::vector<std::string> colours;
  for (int g : greys) colours.push_back(Colour(g));
  return colours;
}

std::vector<int> GreysUpTo(int count) {
  std::vector<int> greys;
  for (int g = 0; g < count; ++g) greys.push_back(g);
  return greys;
}

// The shadow's records of a whole run kept in tests/runs, whose expected
// result was worked out by hand: the lines of its result up to the frame's
// first record (its line type, "lt1 ").
std::vector<std::string> ShadowRecordsOfRun(const std::string& name) {
  std::string problem;
  for (const RunCase& c : ReadRunCases(RunCasesFolder(), &problem)) {
    if (c.name != name) continue;
    const std::vector<std::string> lines = Lines(c.expected.files.begin()->second);
    return {lines.begin(), std::find(lines.begin(), lines.end(), "lt1 ")};
  }
  ADD_FAILURE() << "no run case " << name << ": " << problem;
  return {};
}

// "" when the stage wrote the records of `expected`, otherwise the first
// record that differs (a long list of records is never printed whole).
std::string FirstDifferentRecord(const std::vector<std::string>& written,
                                 const std::vector<std::string>& expected) {
  for (size_t k = 0; k < written.size() && k < expected.size(); ++k) {
    if (written[k] != expected[k]) {
      return "record " + std::to_string(k) + " is \"" + written[k] + "\", not \"" + expected[k] +
             "\"";
    }
  }
  if (written.size() == expected.size()) return "";
  return std::to_string(written.size()) + " records, not " + std::to_string(expected.size());
}

const char kMarkerSegment[] = " 0.000000000000 0.000000000000 0.000000000000 0.000000000000 ";
const char kMarkerPoint[] = "pt 0.000000000000 0.000000000000 ";

// The settings of a run without option words: grey 3, depth 3, blur 3, gap 2,
// no frame.
constexpr ShadowSettings kTheDefaults{3, 3, 3, 2, 0};

// The stage's inputs as values, and the stage run on them.
class ShadowTest : public StageTest {
 protected:
  void PickRange(double x1, double y1, double x2, double y2) {
    scan.PNX1 = x1;
    scan.PNY1 = y1;
    scan.PNX2 = x2;
    scan.PNY2 = y2;
  }
  void Choose(int deco, int boke, int gray, int back, int test) {
    settings.frame_style = deco;
    settings.blur = boke;
    settings.grey = gray;
    settings.depth = back;
    UseTestLevel(test);
  }
  ShadowResult Shade() { return DrawShadow(scan, settings, diagnostics(), out()); }

  ScanState scan;
  ShadowSettings settings = kTheDefaults;
};

// --- Box set-up --------------------------------------------------------------

struct RangeCase {
  double x1, y1, x2, y2;                  // the picked range, as the scan stored it
  double box_x1, box_y1, box_x2, box_y2;  // the box the set-up leaves
  bool enlarged;
  const char* size_trace;  // box size before the enlargement
};

void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << "range (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

class BoxSetUp : public ShadowTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(BoxSetUp, OrdersTheRangeAndRaisesItToTheMinimumSize) {
  const RangeCase& c = GetParam();
  PickRange(c.x1, c.y1, c.x2, c.y2);
  UseTestLevel(2);
  const ShadowResult result = Shade();
  EXPECT_EQ(result.outcome, ShadowOutcome::kDrawn);
  EXPECT_TRUE(result.set_up());
  EXPECT_EQ(result.box.corners.x1, c.box_x1);
  EXPECT_EQ(result.box.corners.y1, c.box_y1);
  EXPECT_EQ(result.box.corners.x2, c.box_x2);
  EXPECT_EQ(result.box.corners.y2, c.box_y2);
  EXPECT_EQ(result.box.enlarged, c.enlarged);
  EXPECT_NE(Out().find(c.size_trace), std::string::npos) << Out();
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, BoxSetUp,
    ::testing::Values(
        RangeCase{10, 20, 110, 70, 10, 20, 110, 70, 0, "#   box-size=( 100.00  x  50.00)\n"},
        RangeCase{110, 70, 10, 20, 10, 20, 110, 70, 0, "#   box-size=( 100.00  x  50.00)\n"},
        RangeCase{110, 20, 10, 70, 10, 20, 110, 70, 0, "#   box-size=( 100.00  x  50.00)\n"},
        RangeCase{30, 40, 10, 20, 10, 20, 36, 40, 1, "#   box-size=( 20.00  x  20.00)\n"},
        RangeCase{-10, -5, -40, -30, -40, -30, -10, -5, 0, "#   box-size=( 30.00  x  25.00)\n"},
        RangeCase{0, 0, 10, 5, 0, 0, 26, 18, 1, "#   box-size=( 10.00  x  5.00)\n"},
        RangeCase{0, 0, 26, 18, 0, 0, 26, 18, 0, "#   box-size=( 26.00  x  18.00)\n"},
        RangeCase{0, 0, 25.9, 20, 0, 0, 26, 20, 1, "#   box-size=( 25.90  x  20.00)\n"},
        RangeCase{0, 0, 30, 17.99, 0, 0, 30, 18, 1, "#   box-size=( 30.00  x  17.99)\n"},
        RangeCase{5, 7, 5, 7, 5, 7, 31, 25, 1, "#   box-size=( 0.00  x  0.00)\n"}));

struct GeometryCase {
  int back, offset;
  double shadow_x, offset_x, left, right, bottom, top, inner_x, inner_y;
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << "depth " << c.back << ", gap " << c.offset;
}

class ShadowGeometry : public ShadowTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(ShadowGeometry, DerivesTheEdgesOfTheBox0To100By0To50) {
  const GeometryCase& c = GetParam();
  PickRange(0, 0, 100, 50);
  settings.depth = c.back;
  settings.gap = c.offset;
  const Box box = Shade().box;
  const double tolerance = 1e-12;
  EXPECT_NEAR(box.shadow_x, c.shadow_x, tolerance);
  EXPECT_NEAR(box.offset_x, c.offset_x, tolerance);
  EXPECT_NEAR(box.shadow_left, c.left, tolerance);
  EXPECT_NEAR(box.shadow_right, c.right, tolerance);
  EXPECT_NEAR(box.shadow_bottom, c.bottom, tolerance);
  EXPECT_NEAR(box.shadow_top, c.top, tolerance);
  EXPECT_NEAR(box.inner_x, c.inner_x, tolerance);
  EXPECT_NEAR(box.inner_y, c.inner_y, tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ShadowGeometry,
    ::testing::Values(GeometryCase{3, 2, 2.4, 0.4, 2.8, 102.8, -2.8, 47.2, 100.4, -0.4},
                      // No gap: the strips lie right against the box.
                      GeometryCase{1, 0, 0.8, 0.0, 0.8, 100.8, -0.8, 49.2, 100.0, 0.0},
                      GeometryCase{5, 5, 4.0, 1.0, 5.0, 105.0, -5.0, 45.0, 101.0, -1.0}));

// The stage draws the square shadow with the grey raised by 10 and the blur
// lowered by 1, not below 0: its records are those of SquareShadow given these.
TEST_F(ShadowTest, RaisesGreyAndLowersBlurNotBelowZero) {
  const int blur_before[] = {0, 1, 3, 6};
  const int blur_after[] = {0, 0, 2, 5};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(blur_before[k]);
    settings = kTheDefaults;
    settings.blur = blur_before[k];
    PickRange(0, 0, 100, 50);
    UseTestLevel(0);
    const ShadowResult result = Shade();
    const std::vector<std::string> staged = Records();
    ASSERT_FALSE(staged.empty());
    UseTestLevel(0);
    SquareShadow(result.box, 13, blur_after[k], diagnostics(), out());
    EXPECT_EQ(staged, Records());
  }
}

struct EarlyStop {
  int count, last_index;
  ShadowOutcome outcome;
};

void PrintTo(const EarlyStop& c, std::ostream* os) {
  *os << c.count << " picked points, last index " << c.last_index;
}

class EarlyStopTest : public ShadowTest, public ::testing::WithParamInterface<EarlyStop> {};

// Three picked points, or a picked point with index 3: nothing of the stage is
// written, not even at a test level, and no box is set up. The count is
// looked at first.
TEST_P(EarlyStopTest, WritesNothingAndSetsUpNoBox) {
  const EarlyStop& c = GetParam();
  scan.iPOINTcnt = c.count;
  scan.iPOINT = c.last_index;
  scan.PX[1] = 30;
  scan.PY[1] = 40;
  scan.PX[2] = 10;
  scan.PY[2] = 5;
  PickRange(0, 0, 100, 50);
  Choose(2, 3, 3, 3, 2);
  const ShadowResult result = Shade();
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_FALSE(result.set_up());
  EXPECT_EQ(Work(), "");
  EXPECT_EQ(Out(), "");
  EXPECT_FALSE(result.box.enlarged);
}

INSTANTIATE_TEST_SUITE_P(PickedPoints, EarlyStopTest,
                         ::testing::Values(EarlyStop{3, 2, ShadowOutcome::kTooManyPickedPoints},
                                           EarlyStop{3, 3, ShadowOutcome::kTooManyPickedPoints},
                                           EarlyStop{1, 3,
                                                     ShadowOutcome::kPickedPointIndexAbove2}));

TEST_F(ShadowTest, GreyAboveTheLastShadeWritesTheErrorAndNoShadow) {
  PickRange(30, 40, 10, 20);
  settings.grey = 6;  // raised to 16, past the last shade
  const ShadowResult result = Shade();
  EXPECT_EQ(result.outcome, ShadowOutcome::kGreyError);
  EXPECT_EQ(Records(), std::vector<std::string>{"h#  iGRAY ERROR "});
  // The box is ordered and enlarged all the same, for the frame.
  EXPECT_TRUE(result.set_up());
  EXPECT_EQ(result.box.corners.x1, 10);
  EXPECT_EQ(result.box.corners.y1, 20);
  EXPECT_EQ(result.box.corners.x2, 36);
  EXPECT_EQ(result.box.corners.y2, 40);
  EXPECT_TRUE(result.box.enlarged);
}

TEST_F(ShadowTest, DarkestAllowedGreyIsNoError) {
  PickRange(0, 0, 100, 50);
  Choose(0, 1, 5, 3, 0);
  const ShadowResult result = Shade();
  EXPECT_EQ(result.outcome, ShadowOutcome::kDrawn);
  EXPECT_TRUE(result.set_up());
  EXPECT_EQ(Kinds(Records()), "cll");
  EXPECT_EQ(Records()[0], Colour(15));
}

// The set-up's traces per test level, with the solid square shadow (its three
// records follow whatever the set-up wrote).
const char kPickedTrace[] =
    "# ZUNDRA_KEL1 ---- SHADED_SQ1() --- POINTcnt<2>----- \n"
    "#     PX[0]=0.0 PY[0]=0.0 \n"
    "#     PX[1]=10.0 PY[1]=20.0 \n"
    "#     PX[2]=30.5 PY[2]=40.3 \n"
    "#     PX[3]=0.0 PY[3]=0.0 \n"
    "#     PNX1[30.5] PNY1[40.3]   PNX2[10.0] PNY2[20.0] \n"
    "#     COMMAND-Option /c(4)  /d(3) /f(1) /b(1)\n";
const char kCommandRecord[] = "#     COMMAND-Option /c(4)  /d(3) /f(1) /b(1)";
const char kBoxSizeTrace[] = "#   box-size=( 20.50  x  20.30)\n";
const char kShadowTrace[] = "#   shadow_x=2.40   offset_x=0.40 \n";
const char kSolidTrace[] = "#   Solid(4)  color-hex(#bbbbbb)\n";

class SetUpTraces : public ShadowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SetUpTraces, TracesAndMarkersOfTheLevel) {
  const int level = GetParam();
  scan.iPOINTcnt = 2;
  scan.iPOINT = 2;
  scan.PX[1] = 10;
  scan.PY[1] = 20;
  scan.PX[2] = 30.5;
  scan.PY[2] = 40.3;
  PickRange(30.5, 40.3, 10, 20);
  Choose(1, 1, 4, 3, level);
  Shade();

  std::string out;
  std::vector<std::string> before_shadow;
  if (level >= 1) {
    out = kPickedTrace;
    before_shadow.push_back(kCommandRecord);
  }
  if (level == 2) out += kBoxSizeTrace;
  if (level >= 2) {
    out += kShadowTrace;
    for (int k = 0; k < 4; ++k) before_shadow.push_back(kMarkerSegment);
    before_shadow.push_back(kMarkerPoint);
    for (int k = 0; k < 4; ++k) before_shadow.push_back(kMarkerSegment);
  }
  if (level == 2) out += kSolidTrace;
  EXPECT_EQ(Out(), out);

  std::vector<std::string> records = Records();
  ASSERT_EQ(records.size(), before_shadow.size() + 3);
  EXPECT_EQ(std::vector<std::string>(records.begin(), records.end() - 3), before_shadow);
  EXPECT_EQ(Kinds({records.end() - 3, records.end()}), "cll");
  EXPECT_EQ(records[records.size() - 3], Colour(14));
}

INSTANTIATE_TEST_SUITE_P(Levels, SetUpTraces, ::testing::Range(0, 7));

// --- Record sequences of both shadow forms, per test level -------------------

struct FigureCase {
  const char* name;
  int deco, boke, gray, back, test;
  std::string kinds;
  std::vector<int> greys;  // the shades of the colour records, in order
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class ShadowFigures : public ShadowTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(ShadowFigures, RecordSequenceOnTheBox0To100By0To50) {
  const FigureCase& c = GetParam();
  PickRange(0, 0, 100, 50);
  Choose(c.deco, c.boke, c.gray, c.back, c.test);
  EXPECT_EQ(Shade().outcome, ShadowOutcome::kDrawn);
  EXPECT_EQ(Kinds(Records()), c.kinds);
  EXPECT_EQ(ColourRecords(Records()), Colours(c.greys));
}

// The stage keeps nothing from one call to the next: the same arguments give
// the same records and the same traces again.
TEST_P(ShadowFigures, SameArgumentsGiveTheSameOutputAgain) {
  const FigureCase& c = GetParam();
  PickRange(0, 0, 100, 50);
  Choose(c.deco, c.boke, c.gray, c.back, c.test);
  Shade();
  const std::string work = Work();
  const std::string out = Out();
  UseTestLevel(c.test);
  EXPECT_EQ(Shade().outcome, ShadowOutcome::kDrawn);
  EXPECT_EQ(Work(), work);
  EXPECT_EQ(Out(), out + out);  // the console keeps both calls' traces
}

const std::string kMarkers = "#sssspssss";  // the option comment and nine markers

INSTANTIATE_TEST_SUITE_P(
    Shadows, ShadowFigures,
    ::testing::Values(
        // Square: 13 steps of colour and two bands, 39 records.
        FigureCase{"SquareDefaults", 0, 3, 3, 3, 0, Repeated(13, "cll"), GreysUpTo(13)},
        FigureCase{"SquareSolid", 0, 1, 3, 3, 0, "cll", {13}},
        FigureCase{"SquareSolidLightest", 3, 1, 0, 3, 0, "cll", {10}},
        FigureCase{"SquareSolidDarkest", 1, 1, 5, 3, 0, "cll", {15}},
        // Shallow shadow with wide steps: the box-over check stops at step 7.
        FigureCase{"SquareShallowStops", 4, 6, 5, 1, 0, Repeated(7, "cll"), GreysUpTo(7)},
        FigureCase{"StyleOutOfRangeIsSquare", 7, 3, 3, 3, 0, Repeated(13, "cll"), GreysUpTo(13)},
        FigureCase{"SquareDefaultsLevel1", 6, 3, 3, 3, 1, "#" + Repeated(13, "cllh") + "#",
                   GreysUpTo(13)},
        FigureCase{"SquareSolidLevel1", 0, 1, 3, 3, 1, "#cll", {13}},
        FigureCase{"SquareShallowLevel1", 0, 6, 5, 1, 1, "#" + Repeated(7, "cllh") + "#",
                   GreysUpTo(7)},
        FigureCase{"SquareDefaultsLevel2", 0, 3, 3, 3, 2, kMarkers + Repeated(13, "cll") + "#",
                   GreysUpTo(13)},
        FigureCase{"SquareSolidLevel2", 0, 1, 3, 3, 2, kMarkers + "cll", {13}},
        FigureCase{"SquareDefaultsLevel6", 0, 3, 3, 3, 6, kMarkers + Repeated(13, "cll") + "#",
                   GreysUpTo(13)},
        // Round: 13 steps of colour, two bands and three sectors, 78 records.
        FigureCase{"RoundDefaults", 2, 3, 3, 3, 0, Repeated(13, "cllooo"), GreysUpTo(13)},
        FigureCase{"RoundSolid", 5, 1, 3, 3, 0, "ccllooo", {0, 13}},
        // Steps 7 to 14 have no thickness left and write their colour only.
        FigureCase{"RoundShallowColourOnly", 2, 6, 5, 1, 0,
                   Repeated(7, "cllooo") + Repeated(8, "c"), GreysUpTo(15)},
        FigureCase{"RoundDefaultsLevel1", 2, 3, 3, 3, 1, "#" + Repeated(13, "cllooopp"),
                   GreysUpTo(13)},
        FigureCase{"RoundSolidLevel1", 5, 1, 3, 3, 1, "#ccllooopp", {0, 13}},
        FigureCase{"RoundShallowLevel1", 2, 6, 5, 1, 1,
                   "#" + Repeated(7, "cllooopp") + Repeated(8, "cpp"), GreysUpTo(15)},
        FigureCase{"RoundDefaultsLevel2", 2, 3, 3, 3, 2, kMarkers + "p" + Repeated(13, "cllooo"),
                   GreysUpTo(13)},
        FigureCase{"RoundDefaultsLevel4", 5, 3, 3, 3, 4, kMarkers + "p" + Repeated(13, "cllooo"),
                   GreysUpTo(13)}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return info.param.name; });

// --- Exact records of the square-cornered shadow ------------------------------

TEST_F(ShadowTest, SquareSolidIsTheWholeLInOneShade) {
  PickRange(0, 0, 100, 50);
  Choose(0, 1, 3, 3, 0);
  Shade();
  EXPECT_EQ(Records(), (std::vector<std::string>{
                           "lc10 #222222",
                           "sl 2.800000000000 -0.400000000000 2.800000000000 -2.800000000000 "
                           "102.800000000000 -2.800000000000 102.800000000000 -0.400000000000",
                           "sl 100.400000000000 47.200000000000 100.400000000000 -0.400000000000 "
                           "102.800000000000 -0.400000000000 102.800000000000 47.200000000000"}));
}

// Every step of the square shadow at the defaults: the records of the run
// tests/runs/square-steps.run, whose words and range these are.
TEST_F(ShadowTest, SquareGradientStepsShrinkTowardTheBox) {
  PickRange(0, 0, 100, 50);
  Shade();
  EXPECT_EQ(FirstDifferentRecord(Records(), ShadowRecordsOfRun("square-steps")), "");
  // The last step is inset by 1.14; its bottom band is 1.26 high.
  ASSERT_EQ(Records().size(), 39u);
  EXPECT_EQ(Records()[37],
            "sl 3.940000000000 -0.400000000000 3.940000000000 -1.660000000000 "
            "101.660000000000 -1.660000000000 101.660000000000 -0.400000000000");
  EXPECT_EQ(Records()[38],
            "sl 100.400000000000 46.060000000000 100.400000000000 -0.400000000000 "
            "101.660000000000 -0.400000000000 101.660000000000 46.060000000000");
}

TEST_F(ShadowTest, SquareStepTracesAtLevelOne) {
  PickRange(0, 0, 100.1, 50);
  Choose(0, 6, 5, 1, 1);
  Shade();
  std::vector<std::string> messages;
  for (const std::string& r : Records()) {
    if (KindOf(r) == 'h') messages.push_back(r);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "h#  i=0 iGRAY=15 bx=0.25 ax=0.80 ay=49.20",
                          "h#  i=1 iGRAY=15 bx=0.25 ax=0.67 ay=49.08",
                          "h#  i=2 iGRAY=15 bx=0.25 ax=0.55 ay=48.95",
                          "h#  i=3 iGRAY=15 bx=0.25 ax=0.42 ay=48.83",
                          "h#  i=4 iGRAY=15 bx=0.25 ax=0.30 ay=48.70",
                          "h#  i=5 iGRAY=15 bx=0.25 ax=0.17 ay=48.58",
                          "h#  i=6 iGRAY=15 bx=0.25 ax=0.05 ay=48.45",
                      }));
  // The failing second test of step 7 and the first test before it.
  EXPECT_EQ(Records().back(), "#    iGRAY(15)  Box-over-check(ax=98.3 ay=-0.1 i(7))");
  const std::string out = Out();
  const std::string closing = "#    iGRAY(15)  Box-over-check(ax=98.3 ay=-0.1)\n";
  ASSERT_GE(out.size(), closing.size());
  EXPECT_EQ(out.substr(out.size() - closing.size()), closing);
  // Quadrilaterals carry two decimals at this level.
  EXPECT_EQ(Records()[2], "sl 1.20 -0.40 1.20 -1.20 101.30 -1.20 101.30 -0.40");
  EXPECT_EQ(Records()[3], "sl 100.50 48.80 100.50 -0.40 101.30 -0.40 101.30 48.80");
}

// Only test level 1 shortens the filled quadrilaterals, in both shadow forms
// and with and without blur.
TEST_F(ShadowTest, FillFiguresAreShortOnlyAtTestLevelOne) {
  for (int test = 0; test <= 6; ++test) {
    for (int deco : {1, 2}) {
      for (int boke : {1, 3}) {
        SCOPED_TRACE(StringPrintf("/t%d /f%d /b%d", test, deco, boke));
        PickRange(0, 0, 40, 26);
        Choose(deco, boke, 3, 2, test);
        Shade();
        int quads = 0;
        for (const std::string& r : Records()) {
          if (r.rfind("sl ", 0) != 0) continue;
          ++quads;
          const size_t point = r.find('.');
          const size_t end = r.find(' ', point);
          ASSERT_NE(point, std::string::npos) << r;
          EXPECT_EQ(end - point - 1, test == 1 ? 2u : 12u) << r;
        }
        EXPECT_GT(quads, 0);
      }
    }
  }
}

// The box-over check on a hand-made geometry with the step width 0.25, whose
// insets are exact: each case puts one test at exactly 0 in step 8, which
// passes, so that step 9 is the first to fail.
struct BoxOverCase {
  const char* name;
  double left, right, bottom, top, inner_x, inner_y;
  const char* closing;  // the end of the closing trace
};

void PrintTo(const BoxOverCase& c, std::ostream* os) { *os << c.name; }

class BoxOverCheck : public ShadowTest, public ::testing::WithParamInterface<BoxOverCase> {};

TEST_P(BoxOverCheck, ZeroPassesAndTheFirstFailingTestStops) {
  const BoxOverCase& c = GetParam();
  Box box;
  box.shadow_left = c.left;
  box.shadow_right = c.right;
  box.shadow_bottom = c.bottom;
  box.shadow_top = c.top;
  box.inner_x = c.inner_x;
  box.inner_y = c.inner_y;
  UseTestLevel(2);
  // Grey 13 as raised by the set-up, blur 5 as lowered: step width 0.25.
  SquareShadow(box, 13, 5, diagnostics(), out());
  EXPECT_EQ(Kinds(Records()), Repeated(9, "cll") + "#");
  const std::string closing = Records().back();
  ASSERT_GE(closing.size(), strlen(c.closing));
  EXPECT_EQ(closing.substr(closing.size() - strlen(c.closing)), c.closing) << closing;
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, BoxOverCheck,
    ::testing::Values(
        // Length of the bottom band: ay is still that of step 8.
        BoxOverCase{"BottomLength", 0, 2, -2, 5, 0.5, 0, " ay=4.0 i(9))"},
        BoxOverCase{"BottomHeight", 0, 20.125, -1, 10, 15, 0, "(ax=17.9 ay=-0.1 i(9))"},
        BoxOverCase{"RightWidth", 0, 20, -5, 10, 19, 0, "(ax=-0.1 ay=3.9 i(9))"},
        BoxOverCase{"RightHeight", 0, 20, -5, 1, 15, 0, "(ax=3.9 ay=-0.1 i(9))"},
        // Bottom height and right height fail together: the bottom's test
        // comes first and leaves ax of the first test.
        BoxOverCase{"BottomBeforeRight", 0, 20.125, -1, 1, 15, 0, "(ax=17.9 ay=-0.1 i(9))"}),
    [](const ::testing::TestParamInfo<BoxOverCase>& info) { return info.param.name; });

TEST_F(ShadowTest, SquareClosingTraceAfterAFullRun) {
  PickRange(0, 0, 100, 50);
  UseTestLevel(2);
  Shade();
  EXPECT_EQ(Records().back(), "#    iGRAY(13)  Box-over-check(ax=1.3 ay=46.5 i(13))");
  const std::string out = Out();
  const std::string closing = "#    iGRAY(13)  Box-over-check(ax=1.3 ay=46.5)\n";
  ASSERT_GE(out.size(), closing.size());
  EXPECT_EQ(out.substr(out.size() - closing.size()), closing);
}

// --- Exact records of the round-cornered shadow -------------------------------

TEST_F(ShadowTest, RoundSolidIsOneStepWithBothColours) {
  PickRange(0, 0, 100, 50);
  Choose(2, 1, 3, 3, 0);
  Shade();
  // bx 0.15 sets both ends back by 0.15 x 13 = 1.95; the band keeps its full
  // thickness 2.4, the corner sector the radius 4 + 2.4.
  EXPECT_EQ(Records(), (std::vector<std::string>{
                           "lc10 #f8f8f8", "lc10 #222222",
                           "sl 4.750000000000 -0.400000000000 4.750000000000 -2.800000000000 "
                           "96.400000000000 -2.800000000000 96.400000000000 -0.400000000000",
                           "sl 100.400000000000 45.250000000000 100.400000000000 3.600000000000 "
                           "102.800000000000 3.600000000000 102.800000000000 45.250000000000",
                           "so 4.7500000000 -0.4000000000 2.4000000000 1.0000000000 0.0000000000 "
                           "3.1415926536 1.5707963268 0.01",
                           "so 96.4000000000 3.6000000000 6.4000000000 1.0000000000 0.0000000000 "
                           "4.7123889804 1.5707963268 4.00",
                           "so 100.4000000000 45.2500000000 2.4000000000 1.0000000000 0.0000000000 "
                           "0.0000000000 1.5707963268 0.01"}));
}

// Every step of the round shadow at the defaults: the records of the run
// tests/runs/round-steps.run (/f5 on the same range).
TEST_F(ShadowTest, RoundGradientStepsThinTheBand) {
  PickRange(0, 0, 100, 50);
  settings.frame_style = 5;
  Shade();
  EXPECT_EQ(FirstDifferentRecord(Records(), ShadowRecordsOfRun("round-steps")), "");
  // The caps of the first step have the full thickness 2.4, those of the last 1.26.
  ASSERT_EQ(Records().size(), 78u);
  EXPECT_EQ(Records()[3],
            "so 5.2700000000 -0.4000000000 2.4000000000 1.0000000000 0.0000000000 "
            "3.1415926536 1.5707963268 0.01");
  EXPECT_EQ(Records()[77],
            "so 100.4000000000 44.7300000000 1.2600000000 1.0000000000 0.0000000000 "
            "0.0000000000 1.5707963268 0.01");
}

// The three conditions are strict: on a hand-made geometry with exact insets
// (step width 0.25) the band's thickness reaches 0 at step 4, the bottom
// band's height at step 8 and the right band's width at step 12.
TEST_F(ShadowTest, RoundPiecesOfNoSizeAreLeftOut) {
  Box box;
  box.shadow_x = 0.5;
  box.shadow_left = 0;
  box.shadow_right = 21.5;
  box.shadow_bottom = -1;
  box.shadow_top = 10;
  box.inner_x = 20;
  box.inner_y = 0;
  RoundShadow(box, 13, 5, diagnostics(), out());
  EXPECT_EQ(Kinds(Records()), Repeated(4, "cllooo") + Repeated(4, "cll") + Repeated(4, "cl") + "c");
  EXPECT_EQ(ColourRecords(Records()), Colours(GreysUpTo(13)));
}

TEST_F(ShadowTest, RoundShadowPointsPerLevel) {
  PickRange(0, 0, 100, 50);
  Choose(2, 3, 3, 3, 1);
  Shade();
  std::vector<std::string> points;
  for (const std::string& r : Records()) {
    if (KindOf(r) == 'p') points.push_back(r);
  }
  ASSERT_EQ(points.size(), 26u);
  for (size_t k = 0; k < points.size(); k += 2) {
    EXPECT_EQ(points[k], "pt 9.270000000000 3.670000000000 ");
    EXPECT_EQ(points[k + 1], "pt 96.330000000000 40.730000000000 ");
  }
}

TEST_F(ShadowTest, RoundShadowStartsWithItsCornerPointAtLevelTwo) {
  PickRange(0, 0, 100, 50);
  Choose(2, 3, 3, 3, 2);
  Shade();
  ASSERT_GT(Records().size(), 10u);
  EXPECT_EQ(Records()[10], "pt 102.800000000000 -2.800000000000 ");
}

}  // namespace
}  // namespace sb
