// WriteRecord formats the records' conversions without printf; what it
// writes must still be what printf writes, character for character.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "driver/streams.h"
#include "exchange/emit.h"
#include "tests/test_support.h"

namespace sb {
namespace {

// The longest text is the largest double under "%.12f\n": sign, 309 digits, point, 12 decimals and
// line end make 324 characters, so the buffer never cuts one.
std::string Printf(const char* format, double value) {
  char text[2048];
  snprintf(text, sizeof text, format, value);
  return text;
}

// Doubles of every kind: zeros, NaNs and infinities of both signs, the
// extremes, halfway cases of every precision, figures as the stages compute
// them, and random bit patterns.
std::vector<double> Reals() {
  // 0.125 and 0.375 are exact ties at two decimals, whereas 2.675 is stored slightly below its tie
  // and must round down. The last two values lie just under and at about half a unit of the
  // twelfth decimal.
  std::vector<double> values = {0.0,
                                -0.0,
                                std::nan(""),
                                -std::nan(""),
                                HUGE_VAL,
                                -HUGE_VAL,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                1e22,
                                1e23,
                                0.125,
                                0.375,
                                2.5,
                                -2.5,
                                0.005,
                                1.005,
                                2.675,
                                0.00000000000049,
                                0.0000000000005};
  // k / 8192 with odd k has exactly 13 decimals, the last a 5, so "%.12f" meets a tie: k = 1 is
  // 0.0001220703125. Even k end earlier and give ties at fewer decimals.
  for (int k = -64; k <= 64; ++k) values.push_back(std::ldexp(k, -13));  // exact ties
  for (int i = 0; i < 2000; ++i) values.push_back(10.0 + i * 0.01 * 0.8 + 0.2);
  // The fixed seed gives the same values on each run, so a failing record number can be looked up
  // again.
  std::mt19937_64 random(9);
  for (int i = 0; i < 4000; ++i) {
    const uint64_t bits = random();
    double value;
    memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  return values;
}

class RecordFormat : public StageTest {};

// Records are compared by position, so both lists must grow in the same order. `Reals` gives 6150
// values: record i uses format i / 6150 and value i % 6150.
TEST_F(RecordFormat, RealsMatchPrintf) {
  const char* const formats[] = {"%.1f\n", "%.2f\n", "%.6f\n", "%.8f\n", "%.10f\n", "%.12f\n"};
  const std::vector<double> values = Reals();
  std::vector<std::string> expected;
  for (const char* format : formats) {
    for (double value : values) {
      WriteRecord(format, value);
      expected.push_back(Printf(format, value));
      expected.back().pop_back();  // the line end
    }
  }
  const std::vector<std::string> written = Records();
  // Must stop the test on a mismatch, since the loop indexes both lists by one size.
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i], expected[i]) << "record " << i;
  }
}

// A width is a minimum: "%06x" pads 5 to "000005" but keeps all seven digits of 0x1000000.
TEST_F(RecordFormat, IntegersWordsAndWholeRecordsMatchPrintf) {
  const std::string long_text(5000, 't');  // longer than the record buffer
  struct Case {
    int written;
    std::string expected;
  };
  // Building the table writes the records. A braced list is evaluated from left to right, so they
  // reach the file in row order, which the comparison by index relies on.
  const Case cases[] = {
      {WriteRecord("lc%d \n", INT_MIN), "lc-2147483648 "},
      {WriteRecord("lc%d \n", INT_MAX), "lc2147483647 "},
      {WriteRecord("lg%x\n", 0u), "lg0"},
      {WriteRecord("lg%x\n", 0xFFFFFFFFu), "lgffffffff"},
      {WriteRecord("lc10 #%06x\n", 5u), "lc10 #000005"},
      {WriteRecord("lc10 #%06x\n", 0xF8F8F8u), "lc10 #f8f8f8"},
      {WriteRecord("lc10 #%06x\n", 0x1000000u), "lc10 #1000000"},
      {WriteRecord("he  MAX=%u\n", UINT_MAX), "he  MAX=4294967295"},
      {WriteRecord("ch 1 2 3 0 \"%s\n", ""), "ch 1 2 3 0 \""},
      {WriteRecord("ch 1 2 3 0 \"%s\n", long_text.c_str()), "ch 1 2 3 0 \"" + long_text},
      {WriteRecord("%s %.10f %.2f\n", "so", PAI, 0.005), "so 3.1415926536 0.01"},
      {WriteRecord("#    jd_xmax= %d stepcnt= %d KYlengTotal= %.8f\n", 50000, 3, 0.0),
       "#    jd_xmax= 50000 stepcnt= 3 KYlengTotal= 0.00000000"},
      {WriteRecord("%5d|%-4x|%+.2f|%%\n", 42, 10u, 1.5), "   42|a   |+1.50|%"},
  };
  const std::vector<std::string> written = Records();
  ASSERT_EQ(written.size(), std::size(cases));
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i], cases[i].expected);
    // The return value counts the line end as one character: "lg0" must return 4.
    EXPECT_EQ(cases[i].written, static_cast<int>(cases[i].expected.size()) + 1);  // and "\n"
  }
  // Checked last, so that it covers every row, the 5000-character one included.
  EXPECT_FALSE(streams.fpw_failed);
}

}  // namespace
}  // namespace sb
