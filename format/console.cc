#include "format/console.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "format/windows_text.h"
#endif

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

bool Console::Say(const std::string& utf8_line) {
  Err(utf8_line.data(), utf8_line.size());
  return true;
}

bool Console::SayOut(const std::string& utf8_text) {
  Out(utf8_text.data(), utf8_text.size());
  return true;
}

std::string Console::Utf8Of(const std::string& text) const { return text; }

void StdConsole::Out(const char* text, size_t n) { fwrite(text, 1, n, stdout); }

void StdConsole::Err(const char* text, size_t n) {
  fwrite(text, 1, n, stderr);
  fflush(stderr);
}

#ifdef _WIN32

namespace {

// Writes all of `text` to the console `handle`; false when the console took
// none of it.
bool WriteAllToConsole(HANDLE handle, const std::wstring& text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 8192));
    if (!WriteConsoleW(handle, text.data() + done, chunk, &written, nullptr) || written == 0) {
      return done > 0;
    }
    done += written;
  }
  return true;
}

// Where a text said on a standard stream went.
enum class Said {
  kConsole,     // to the console, written
  kNarrow,      // into the bytes of the ANSI code page, for the stream to take
  kCannotHold,  // nowhere: the code page cannot hold it
};

Said SayOn(DWORD std_handle, FILE* stream, const std::string& utf8, std::string* narrow) {
  const std::wstring wide = WideOf(utf8, CP_UTF8);
  const HANDLE handle = GetStdHandle(std_handle);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    fflush(stream);  // what the C library holds of the stream comes first
    if (WriteAllToConsole(handle, wide)) return Said::kConsole;
  }
  return InCodePage(wide, GetACP(), narrow) ? Said::kNarrow : Said::kCannotHold;
}

}  // namespace

bool StdConsole::Say(const std::string& utf8_line) {
  std::string narrow;
  const Said said = SayOn(STD_ERROR_HANDLE, stderr, utf8_line, &narrow);
  if (said == Said::kNarrow) Err(narrow.data(), narrow.size());
  return said != Said::kCannotHold;
}

bool StdConsole::SayOut(const std::string& utf8_text) {
  std::string narrow;
  const Said said = SayOn(STD_OUTPUT_HANDLE, stdout, utf8_text, &narrow);
  if (said == Said::kNarrow) Out(narrow.data(), narrow.size());
  return said != Said::kCannotHold;
}

std::string StdConsole::Utf8Of(const std::string& text) const {
  // Every character of a code page has its place in UTF-8; a text that
  // still does not convert is kept as it came.
  std::string utf8;
  return InCodePage(WideOf(text, CP_ACP), CP_UTF8, &utf8) ? utf8 : text;
}

#endif

}  // namespace sb
