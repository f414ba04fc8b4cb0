/*
 * Appends printf-style text to a string, formatting a second time only when the stack buffer is
 * too short.
 */
#include "base/format.h"

namespace sb {

void AppendFormatV(std::string& out, const char* format, va_list args) {
  char text[512];
  va_list again;
  va_copy(again, args);
  const int n = FormatV(text, sizeof text, format, args);
  if (n > 0 && static_cast<size_t>(n) < sizeof text) {
    out.append(text, static_cast<size_t>(n));
  } else if (n > 0) {
    const size_t start = out.size();
    // FormatV also writes a terminating zero, cut off again below: 600 characters need 601 bytes.
    out.resize(start + static_cast<size_t>(n) + 1);
    FormatV(&out[start], static_cast<size_t>(n) + 1, format, again);
    out.resize(start + static_cast<size_t>(n));
  }
  va_end(again);
}

}  // namespace sb
