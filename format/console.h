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

  // A line in the user's language other than English: `utf8_line`, whose
  // text is UTF-8, onto standard error in the form that reads right where
  // it lands. Returns false, and writes nothing, where that place cannot
  // show every character of it; the line is then to be said in English,
  // which reads right everywhere. English lines go through Err and Message
  // as they are. Here: the bytes as they are, which suits a console whose
  // text is UTF-8 (the strings a test or the page reads afterwards).
  virtual bool Say(const std::string& utf8_line);
  // The same onto standard output, for the usage.
  virtual bool SayOut(const std::string& utf8_text);
  // `text` as it arrives from the system in the tool's code page (an option
  // word, the folder's path) in UTF-8, for a line that Say writes. Here: as
  // it is.
  virtual std::string Utf8Of(const std::string& text) const;
};

// The process's standard output and standard error.
//
// Natively the tool's text and its lines are UTF-8: a Japanese line is
// chosen only in a UTF-8 locale or on request, and its bytes go out as they
// are, as the terminal or a file expects them.
//
// On Windows a Japanese line goes to a console in UTF-16 (WriteConsoleW),
// which shows every character whatever code page the console is set to
// (932, 65001, or 437 after "chcp 437"); its bytes in the console's code
// page would turn into other characters wherever that is not the one they
// were written in, and the C library's narrow writes to a console in code
// page 65001 split characters on older systems. Sent to a file or a pipe,
// the line is written in the system's ANSI code page, the one the command
// line's words and the folder's path come in and the host reads its
// programs' output in: a Japanese system's 932 (Shift JIS), so that the
// file holds one code page throughout. Where that code page cannot hold
// the line (a system whose code page is 1252 with a Japanese UI), Say
// writes nothing and says so, since a best fit would print "?" in place of
// each Japanese character.
class StdConsole : public Console {
 public:
  void Out(const char* text, size_t n) override;
  void Err(const char* text, size_t n) override;
#ifdef _WIN32
  bool Say(const std::string& utf8_line) override;
  bool SayOut(const std::string& utf8_text) override;
  std::string Utf8Of(const std::string& text) const override;
#endif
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
