// The input scan over small exchange files: one case per record kind and per
// rule of the record grammar that is easy to get wrong.
#include "exchange/scan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/line_ends.h"
#include "tests/support/record_lines.h"
#include "tests/support/stage_fixture.h"

namespace sb {
namespace {

template <typename T, size_t N>
void DumpArray(std::ostream& os, const char* name, const T (&values)[N]) {
  os << name << '=';
  for (const T& v : values) os << v << ',';
  os << '\n';
}

// What the stages after the scan read (the ScanState, the snapshots and the
// traces' marker) as text.
std::string DumpReadLater(const ScanResult& r) {
  const ScanState& s = r.scan;
  const AttributeSnapshots& a = r.snapshots;
  std::ostringstream os;
  os.precision(17);
  DumpArray(os, "PX", s.PX);
  DumpArray(os, "PY", s.PY);
  os << s.iPOINT << ' ' << s.iPOINTcnt << ' ' << s.PNX1 << ' ' << s.PNY1 << ' ' << s.PNX2 << ' '
     << s.PNY2 << '\n';
  os << s.COLOR << ' ' << s.TYPE << ' ' << s.LAYER << ' ' << s.GROUP << ' ' << s.TENS << ' '
     << s.MOJIS << ' ' << s.MOJIK << ' ' << s.ZOKU << '\n';
  os << a.COLORi << ' ' << a.TYPEi << ' ' << a.LAYERi << ' ' << a.GROUPi << ' ' << a.TENSi << ' '
     << a.MOJISi << ' ' << a.MOJIWi << ' ' << a.MOJIHi << ' ' << a.MOJIDi << ' ' << a.MOJICi << ' '
     << a.MOJIKi << '\n';
  os << "stepcnt " << r.traces.stepcnt << ", read failed " << r.read_failed << '\n';
  return os.str();
}

// Every field of a ScanResult as text, so that a case can check that a record
// changed nothing at all.
std::string Dump(const ScanResult& r) {
  const RecordGrammarState& g = r.grammar;
  std::ostringstream os;
  os.precision(17);
  os << DumpReadLater(r);
  DumpArray(os, "MOJI_W", g.MOJI_W);
  DumpArray(os, "MOJI_H", g.MOJI_H);
  DumpArray(os, "MOJI_D", g.MOJI_D);
  DumpArray(os, "MOJI_C", g.MOJI_C);
  DumpArray(os, "G_SCALE", g.G_SCALE);
  os << g.CX << ' ' << g.CY << ' ' << g.CR << ' ' << g.SK << ' ' << g.EK << ' ' << g.HP << ' '
     << g.JK << ' ' << g.iCi_cnt << '\n';
  os << g.ChX << ' ' << g.ChY << ' ' << g.ChDX << ' ' << g.ChDY << " [" << g.ChSTR << "]\n";
  DumpArray(os, "KX", g.KX);
  DumpArray(os, "KY", g.KY);
  os << g.ILINEx1 << ' ' << g.ILINEy1 << ' ' << g.ILINEx2 << ' ' << g.ILINEy2 << ' ' << g.iLine_cnt
     << ' ' << r.traces.stepcnt << ' ' << g.isZUSUN << '\n';
  os << g.iPL << ' ' << g.iPLcounter << ' ' << g.iPLcnt << ' ' << g.iKtensu << ' ' << g.KYleng
     << ' ' << g.iLengK << '\n';
  return os.str();
}

// The scan runs on the stage fixture's in-memory exchange file (StageTest::Scan).
class ScanTest : public StageTest {};

struct ScanCase {
  const char* name;
  std::string input;
  std::function<void(const ScanResult&)> check;  // what the scan captured
  std::string work = "";                         // the echoed records, as written
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanTableTest : public ScanTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTableTest, CapturesTheRecords) {
  const ScanCase& c = GetParam();
  const ScanResult r = Scan(c.input);
  EXPECT_FALSE(r.read_failed);
  c.check(r);
  EXPECT_EQ(Work(), c.work);
  EXPECT_EQ(Out(), "");  // traces belong to test level 3 only
}

// For records that must leave every field at its start value.
void Unchanged(const ScanResult& r) { EXPECT_EQ(Dump(r), Dump(ScanResult{})); }

const std::string k300 = "hn1 2 3 4" + std::string(245, ' ') + "lc7" + std::string(42, ' ') + "\n";
// The UTF-8 byte-order mark that some editors put at the start of a file.
const std::string kBom = "\xEF\xBB\xBF";

const ScanCase kCases[] = {
    {"EmptyFile", "", Unchanged},
    {"IgnoredKinds", "lq 5\npx 1\nk 3\nx\n\nb\nba\nhx 1\nhc 1 2\nhcx 1 2\n", Unchanged},
    // A NUL byte ends the record: the form character of "hp" and the "1" of
    // "hh" are beyond its end.
    {"NulByteEndsTheRecord", std::string("hp\0 1 2\nhh\0 1\n", 14), Unchanged},
    // "hn": the blank after the tag may be missing.
    {"RangeWithoutBlank", "hn1 2 3 4\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PNX1, 1);
       EXPECT_EQ(r.scan.PNY1, 2);
       EXPECT_EQ(r.scan.PNX2, 3);
       EXPECT_EQ(r.scan.PNY2, 4);
     }},
    {"RangeWithBlank", "hn -1.5 2e1 3 4\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PNX1, -1.5);
       EXPECT_EQ(r.scan.PNY1, 20);
       EXPECT_EQ(r.scan.PNY2, 4);
     }},
    {"RangeBehindAByteOrderMark", kBom + "hn 1 2 3 4\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PNX1, 1);
       EXPECT_EQ(r.scan.PNY1, 2);
       EXPECT_EQ(r.scan.PNX2, 3);
       EXPECT_EQ(r.scan.PNY2, 4);
     }},
    {"FieldThatDoesNotConvertStopsTheRecord", "hn 9 9 9 9\nhn 1 2 x 4\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PNY1, 2);
       EXPECT_EQ(r.scan.PNX2, 9);
       EXPECT_EQ(r.scan.PNY2, 9);  // "4" converts, but comes after the failed field
     }},
    // A corner that is not finite gives none: the record stops there, as at a
    // field that is no number, and a file of such records picks no range.
    {"RangeThatIsNoNumberPicksNothing", "hn nan inf 10 10\nhn -inf 1 2 3\nhn 1e999 0 0 0\n",
     [](const ScanResult& r) {
       EXPECT_FALSE(r.scan.range_picked);
       EXPECT_EQ(Dump(r), Dump(ScanResult{}));
     }},
    {"NonFiniteCornerStopsTheRecord", "hn 9 9 9 9\nhn 1 nan 3 4\n",
     [](const ScanResult& r) {
       EXPECT_TRUE(r.scan.range_picked);
       EXPECT_EQ(r.scan.PNX1, 1);
       EXPECT_EQ(r.scan.PNY1, 9);
       EXPECT_EQ(r.scan.PNX2, 9);  // "3" is finite, but comes after the corner that is not
       EXPECT_EQ(r.scan.PNY2, 9);
     }},
    {"LaterRangeAfterOneThatIsNoNumber", "hn nan inf 10 10\nhn 1 2 3 4\n",
     [](const ScanResult& r) {
       EXPECT_TRUE(r.scan.range_picked);
       EXPECT_EQ(r.scan.PNX1, 1);
       EXPECT_EQ(r.scan.PNY2, 4);
     }},
    // "hp": the form character stands at position 4.
    {"PointBlankForm", "hp1 10 20\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PX[1], 10);
       EXPECT_EQ(r.scan.PY[1], 20);
       EXPECT_EQ(r.scan.iPOINT, 1);
       EXPECT_EQ(r.scan.iPOINTcnt, 1);
     }},
    {"PointPlusForm", "hp1+10 20\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PX[1], 10);
       EXPECT_EQ(r.scan.PY[1], 20);
       EXPECT_EQ(r.scan.iPOINTcnt, 1);
     }},
    {"PointSlashForm", "hp2/ 10 20\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PX[2], 10);
       EXPECT_EQ(r.scan.PY[2], 20);
       EXPECT_EQ(r.scan.iPOINT, 2);
     }},
    {"PointMinusFormReadsNoSign", "hp1-5 6\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PX[1], 5);
       EXPECT_EQ(r.scan.PY[1], 6);
     }},
    {"PointWithTwoDigitIndexIgnored", "hp12 10 20\n", Unchanged},
    {"PointWithOtherFormIgnored", "hp1* 10 20\nhp1\nhp\n", Unchanged},
    {"PointOutsideTheTableCountedNotStored", "hp5 1 2\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.iPOINT, 5);
       EXPECT_EQ(r.scan.iPOINTcnt, 1);
       for (int i = 0; i <= kMostPointIndex; ++i) EXPECT_EQ(r.scan.PX[i] + r.scan.PY[i], 0) << i;
     }},
    {"PointIndexBounds", "hp0 1 2\nhp3 7 8\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PX[0], 1);
       EXPECT_EQ(r.scan.PY[3], 8);
       EXPECT_EQ(r.scan.iPOINT, 3);
     }},
    {"PointAgainReplaces", "hp1 10 20\nhp1 30 40\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PX[1], 30);
       EXPECT_EQ(r.scan.PY[1], 40);
       EXPECT_EQ(r.scan.iPOINTcnt, 2);
     }},
    {"PointWithoutIndexUsesTheLastIndex", "hp2 1 1\nhpx 5 6\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.iPOINT, 2);
       EXPECT_EQ(r.scan.iPOINTcnt, 2);
       EXPECT_EQ(r.scan.PX[2], 5);
       EXPECT_EQ(r.scan.PY[2], 6);
     }},
    // Markers.
    {"MarkerNeedsOneAtPosition4", "hh 1\n",
     [](const ScanResult& r) { EXPECT_EQ(r.traces.stepcnt, 2); }},
    {"MarkerWithOtherFourthCharacterIgnored", "hh 2\nhh\nhh1\n", Unchanged},
    {"MarkerOfLastRecordWins", "hq\n 0 0 1 1\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.traces.stepcnt, 3);
       EXPECT_EQ(r.grammar.iLine_cnt, 1);
     }},
    {"MarkerQAfterSegment", " 0 0 1 1\nhq\n",
     [](const ScanResult& r) { EXPECT_EQ(r.traces.stepcnt, 1); }},
    {"HorizontalSegment", " 0 5 9 5\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.iLine_cnt, 1);
       EXPECT_EQ(r.traces.stepcnt, 3);
     }},
    {"VerticalSegment", " 7 0 7 -3\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.iLine_cnt, 1);
       EXPECT_EQ(r.traces.stepcnt, 3);
     }},
    {"SegmentOfZeroLength", " 5 5 5 5\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.ILINEx2, 5);
       EXPECT_EQ(r.grammar.iLine_cnt, 0);
       EXPECT_EQ(r.traces.stepcnt, 0);
     }},
    // Tables: "hs" skips character 3, the "hc" tables character 4.
    {"ScaleSkipsThirdCharacter", "hs12 3\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.G_SCALE[0], 2);
       EXPECT_EQ(r.grammar.G_SCALE[1], 3);
       EXPECT_EQ(r.grammar.G_SCALE[2], 1.0);
     }},
    {"ScaleAllSixteen", "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.G_SCALE[0], 1);
       EXPECT_EQ(r.grammar.G_SCALE[15], 16);
     }},
    {"SizeTablesSkipFourthCharacter", "hcw91 2\nhch 3 4 5 6 7 8 9 10 11 12 13\nhcd-7\nhcc71 2\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.MOJI_W[1], 1);
       EXPECT_EQ(r.grammar.MOJI_W[2], 2);
       EXPECT_EQ(r.grammar.MOJI_W[0], 0);
       EXPECT_EQ(r.grammar.MOJI_H[1], 3);
       EXPECT_EQ(r.grammar.MOJI_H[10], 12);
       EXPECT_EQ(r.grammar.MOJI_D[1], 7);
       EXPECT_EQ(r.grammar.MOJI_C[1], 1);
       EXPECT_EQ(r.grammar.MOJI_C[2], 2);
     }},
    // Attributes and their r.snapshots.
    {"FirstValueIsTheSnapshot", "lc5\nlc7\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.COLOR, 7);
       EXPECT_EQ(r.snapshots.COLORi, 5);
     }},
    {"FirstValueBehindAByteOrderMark", kBom + "lc5\nlc7\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.COLOR, 7);
       EXPECT_EQ(r.snapshots.COLORi, 5);
     }},
    {"TwentyLeavesTheSnapshotOpen", "lc20\nlc7\nlc9\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.COLOR, 9);
       EXPECT_EQ(r.snapshots.COLORi, 7);
     }},
    {"ColourWithoutNumberFirst", "lc\nlc7\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.COLOR, 7);
       EXPECT_EQ(r.snapshots.COLORi, 1);
     }},
    {"HexadecimalAttributes", "lg1f\nly14\nly a\npn10\nlt 3\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.snapshots.GROUPi, 31);
       EXPECT_EQ(r.scan.LAYER, 10);
       EXPECT_EQ(r.snapshots.LAYERi, 10);  // 14 is 20 in hexadecimal: still open
       EXPECT_EQ(r.scan.TENS, 16);
       EXPECT_EQ(r.snapshots.TENSi, 16);
       EXPECT_EQ(r.snapshots.TYPEi, 3);
     }},
    {"TextKind", "cc4\ncc5\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.MOJIK, 5);
       EXPECT_EQ(r.snapshots.MOJIKi, 4);
     }},
    {"SizeClassThenExplicitSize", "cn3\ncn0 2 2 1 1\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.MOJIS, 0);
       EXPECT_EQ(r.snapshots.MOJISi, 3);
       EXPECT_EQ(r.snapshots.MOJIWi, -20.0);
       EXPECT_EQ(r.snapshots.MOJIHi, 20.0);
       EXPECT_EQ(r.snapshots.MOJIDi, 20.0);
       EXPECT_EQ(r.snapshots.MOJICi, 20);
       EXPECT_EQ(r.grammar.MOJI_W[0], 2);
       EXPECT_EQ(r.grammar.MOJI_H[0], 2);
       EXPECT_EQ(r.grammar.MOJI_D[0], 1);
       EXPECT_EQ(r.grammar.MOJI_C[0], 1);
     }},
    {"ExplicitSizeThenSizeClass", "cn0 2.5 2.5 0.5 1\ncn4\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.MOJIS, 4);
       EXPECT_EQ(r.snapshots.MOJISi, 0);
       EXPECT_EQ(r.snapshots.MOJIWi, 2.5);
       EXPECT_EQ(r.snapshots.MOJIHi, 2.5);
       EXPECT_EQ(r.snapshots.MOJIDi, 0.5);
       EXPECT_EQ(r.snapshots.MOJICi, 1);
     }},
    {"SizeWithQuoteIgnored", "cn\"3\n", Unchanged},
    {"SizeClassWithoutNumberTakesTheCurrentOne", "cn\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.MOJIS, 1);
       EXPECT_EQ(r.snapshots.MOJISi, 1);
     }},
    // "ci" sets its defaults before reading.
    {"CircleIsAFullCircle", "ci 1 2 3 10 20 1 0\nci 5 5 2\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.CX, 5);
       EXPECT_EQ(r.grammar.CR, 2);
       EXPECT_EQ(r.grammar.SK, 0.0);
       EXPECT_EQ(r.grammar.EK, 360.0);
       EXPECT_EQ(r.grammar.HP, -2.0);
       EXPECT_EQ(r.grammar.JK, 0.0);
       EXPECT_EQ(r.grammar.iCi_cnt, 2);
     }},
    {"CircleWithoutFieldsStillCountsAndResets", "ci 1 2 3 10 20 1 7\nci\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.CX, 1);
       EXPECT_EQ(r.grammar.JK, 0.0);
       EXPECT_EQ(r.grammar.iCi_cnt, 2);
     }},
    // Text records: every "c" record but "cc", "cn" and "ci".
    {"TextKeepsTheFirstWord", "cx 1 2 3 4 \"two words\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.ChX, 1);
       EXPECT_EQ(r.grammar.ChDY, 4);
       EXPECT_STREQ(r.grammar.ChSTR, "two");
     }},
    {"TextWithoutBlanks", "ch1 2 3 4\"abc\n",
     [](const ScanResult& r) { EXPECT_STREQ(r.grammar.ChSTR, "abc"); }},
    {"TextWithoutQuoteKeepsTheText", "ch 1 2 3 4 \"first\nch 5 6 7 8 second\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.ChX, 5);
       EXPECT_STREQ(r.grammar.ChSTR, "first");
     }},
    {"TextBoundedTo127", "ch 1 2 3 4 \"" + std::string(200, 'w') + "\n",
     [](const ScanResult& r) { EXPECT_EQ(std::string(r.grammar.ChSTR), std::string(127, 'w')); }},
    // The rest.
    {"Point", "pt 3 -4\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.KX[1], 3);
       EXPECT_EQ(r.grammar.KY[1], -4);
     }},
    {"PolylineThenComment", "pl\npl\n# c\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.iPL, 0);
       EXPECT_EQ(r.grammar.iPLcnt, 2);
       EXPECT_EQ(r.grammar.iLengK, Period);
     },
     "# c\r\n"},
    {"Polyline", "pl\n",
     [](const ScanResult& r) {
       EXPECT_EQ(r.grammar.iPL, 1);
       EXPECT_EQ(r.grammar.iPLcnt, 1);
       EXPECT_EQ(r.grammar.iLengK, Period);
     }},
    {"AttributeZ", "z 7\n", [](const ScanResult& r) { EXPECT_EQ(r.scan.ZOKU, 7); }},
    {"Connection", "bz\n", [](const ScanResult& r) { EXPECT_EQ(r.grammar.isZUSUN, 1); }, "bz\r\n"},
    // Long lines: each piece of 254 characters is a record of its own.
    {"Line300CharactersIsTwoRecords", k300,
     [](const ScanResult& r) {
       EXPECT_EQ(r.scan.PNY2, 4);
       EXPECT_EQ(r.scan.COLOR, 7);
     }},
    // Echo: "#" and "bz" only, in input order, each with a line end.
    {"CommentsAndConnectionsEchoedInOrder", "# one\r\nlc5\nbz 1 2\r\nb z\n#\n#last",
     [](const ScanResult& r) { EXPECT_EQ(r.snapshots.COLORi, 5); },
     "# one\r\nbz 1 2\r\n#\r\n#last\r\n"},
    {"LoneCarriageReturnEchoed", "# a\rb\n", [](const ScanResult&) {}, "# a\rb\r\n"},
    {"LongCommentCutIntoOneRecordPerLine", "#" + std::string(299, 'x') + "\n#2\n",
     [](const ScanResult&) {}, "#" + std::string(253, 'x') + "\r\n#2\r\n"},
    {"LongCommentRestDispatchedOnItsOwn", "#" + std::string(253, 'x') + "# rest\n",
     [](const ScanResult&) {}, "#" + std::string(253, 'x') + "\r\n# rest\r\n"},
    {"LongConnectionCut", "bz" + std::string(300, 'y'), [](const ScanResult&) {},
     "bz" + std::string(252, 'y') + "\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Records, ScanTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A run leaves the values of the grammar's own records unread. What the later
// stages read, the echo and the traces must come out as when every value is
// read: for each case above alone, and for all of them in one file, where
// each record meets the values that the ones before it left.
TEST_F(ScanTest, LeavingTheGrammarsValuesUnreadChangesNothingThatIsRead) {
  std::vector<std::pair<std::string, std::string>> inputs;
  std::string all_cases;
  for (const ScanCase& c : kCases) {
    inputs.emplace_back(c.name, c.input);
    all_cases += c.input + "\n";
  }
  inputs.emplace_back("all cases in one file", all_cases);
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    UseTestLevel(3);
    console().out.clear();
    const std::string every_value = DumpReadLater(Scan(input, kLineLimit, RecordValues::kAll));
    const std::string work = Work();
    const std::string out = Out();
    UseTestLevel(3);
    console().out.clear();
    EXPECT_EQ(DumpReadLater(Scan(input, kLineLimit, RecordValues::kReadLater)), every_value);
    EXPECT_EQ(FirstDifference(Work(), work), "same");
    EXPECT_EQ(FirstDifference(Out(), out), "same");
  }
}

