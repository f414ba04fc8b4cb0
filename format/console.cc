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

}  // namespace

bool StdConsole::Say(const std::string& utf8_line) {
  const std::wstring wide = WideOf(utf8_line, CP_UTF8);
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    fflush(stderr);  // the lines that Err wrote before come first
    if (WriteAllToConsole(handle, wide)) return true;
  }
  std::string narrow;
  if (!InCodePage(wide, GetACP(), &narrow)) return false;
  Err(narrow.data(), narrow.size());
  return true;
}

std::string StdConsole::Utf8Of(const std::string& text) const {
  // Every character of a code page has its place in UTF-8; a text that
  // still does not convert is kept as it came.
  std::string utf8;
  return InCodePage(WideOf(text, CP_ACP), CP_UTF8, &utf8) ? utf8 : text;
}

#endif

}  // namespace sb
