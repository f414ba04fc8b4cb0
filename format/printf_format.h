// The format-string reader: the part of printf that the records, traces and
// messages use, implemented by the tool itself, with every "%f" written by
// the exact digits of exact_digits.h, so that the records are the same bytes
// on every platform.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#ifndef SB_PRINTF
#if defined(__MINGW32__)
#define SB_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define SB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif
#endif

namespace sb {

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

// Formats the text and hands it to `put(text, length)`: from a buffer on the
// stack, or from a string for the rare text longer than that (a text record
// with a very long text), so that a record or a trace line allocates nothing.
template <typename Put>
void FormatThen(Put put, const char* format, va_list args) {
  char text[4096];  // eight fields of %.12f of the largest doubles still fit
  va_list again;
  va_copy(again, args);
  const int n = FormatV(text, sizeof text, format, args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof text) {
    put(text, static_cast<size_t>(n));
  } else if (n > 0) {
    std::string long_text(static_cast<size_t>(n) + 1, '\0');
    FormatV(long_text.data(), long_text.size(), format, again);
    put(long_text.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

}  // namespace sb
