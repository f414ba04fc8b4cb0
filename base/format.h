// Formatting text the way the C library's printf does, with the tool's own
// exact number formatter behind every "%.Nf" (number_format.h), so that the
// records are the same bytes on every platform.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "base/number_format.h"

namespace sb {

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
    FormatV(&long_text[0], long_text.size(), format, again);
    put(long_text.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

}  // namespace sb
