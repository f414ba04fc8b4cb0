// Where the traces (standard output) and the failure messages (standard
// error) of a run go: the process's own streams, or strings that a test, the
// fuzz target or the web page reads afterwards.
#pragma once

#include <cstddef>
#include <string>

#include "format/printf_format.h"

namespace sb {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Out(const char* text, size_t n) = 0;
  virtual void Err(const char* text, size_t n) = 0;

  // Formats a trace line onto standard output.
  void Trace(const char* format, ...) SB_PRINTF(2, 3);
  void VTrace(const char* format, va_list args);
  // Formats a failure message onto standard error.
  void Message(const char* format, ...) SB_PRINTF(2, 3);
};

// The process's standard output and standard error.
class StdConsole : public Console {
 public:
  void Out(const char* text, size_t n) override;
  void Err(const char* text, size_t n) override;
};

// Keeps everything in two strings.
class StringConsole : public Console {
 public:
  void Out(const char* text, size_t n) override { out.append(text, n); }
  void Err(const char* text, size_t n) override { err.append(text, n); }

  std::string out;
  std::string err;
};

}  // namespace sb
