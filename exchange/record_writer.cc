/*
 * Formats printf-style arguments for a run's two outputs, handing records as finished text to the
 * work file's writer and trace lines to the console.
 */
#include "exchange/record_writer.h"

#include <cstdarg>

namespace sb {

void RecordWriter::Record(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatThen([this](const char* text, size_t n) { work_.Write(text, n); }, format, args);
  va_end(args);
}

void RecordWriter::Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  console_.VTrace(format, args);
  va_end(args);
}

}  // namespace sb
