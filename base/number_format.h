// Exact decimal text of doubles and a printf-style formatter built on it.
//
// The records carry coordinates as "%.12f" and similar. The C libraries do
// not agree on that text (one writes "nan" where another writes "-nan") and
// the correctly rounding ones are slow, so the tool formats numbers itself:
// FormatFixed writes exactly what a correctly rounding C library prints for
// "%.<decimals>f", and Format/FormatV implement the part of printf that the
// records and traces use, with every "%f" going through FormatFixed.
#pragma once

#include <cstdarg>
#include <cstddef>

#ifndef SB_PRINTF
#if defined(__MINGW32__)
#define SB_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define SB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif
#endif

namespace sb {

// The integer digits of the largest double (DBL_MAX is 1.8e308).
constexpr int kMaxFixedIntegerDigits = 309;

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

// vsnprintf's contract: writes at most size - 1 characters and a terminating
// zero (nothing when size is 0, and buf may then be null) and returns the
// length of the whole text, or -1 when that exceeds INT_MAX.
//
// Supported: the conversions d i u x X c s f F and %%; the flags - + space 0
// and #; a width and a precision, as digits or '*'; the length modifiers
// hh h l ll z j t on the integer conversions and l on f. "%s" of a null
// pointer prints "(null)", or nothing when the precision is below 6.
//
// Any other conversion (%e %g %a %o %p %n, wide %lc %ls, long double %Lf, or
// a character that is no conversion) is copied to the text as written, from
// the '%' to its last character, and its argument is skipped so that the
// conversions after it still print their own arguments. %n stores nothing.
int FormatV(char* buf, size_t size, const char* format, va_list args) SB_PRINTF(3, 0);
int Format(char* buf, size_t size, const char* format, ...) SB_PRINTF(3, 4);

}  // namespace sb
