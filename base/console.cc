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
  std::string text;
  AppendFormatV(text, format, args);
  Out(text.data(), text.size());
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
