// ReadReal reads short decimal numbers itself and leaves the rest to strtod;
// either way the double must be strtod's, to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange/fields.h"

namespace sb {
namespace {

uint64_t Bits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A decimal number of `digits` random digits with the point at `point`
// (none when beyond the digits), a sign and an exponent now and then.
std::string RandomDecimal(std::mt19937_64& random) {
  const int digits = 1 + static_cast<int>(random() % 24);
  const int point = static_cast<int>(random() % (digits + 2));
  std::string text = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
  for (int i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + random() % 10);
  }
  if (random() % 3 == 0) {
    const int exponent = static_cast<int>(random() % 61) - 30;
    text += (random() % 2 ? "e" : "E") + std::to_string(exponent);
  }
  return text;
}

std::vector<std::string> Numbers() {
  std::vector<std::string> numbers = {
      "0",
      "-0",
      "+0.0",
      "0e300",
      "-0.000e-5",
      "9007199254740992",
      "9007199254740993",
      "9007199254740991.5",
      "18446744073709551615",
      // Twenty digits overflow a 64-bit mantissa: read in one pass they would
      // wrap to a small value (2^64 to 0, 2^64 + 1 to 1).
      "18446744073709551616",
      "18446744073709551617",
      "1844674407370955161.7",
      "-184467440737095516.17",
      "00000000000000000001",
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "123456789e-22",
      "4.9e-324",
      "1.7976931348623157e308",
      "2.2250738585072014e-308",
      "0.1",
      "0.30000000000000004",
      "000000000000000000000000001.5",
      "1.000000000000000000001",
      "5.",
      ".5",
      "1e+5",
      "1E-0",
      "0x1.8p1",
      "inf",
      "-nan",
  };
  std::mt19937_64 random(9);
  for (int i = 0; i < 20000; ++i) numbers.push_back(RandomDecimal(random));
  char text[64];
  for (int i = 0; i < 5000; ++i) {  // numbers as hosts write them
    const double drawing = (static_cast<double>(random() % 2000000) - 1000000.0) / 997.0;
    snprintf(text, sizeof text, i % 2 ? "%.3f" : "%.17g", drawing);
    numbers.push_back(text);
  }
  return numbers;
}

TEST(ReadRealAgainstStrtod, GivesStrtodsDoubleForEveryNumber) {
  for (const std::string& number : Numbers()) {
    FieldReader r{number.c_str()};
    double value = -7.0;
    ASSERT_TRUE(ReadReal(r, value)) << number;
    EXPECT_EQ(*r.p, '\0') << number;
    const double expected = strtod(number.c_str(), nullptr);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(value)) << number;
    } else {
      EXPECT_EQ(Bits(value), Bits(expected)) << number << ": " << value << " vs " << expected;
    }
  }
}

}  // namespace
}  // namespace sb
