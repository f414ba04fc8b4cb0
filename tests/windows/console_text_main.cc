// The console's text on Windows, for the Windows build, which has no
// GoogleTest:
//
//   console_text         the conversions between the code pages, case by
//                        case with the code page named (so on any system:
//                        932 is the Japanese one, 1252 the Western one);
//                        one line per case, exit 1 when one fails
//   console_text say REPORT
//                        says two Japanese lines through the process's own
//                        console, as the tool says them: the folder's name
//                        comes in the ANSI code page, goes into the UTF-8
//                        line, and the line goes out in UTF-16 to a console
//                        or in the ANSI code page to a file or a pipe; the
//                        first on standard error, the second on standard
//                        output. A line that cannot go out so is said in
//                        English. The file REPORT gets the ANSI code page
//                        and "said" or "English" for each line
//                        (tests/windows/say-under-wine.sh reads them all)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "format/console.h"
#include "format/windows_text.h"

namespace sb {
namespace {

// The folder the lines name, as the system gives it to the tool: in the
// ANSI code page. Its last character, 表, is 0x95 0x5C in code page 932,
// whose second byte is a backslash on its own.
const wchar_t kFolder[] = L"C:\\\u56f3\u9762\\\u8868";

struct SaidLine {
  const char* japanese;  // with {folder} for the folder's name
  const char* english;   // said where the Japanese cannot be
};

const SaidLine kLines[] = {
    {"交換ファイル vxk_temp.txt が {folder} にありません。ホストはツールを起動する前にそこへ"
     "書き出します（shadowbox --help を参照）。\n",
     "No exchange file vxk_temp.txt in {folder}; the host writes it there before it starts the "
     "tool (see shadowbox --help).\n"},
    {"/f9: 範囲外です。枠のスタイル（0～6）は 0 のままです。\n",
     "/f9: out of range; the frame style (0 to 6) stays 0.\n"},
};

std::string Filled(std::string text, const std::string& folder) {
  const std::string field = "{folder}";
  const size_t at = text.find(field);
  if (at != std::string::npos) text.replace(at, field.size(), folder);
  return text;
}

// Says the first line on standard error and the second on standard output,
// each in English where it cannot be said; `report` gets the ANSI code page
// and, for each line, "said" or "English".
int Say(const char* report_name) {
  StdConsole console;
  // As GetCurrentDirectoryA gives it: "?" for each character that the code
  // page lacks.
  char folder_bytes[64] = {};
  WideCharToMultiByte(CP_ACP, 0, kFolder, -1, folder_bytes, sizeof folder_bytes, nullptr, nullptr);
  const std::string folder = folder_bytes;
  std::string report = "ANSI code page " + std::to_string(GetACP()) + "\n";
  for (size_t i = 0; i < std::size(kLines); ++i) {
    const bool on_err = i == 0;
    const std::string japanese = Filled(kLines[i].japanese, console.Utf8Of(folder));
    if (on_err ? console.Say(japanese) : console.SayOut(japanese)) {
      report += "said\n";
      continue;
    }
    const std::string english = Filled(kLines[i].english, folder);
    if (on_err) {
      console.Err(english.data(), english.size());
    } else {
      console.Out(english.data(), english.size());
    }
    report += "English\n";
  }
  std::fflush(stdout);
  FILE* file = std::fopen(report_name, "w");
  if (file == nullptr) return 1;
  std::fputs(report.c_str(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}

// One conversion and what it must give.
struct Case {
  const char* name;
  bool (*check)();
};

// The bytes of `text` as C escapes, for a failure's line.
std::string Shown(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02X", c);
    shown += hex;
  }
  return shown;
}

bool Converts(const std::wstring& text, unsigned code_page, const std::string& expected) {
  std::string out;
  const bool held = InCodePage(text, code_page, &out);
  if (held && out == expected) return true;
  std::printf("    in code page %u: %s, \"%s\", expected \"%s\"\n", code_page,
              held ? "held" : "not held", Shown(out).c_str(), Shown(expected).c_str());
  return false;
}

bool NotHeld(const std::wstring& text, unsigned code_page) {
  std::string out;
  if (!InCodePage(text, code_page, &out)) return true;
  std::printf("    held in code page %u as \"%s\"\n", code_page, Shown(out).c_str());
  return false;
}

bool Widens(const std::string& text, unsigned code_page, const std::wstring& expected) {
  if (WideOf(text, code_page) == expected) return true;
  std::printf("    \"%s\" from code page %u is not the text expected\n", Shown(text).c_str(),
              code_page);
  return false;
}

// Code page 932 as Windows has it: Microsoft's table, where 0x8160 is the
// full-width tilde U+FF5E (the lines' "～") and the wave dash U+301C, which
// other tables put there, has no place.
const Case kCases[] = {
    {"a UTF-8 line in code page 932",
     [] {
       return Converts(WideOf("交換ファイル", CP_UTF8), 932,
                       "\x8C\xF0\x8A\xB7\x83\x74\x83\x40\x83\x43\x83\x8B");
     }},
    {"the lines' full-width tilde in code page 932",
     [] {
       return Converts(WideOf("0～6", CP_UTF8), 932,
                       "0\x81\x60"
                       "6");
     }},
    {"no wave dash in code page 932", [] { return NotHeld(L"0\u301c6", 932); }},
    {"a folder whose second byte is a backslash, from code page 932",
     [] { return Widens("C:\\\x90\x7D\x96\xCA\\\x95\x5C", 932, kFolder); }},
    {"the same folder in UTF-8",
     [] { return Converts(kFolder, CP_UTF8, "C:\\\xE5\x9B\xB3\xE9\x9D\xA2\\\xE8\xA1\xA8"); }},
    {"no Japanese in code page 1252", [] { return NotHeld(WideOf("範囲外", CP_UTF8), 1252); }},
    {"no best fit in code page 1252: a for \u0101", [] { return NotHeld(L"\u0101", 1252); }},
    {"a folder of code page 1252 in UTF-8",
     [] {
       return Converts(WideOf("Ma\xDF"
                              "e",
                              1252),
                       CP_UTF8,
                       "Ma\xC3\x9F"
                       "e");
     }},
    {"a byte that is no UTF-8 as U+FFFD",
     [] {
       return Widens(
           "a\xFF"
           "b",
           CP_UTF8, L"a\ufffdb");
     }},
    {"no lone surrogate in UTF-8",
     [] {
       return NotHeld(
           L"a\xd800"
           L"b",
           CP_UTF8);
     }},
    {"ASCII as it is in every code page",
     [] {
       return Converts(L"/f9: out of range", 932, "/f9: out of range") &&
              Converts(L"/f9: out of range", 1252, "/f9: out of range");
     }},
};

int RunCases() {
  int failed = 0;
  for (const Case& c : kCases) {
    const bool ok = c.check();
    std::printf("%s %s\n", ok ? "ok" : "FAILED", c.name);
    if (!ok) ++failed;
  }
  std::printf("console_text: %d cases, %d failed\n", static_cast<int>(std::size(kCases)), failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sb

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "say") == 0) return sb::Say(argv[2]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: console_text [say REPORT]\n");
    return 2;
  }
  return sb::RunCases();
}
