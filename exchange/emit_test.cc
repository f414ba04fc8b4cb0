// The exact text of every output record, and the attribute restore.
#include "exchange/emit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/stage_fixture.h"

namespace sb {
namespace {

// One call of an emitter and the exact text it must leave. The lambda holds the arguments, so that
// emitters with different parameters fit one table.
struct EmitCase {
  const char* name;
  std::function<void(RecordWriter&)> emit;
  std::string text;  // with "\n" for the line end
};

class EmitterTest : public StageTest {};

// Compares the whole work file with the expected text, so a lost blank before the line end or a
// second record fails as surely as a wrong digit.
TEST_F(EmitterTest, WritesExactlyOneRecord) {
  // Several values sit where a format could go wrong: 1e20 would gain an exponent under %g,
  // 0.7e-12 rounds up to 1 in the last of twelve decimals, and 16316664 is 0xF8F8F8, the first
  // shade of the palette.
  const EmitCase cases[] = {
      {"WriteSegment", [](RecordWriter& w) { WriteSegment(w, -1.5, 0, 2, 3); },
       " -1.500000000000 0.000000000000 2.000000000000 3.000000000000 \n"},
      {"WriteSegment without exponent",
       [](RecordWriter& w) { WriteSegment(w, 1e20, -1e-13, 0.7e-12, 2.0 / 3); },
       " 100000000000000000000.000000000000 -0.000000000000 0.000000000001 0.666666666667 \n"},
      {"WritePoint", [](RecordWriter& w) { WritePoint(w, 1, -2.25); },
       "pt 1.000000000000 -2.250000000000 \n"},
      {"WritePen", [](RecordWriter& w) { WritePen(w, 3); }, "lc3 \n"},
      {"WriteLineType", [](RecordWriter& w) { WriteLineType(w, -1); }, "lt-1 \n"},
      {"WriteColour keeps leading zeros", [](RecordWriter& w) { WriteColour(w, 255); },
       "lc10 #0000ff\n"},
      {"WriteColour", [](RecordWriter& w) { WriteColour(w, 16316664); }, "lc10 #f8f8f8\n"},
      {"WriteColour black", [](RecordWriter& w) { WriteColour(w, 0); }, "lc10 #000000\n"},
      {"WriteFilledQuad",
       [](RecordWriter& w) { WriteFilledQuad(w, FillFigures::kFull, 1, 2, 3, 4, 5, 6, 7, 8.125); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000 5.000000000000 "
       "6.000000000000 7.000000000000 8.125000000000\n"},
      {"WriteFilledQuad with short figures",
       [](RecordWriter& w) {
         // 2.346 lies clear of a rounding tie, so two decimals give 2.35 whatever the last bits of
         // its binary value are.
         WriteFilledQuad(w, FillFigures::kShort, 1, 2.346, 3, 4, 5, 6, 7, -8.5);
       },
       "sl 1.00 2.35 3.00 4.00 5.00 6.00 7.00 -8.50\n"},
      {"WriteFilledSector",
       [](RecordWriter& w) { WriteFilledSector(w, 3, 4, 5, 1, 0, 0, kPi / 2, 2); },
       "so 3.0000000000 4.0000000000 5.0000000000 1.0000000000 0.0000000000 0.0000000000 "
       "1.5707963268 2.00\n"},
      {"WriteArc", [](RecordWriter& w) { WriteArc(w, 10, 20, 4, 180, 270, 1, 0); },
       "ci 10.000000000000 20.000000000000 4.000000000000 180.000000000000 270.000000000000 "
       "1.000000000000 0.000000000000 \n"},
  };
  for (const EmitCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseTestLevel(0);  // a fresh work file for each case
    c.emit(out());
    EXPECT_EQ(Work(), CrLf(c.text));
  }
}

// `captured` changes only the fields that its case is about; the others keep the defaults of
// AttributeSnapshots.
struct RestoreCase {
  const char* name;
  std::function<void(AttributeSnapshots&)> captured;
  std::string text;
};

class RestoreTest : public StageTest {};

TEST_F(RestoreTest, WritesTheSnapshotsBack) {
  // What default snapshots give: group and layer 20 print as hexadecimal 14, type and colour as
  // decimal 20, and the defaults of the explicit size, the size class and pn write no record.
  const std::string kPlain = "lg14\nly14\nlt20\nlc20\n";
  // The cases stand on both sides of the limits: size class 10 is written and 11 is not, pn 9 is
  // written and 10 is not. A MOJIWi of 0.001 still writes its record although it prints as 0.00,
  // since the test is on the value and not on its text.
  const RestoreCase cases[] = {
      {"nothing captured", [](AttributeSnapshots&) {}, kPlain},
      {"group and layer in hexadecimal",
       [](AttributeSnapshots& s) {
         s.GROUPi = 31;
         s.LAYERi = 10;
         s.TYPEi = 2;
         s.COLORi = 3;
       },
       "lg1f\nlya\nlt2\nlc3\n"},
      {"negative group as its bits", [](AttributeSnapshots& s) { s.GROUPi = -1; },
       "lgffffffff\nly14\nlt20\nlc20\n"},
      {"size class 0", [](AttributeSnapshots& s) { s.MOJISi = 0; }, kPlain},
      {"size class 11", [](AttributeSnapshots& s) { s.MOJISi = 11; }, kPlain},
      {"size class 10", [](AttributeSnapshots& s) { s.MOJISi = 10; }, "cn10\n" + kPlain},
      {"size class negative", [](AttributeSnapshots& s) { s.MOJISi = -2; }, "cn-2\n" + kPlain},
      {"pn 9", [](AttributeSnapshots& s) { s.TENSi = 9; }, kPlain + "pn9\n"},
      {"pn 10", [](AttributeSnapshots& s) { s.TENSi = 10; }, kPlain},
      {"pn 0", [](AttributeSnapshots& s) { s.TENSi = 0; }, kPlain + "pn0\n"},
      {"pn negative", [](AttributeSnapshots& s) { s.TENSi = -3; }, kPlain + "pn-3\n"},
      {"explicit size 0", [](AttributeSnapshots& s) { s.MOJIWi = 0; }, kPlain},
      {"explicit size NaN", [](AttributeSnapshots& s) { s.MOJIWi = NAN; }, kPlain},
      {"explicit size",
       [](AttributeSnapshots& s) {
         s.MOJIWi = 2.5;
         s.MOJIHi = 2.5;
         s.MOJIDi = 0;
         s.MOJICi = 1;
       },
       "cn0 2.50 2.50 0.00 1\n" + kPlain},
      {"tiny explicit size", [](AttributeSnapshots& s) { s.MOJIWi = 0.001; },
       "cn0 0.00 20.00 20.00 20\n" + kPlain},
      {"everything, in order",
       [](AttributeSnapshots& s) {
         // Each optional record is present here, so the text fixes their order: cn0, then the size
         // class, the four attributes, and pn last.
         s.MOJIWi = 3;
         s.MOJIHi = 4;
         s.MOJIDi = 0.5;
         s.MOJICi = 2;
         s.MOJISi = 5;
         s.GROUPi = 1;
         s.LAYERi = 0;
         s.TYPEi = 1;
         s.COLORi = 5;
         s.TENSi = 2;
       },
       "cn0 3.00 4.00 0.50 2\ncn5\nlg1\nly0\nlt1\nlc5\npn2\n"},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseTestLevel(0);  // a new work file
    // Made anew for each case, so that no field set by an earlier one carries over.
    AttributeSnapshots snapshots;
    c.captured(snapshots);
    RestoreAttributes(out(), snapshots);
    EXPECT_EQ(Work(), CrLf(c.text));
  }
}

}  // namespace
}  // namespace sb
