// The exact text of every output record, and the attribute restore.
#include "exchange/emit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "driver/settings.h"
#include "driver/streams.h"
#include "tests/test_support.h"

namespace sb {
namespace {

// The text as it reaches the work file: every newline as CR LF.
std::string OnDisk(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

struct EmitCase {
  const char* name;
  std::function<int()> emit;
  std::string text;  // with "\n" for the line end
  int test_level = 0;
};

class EmitterTest : public StageTest {};

TEST_F(EmitterTest, WritesExactlyOneRecord) {
  const EmitCase cases[] = {
      {"Sen", [] { return Sen(-1.5, 0, 2, 3); },
       " -1.500000000000 0.000000000000 2.000000000000 3.000000000000 \n"},
      {"Sen without exponent", [] { return Sen(1e20, -1e-13, 0.7e-12, 2.0 / 3); },
       " 100000000000000000000.000000000000 -0.000000000000 0.000000000001 0.666666666667 \n"},
      {"Ten", [] { return Ten(1, -2.25); }, "pt 1.000000000000 -2.250000000000 \n"},
      {"Lcout", [] { return Lcout(3); }, "lc3 \n"},
      {"Ltout", [] { return Ltout(-1); }, "lt-1 \n"},
      {"S16RGBout keeps leading zeros", [] { return S16RGBout(255); }, "lc10 #0000ff\n"},
      {"S16RGBout", [] { return S16RGBout(16316664); }, "lc10 #f8f8f8\n"},
      {"S16RGBout black", [] { return S16RGBout(0); }, "lc10 #000000\n"},
      {"SRGBout", [] { return SRGBout(255, 128, 0); }, "lc10 #ff8000\n"},
      {"SRGBout carries", [] { return SRGBout(0, 256, 0); }, "lc10 #010000\n"},
      {"SL2out", [] { return SL2out(1, 2, 3, 4); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000\n"},
      {"SL3out", [] { return SL3out(1, 2, 3, 4, 5, -6); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000 5.000000000000 "
       "-6.000000000000\n"},
      {"SL4out", [] { return SL4out(1, 2, 3, 4, 5, 6, 7, 8.125); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000 5.000000000000 "
       "6.000000000000 7.000000000000 8.125000000000\n"},
      {"SL4out at test level 1", [] { return SL4out(1, 2.346, 3, 4, 5, 6, 7, -8.5); },
       "sl 1.00 2.35 3.00 4.00 5.00 6.00 7.00 -8.50\n", 1},
      {"SL4out at test level 2", [] { return SL4out(1, 2, 3, 4, 5, 6, 7, 8); },
       "sl 1.000000000000 2.000000000000 3.000000000000 4.000000000000 5.000000000000 "
       "6.000000000000 7.000000000000 8.000000000000\n",
       2},
      {"SL4out at test level 6", [] { return SL4out(0, 0, 0, 0, 0, 0, 0, 0.5); },
       "sl 0.000000000000 0.000000000000 0.000000000000 0.000000000000 0.000000000000 "
       "0.000000000000 0.000000000000 0.500000000000\n",
       6},
      {"SCout", [] { return SCout(1, 2, 4, 1, 0, PAI / 2, PAI / 2, 0.5); },
       "sc 1.0000000000 2.0000000000 4.0000000000 1.0000000000 0.0000000000 1.5707963268 "
       "1.5707963268 0.50\n"},
      {"SEout", [] { return SEout(-1, 0, 0.25, 1, 0, PAI, PAI / 2, 12.346); },
       "se -1.0000000000 0.0000000000 0.2500000000 1.0000000000 0.0000000000 3.1415926536 "
       "1.5707963268 12.35\n"},
      {"SOout", [] { return SOout(3, 4, 5, 1, 0, 0, PAI / 2, 2); },
       "so 3.0000000000 4.0000000000 5.0000000000 1.0000000000 0.0000000000 0.0000000000 "
       "1.5707963268 2.00\n"},
      {"Cnout", [] { return Cnout(4); }, "cn4 \n"},
      {"MojiOutS", [] { return MojiOutS(1, 2, "abc def"); },
       "ch 1.000000 2.000000 3 0 \"abc def\n"},
      {"MojiOutSD writes the value last", [] { return MojiOutSD(1, 2, 3.456, "abc"); },
       "ch 1.000000 2.000000 3 0 \"abc 3.46\n"},
      {"MojiOutD1", [] { return MojiOutD1(-1.5, 0.1234567, -5); },
       "ch -1.500000 0.123457 3 0 \"-5\n"},
      {"MojiOutD2", [] { return MojiOutD2(1, 2, 3, 40); }, "ch 1.000000 2.000000 3 0 \"3,40\n"},
      {"Kci", [] { return Kci(1, 2, 3); }, "ci 1.000000000000 2.000000000000 3.000000000000 \n"},
      {"Kdci", [] { return Kdci(10, 20, 4, 180, 270, 1, 0); },
       "ci 10.000000000000 20.000000000000 4.000000000000 180.000000000000 270.000000000000 "
       "1.000000000000 0.000000000000 \n"},
  };
  for (const EmitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile work;
    streams.fpw = work.get();
    settings.isTest = c.test_level;
    EXPECT_EQ(c.emit(), static_cast<int>(c.text.size()));  // the count before CR LF
    EXPECT_EQ(work.Text(), OnDisk(c.text));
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
    ScratchFile work;
    streams.fpw = work.get();
    snapshots = AttributeSnapshots{};
    c.captured(snapshots);
    IniZokusei();
    EXPECT_EQ(work.Text(), OnDisk(c.text));
  }
}

}  // namespace
}  // namespace sb
