#include "base/record_writer.h"

#include <cstdarg>

namespace sb {

void RecordWriter::Record(const char* format, ...) {
  char text[4096];  // eight fields of %.12f of the largest doubles still fit
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = FormatV(text, sizeof text, format, args);
  va_end(args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof text) {
    work_.Write(text, static_cast<size_t>(n));
  } else if (n > 0) {  // only a text record with a very long text
    std::string long_text;
    AppendFormatV(long_text, format, again);
    work_.Write(long_text.data(), long_text.size());
  }
  va_end(again);
}

void RecordWriter::Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  console_.VTrace(format, args);
  va_end(args);
}

}  // namespace sb
