// The exact text of every output record, and the attribute restore.
#include "exchange/emit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/stage_fixture.h"

namespace sb {
namespace {

struct EmitCase {
  const char* name;
  std::function<void(RecordWriter&)> emit;
  std::string text;  // with "\n" for the line end
};

class EmitterTest : public StageTest {};

TEST_F(EmitterTest, WritesExactlyOneRecord) {
  const EmitCase cases[] = {
      {"Sen", [](RecordWriter& w) { Sen(w, -1.5, 0, 2, 3); },
       " -1.500000000000 0.000000000000 2.000000000000 3.000000000000 \n"},
      {"Sen without exponent", [](RecordWriter& w) { Sen(w, 1e20, -1e-13, 0.7e-12, 2.0 / 3); },
       " 100000000000000000000.000000000000 -0.000000000000 0.000000000001 0.666666666667 \n"},
      {"Ten", [](RecordWriter& w) { Ten(w, 1, -2.25); }, "pt 1.000000000000 -2.250000000000 \n"},
      {"Lcout", [](RecordWriter& w) { Lcout(w, 3); }, "lc3 \n"},
      {"Ltout", [](RecordWriter& w) { Ltout(w, -1); }, "lt-1 \n"},
      {"S16RGBout keeps leading zeros", [](RecordWriter& w) { S16RGBout(w, 255); },
       "lc10 #0000ff\n"},
      {"S16RGBout", [](RecordWriter& w) { S16RGBout(w, 16316664); }, "lc10 #f8f8f8\n"},
      {"S16RGBout black", [](RecordWriter& w) { S16RGBout(w, 0); }, "lc10 #000000\n"},
      {"SRGBout", [](RecordWriter& w) { SRGBout(w, 255, 128, 0); }, "lc10 #ff8000\n"},
      {"SRGBout carries", [](RecordWriter& w) { SRGBout(w, 0, 256, 0); }, "lc10 #010000\n"},
      {"SL2out", [](RecordWriter& w) { SL2out(w, 1, 2, 3, 4); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000\n"},
      {"SL3out", [](RecordWriter& w) { SL3out(w, 1, 2, 3, 4, 5, -6); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000 5.000000000000 "
       "-6.000000000000\n"},
      {"SL4out", [](RecordWriter& w) { SL4out(w, FillFigures::kFull, 1, 2, 3, 4, 5, 6, 7, 8.125); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000 5.000000000000 "
       "6.000000000000 7.000000000000 8.125000000000\n"},
      {"SL4out with short figures",
       [](RecordWriter& w) { SL4out(w, FillFigures::kShort, 1, 2.346, 3, 4, 5, 6, 7, -8.5); },
       "sl 1.00 2.35 3.00 4.00 5.00 6.00 7.00 -8.50\n"},
      {"SCout", [](RecordWriter& w) { SCout(w, 1, 2, 4, 1, 0, PAI / 2, PAI / 2, 0.5); },
       "sc 1.0000000000 2.0000000000 4.0000000000 1.0000000000 0.0000000000 1.5707963268 "
       "1.5707963268 0.50\n"},
      {"SEout", [](RecordWriter& w) { SEout(w, -1, 0, 0.25, 1, 0, PAI, PAI / 2, 12.346); },
       "se -1.0000000000 0.0000000000 0.2500000000 1.0000000000 0.0000000000 3.1415926536 "
       "1.5707963268 12.35\n"},
      {"SOout", [](RecordWriter& w) { SOout(w, 3, 4, 5, 1, 0, 0, PAI / 2, 2); },
       "so 3.0000000000 4.0000000000 5.0000000000 1.0000000000 0.0000000000 0.0000000000 "
       "1.5707963268 2.00\n"},
      {"Cnout", [](RecordWriter& w) { Cnout(w, 4); }, "cn4 \n"},
      {"MojiOutS", [](RecordWriter& w) { MojiOutS(w, 1, 2, "abc def"); },
       "ch 1.000000 2.000000 3 0 \"abc def\n"},
      {"MojiOutSD writes the value last", [](RecordWriter& w) { MojiOutSD(w, 1, 2, 3.456, "abc"); },
       "ch 1.000000 2.000000 3 0 \"abc 3.46\n"},
      {"MojiOutD1", [](RecordWriter& w) { MojiOutD1(w, -1.5, 0.1234567, -5); },
       "ch -1.500000 0.123457 3 0 \"-5\n"},
      {"MojiOutD2", [](RecordWriter& w) { MojiOutD2(w, 1, 2, 3, 40); },
       "ch 1.000000 2.000000 3 0 \"3,40\n"},
      {"Kci", [](RecordWriter& w) { Kci(w, 1, 2, 3); },
       "ci 1.000000000000 2.000000000000 3.000000000000 \n"},
      {"Kdci", [](RecordWriter& w) { Kdci(w, 10, 20, 4, 180, 270, 1, 0); },
       "ci 10.000000000000 20.000000000000 4.000000000000 180.000000000000 270.000000000000 "
       "1.000000000000 0.000000000000 \n"},
  };
  for (const EmitCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseTestLevel(0);  // a fresh work file for each case
    c.emit(fpw());
    EXPECT_EQ(Work(), CrLf(c.text));
  }
}

TEST(LengSen, IsTheDistanceOfTheTwoPoints) {
  EXPECT_EQ(LengSen(0, 0, 3, 4), 5.0);
  EXPECT_EQ(LengSen(2, -1, -1, 3), 5.0);
  EXPECT_EQ(LengSen(1.5, 1.5, 1.5, 1.5), 0.0);
  EXPECT_DOUBLE_EQ(LengSen(0, 0, 1, 1), std::sqrt(2.0));
}

struct RestoreCase {
  const char* name;
  std::function<void(AttributeSnapshots&)> captured;
  std::string text;
};

class RestoreTest : public StageTest {};

TEST_F(RestoreTest, WritesTheSnapshotsBack) {
  const std::string kPlain = "lg14\nly14\nlt20\nlc20\n";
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
    AttributeSnapshots snapshots;
    c.captured(snapshots);
    IniZokusei(fpw(), snapshots);
    EXPECT_EQ(Work(), CrLf(c.text));
  }
}

}  // namespace
}  // namespace sb
