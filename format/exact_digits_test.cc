// FormatFixed's texts that hold on every platform, whatever its C library
// prints, and the bound on their length. The differential run against the C
// library's snprintf is in printf_format_test.cc.
#include "format/exact_digits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace sb {
namespace {

std::string Fixed(double value, int decimals) {
  char text[FixedLength(1100) + 16];
  std::memset(text, '@', sizeof text);
  const char* end = FormatFixed(text, value, decimals);
  EXPECT_EQ(*end, '@') << "wrote past the returned end";
  return std::string(text, static_cast<size_t>(end - text));
}

double WithBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Texts that hold on every platform, whatever its C library prints.
TEST(FormatFixedTest, KnownTexts) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case kCases[] = {
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {-3.5, 0, "-4"},
      {0.125, 2, "0.12"},  // exact tie, to even
      {0.375, 2, "0.38"},
      {1.005, 2, "1.00"},  // the double is below 1.005
      {2.675, 2, "2.67"},
      {15.27, 12, "15.270000000000"},
      {-2000000.05, 10, "-2000000.0500000000"},
      {-2000000.05, 17, "-2000000.05000000004656613"},
      {0.1, 17, "0.10000000000000001"},
      {0.1, 30, "0.100000000000000005551115123126"},
      {9.9999999999999995, 15, "10.000000000000000"},  // the carry reaches a new digit
      {0.0, 3, "0.000"},
      {-0.0, 2, "-0.00"},
      {-0.0, 0, "-0"},
      {-1e-20, 6, "-0.000000"},
      {1e22, 1, "10000000000000000000000.0"},
      {18446744073709551616.0, 2, "18446744073709551616.00"},  // 2^64, past the fast route
      {18446744073709549568.0, 0, "18446744073709549568"},     // just below
      {INFINITY, 6, "inf"},
      {-INFINITY, 2, "-inf"},
      {WithBits(0x7ff8000000000000u), 12, "nan"},
      {WithBits(0xfff8000000000000u), 12, "-nan"},
      {WithBits(0xfff0000000000001u), 0, "-nan"},
      {1.0, -3, "1"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value << " at " << c.decimals;
  }
}

TEST(FormatFixedTest, EveryIntegerDigitOfHugeValues) {
  EXPECT_EQ(Fixed(1e300, 0).size(), 301u);
  EXPECT_EQ(Fixed(1e300, 0).substr(0, 17), "10000000000000000");
  EXPECT_EQ(
      Fixed(-DBL_MAX, 3),
      "-"
      "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558"
      "632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245"
      "490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168"
      "738177180919299881250404026184124858368"
      ".000");
}

TEST(FormatFixedTest, LongestTextFitsTheStatedBound) {
  EXPECT_EQ(static_cast<int>(Fixed(-DBL_MAX, 17).size()), kMaxFixedLength);
  EXPECT_EQ(static_cast<int>(Fixed(-DBL_MAX, 1100).size()), FixedLength(1100));
  // Beyond every exact digit of the smallest subnormal there are only zeros.
  const std::string tiny = Fixed(DBL_TRUE_MIN, 1100);
  EXPECT_EQ(tiny.substr(0, 328), "0." + std::string(323, '0') + "494");
  EXPECT_EQ(tiny.substr(2 + 1074), std::string(26, '0'));
  EXPECT_NE(tiny[2 + 1073], '0');
}

}  // namespace
}  // namespace sb