// Runs of comments of every kind over several read buffers: runs that a
// refill of the buffer cuts, runs broken by other records, comments with LF
// or no line end, comments longer than a piece and a "bz" record among them.
// The echo is what echoing each piece alone writes.
TEST_F(ScanTest, EchoesRunsOfCommentsAsEachPieceAloneWould) {
  std::string input;
  for (int i = 0; input.size() < 200000; ++i) {
    input += "# comment " + std::to_string(i) + std::string(static_cast<size_t>(i % 50), '-');
    input += i % 17 == 0 ? "\n" : "\r\n";
    if (i % 11 == 0) input += "lc" + std::to_string(i % 9) + "\r\n";
    if (i % 23 == 0) input += "bz\r\n";
    if (i % 29 == 0) input += "#" + std::string(252 + static_cast<size_t>(i % 5), 'x') + "\r\n";
    if (i % 31 == 0) input += "# a comment with\ra lone CR\r\n";
  }
  input += "# the last comment, without a line end";
  Scan(input);
  EXPECT_EQ(FirstDifference(Work(), EchoedRecords(input)), "same");
}

TEST_F(ScanTest, StopsAtTheLineLimit) { EXPECT_EQ(Scan("lc5\nlc6\nlc7\n", 2).scan.COLOR, 6); }

