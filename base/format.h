// Formatting text the way the C library's printf does, with the tool's own
// exact number formatter behind every "%.Nf", so that the records are the
// same bytes on every platform.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#if defined(__MINGW32__)
#define SB_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define SB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace sb {

// vsnprintf's contract: writes at most `size` - 1 characters and a zero, and
// returns the length of the whole text.
int FormatV(char* buf, size_t size, const char* format, va_list args);

// Appends the formatted text to `out`.
void AppendFormatV(std::string& out, const char* format, va_list args);

}  // namespace sb
