// The exact decimal text of doubles, as printf's "%.<decimals>f" writes it.
//
// The records carry coordinates as "%.12f" and similar. The C libraries do
// not agree on that text (one writes "nan" where another writes "-nan") and
// the correctly rounding ones are slow, so the tool writes the digits itself:
// FormatFixed writes exactly what a correctly rounding C library prints.
// The printf-style formatter of the records and traces (printf_format.h)
// sends every "%f" here.
#pragma once

namespace sb {

// The integer digits of the largest double (DBL_MAX is 1.8e308).
constexpr int kMaxFixedIntegerDigits = 309;

// Every double's exact expansion ends within 1074 decimals (2^-1074 is the
// smallest subnormal), so more decimals are all zeros and need no rounding.
constexpr int kMaxExactDecimals = 1074;

// The powers of ten that a double holds exactly: 10^0 to 10^22 (5^22 still
// fits in the 53 bits of a mantissa, 5^23 does not).
constexpr int kMaxExactPowerOfTen = 22;
inline constexpr double kExactPowersOfTen[kMaxExactPowerOfTen + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The longest text FormatFixed writes for `decimals` decimals: a sign, every
// integer digit of the largest double, the point and the decimals.
constexpr int FixedLength(int decimals) {
  return 1 + kMaxFixedIntegerDigits + (decimals > 0 ? 1 + decimals : 0);
}

// Enough room for FormatFixed with any precision the records use (0..17).
constexpr int kMaxFixedLength = FixedLength(17);

// Writes value as printf's "%.<decimals>f" would: the exact binary value
// rounded to `decimals` decimals, ties to even; "-" for every value with the
// sign bit set ("-0.00", "-inf", "-nan"), "inf" and "nan" otherwise. No
// terminating zero. `out` must have room for FixedLength(decimals) chars; a
// negative `decimals` counts as 0. Returns the end of the text.
char* FormatFixed(char* out, double value, int decimals);

}  // namespace sb