TEST_F(ScanTest, EachPieceCountsAsALine) {
  const ScanState scan = Scan(k300 + "lt4\n", 1).scan;
  EXPECT_EQ(scan.PNX1, 1);
  EXPECT_EQ(scan.COLOR, 1);  // the second piece is the second line
}

TEST_F(ScanTest, TracesEveryLineAtTestLevel3) {
  UseTestLevel(3);
  Scan("lc5\n#c\nhq");
  const std::string head = "## ---- VX_PATTERN()  vxk_temp.txt processing --------\n";
  EXPECT_EQ(Out(), head + "##  jd_x=0/2 : jd_x/jd_xmax  jd_limit=50000\n##  buf=(lc5\n)\n" + head +
                       "##  jd_x=1/2 : jd_x/jd_xmax  jd_limit=50000\n##  buf=(#c\n)\n" + head +
                       "##  jd_x=2/2 : jd_x/jd_xmax  jd_limit=50000\n##  buf=(hq)\n");
  EXPECT_EQ(Work(), "#c\r\n");
}

TEST_F(ScanTest, TracesStoredPointsOfTheBlankSlashAndMinusForms) {
  struct {
    const char* record;
    const char* trace;  // after the three lines of every record
  } const cases[] = {
      {"hp1 10 20.456\n", "##  hp1   10.00 20.46 \n"},
      {"hp2/ 3 4\n", "##  hp2/  3.00 4.00 \n"},
      {"hp0-5 6\n", "##  hp0-  5.00 6.00 \n"},
      {"hp1+5 6\n", ""},
      {"hp12 5 6\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    UseTestLevel(3);  // a new work file
    console().out.clear();
    Scan(c.record);
    const std::string out = Out();
    const size_t buf_line = out.find("##  buf=(");
    ASSERT_NE(buf_line, std::string::npos);
    const size_t after = out.find(")\n", buf_line);
    EXPECT_EQ(out.substr(after + 2), c.trace);
  }
}

}  // namespace
}  // namespace sb
