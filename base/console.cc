#include "base/console.h"

#include <cstdio>

namespace sb {

void Console::Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VTrace(format, args);
  va_end(args);
}

void Console::VTrace(const char* format, va_list args) {
  // A trace line fits the stack buffer: a trace of every line read costs no
  // allocation per line.
  char line[1024];
  va_list again;
  va_copy(again, args);
  const int n = FormatV(line, sizeof line, format, args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof line) {
    Out(line, static_cast<size_t>(n));
  } else if (n > 0) {
    std::string text;
    AppendFormatV(text, format, again);
    Out(text.data(), text.size());
  }
  va_end(again);
}

void Console::Message(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  AppendFormatV(text, format, args);
  va_end(args);
  Err(text.data(), text.size());
}

void StdConsole::Out(const char* text, size_t n) { fwrite(text, 1, n, stdout); }

void StdConsole::Err(const char* text, size_t n) {
  fwrite(text, 1, n, stderr);
  fflush(stderr);
}

}  // namespace sb
