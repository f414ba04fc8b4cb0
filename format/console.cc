/*
 * Formats printf-style calls and passes the text to the virtual Out or Err, so the subclass
 * decides where it goes.
 */
#include "format/console.h"

#include <cstdio>

namespace sb {

void Console::Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VTrace(format, args);
  va_end(args);
}

// Never ends `args`: va_end stays with the caller, as in Trace.
void Console::VTrace(const char* format, va_list args) {
  FormatThen([this](const char* text, size_t n) { Out(text, n); }, format, args);
}

void Console::Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatThen([this](const char* text, size_t n) { Err(text, n); }, format, args);
  va_end(args);
}

void StdConsole::Out(const char* text, size_t n) { fwrite(text, 1, n, stdout); }

void StdConsole::Err(const char* text, size_t n) {
  fwrite(text, 1, n, stderr);
  // Out has no such flush, so traces may stay buffered.
  fflush(stderr);
}

}  // namespace sb
