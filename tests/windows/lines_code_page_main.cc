// The tool's Japanese texts in code page 932, for the Windows build, which
// has no GoogleTest: a Japanese Windows writes a line sent into a file or a
// pipe in that code page, with no best fit, so that a character it does not
// hold (the wave dash U+301C, say) would send the whole line in English.
// Every text of the catalogue in Japanese, every word of the option table in
// Japanese and the whole Japanese usage must convert; one line per text that
// does not, then a count, exit 1 when one does not.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/lines.h"
#include "driver/settings.h"
#include "driver/usage.h"
#include "format/console.h"
#include "format/windows_text.h"

namespace sb {
namespace {

struct Text {
  std::string name;
  std::string utf8;
};

std::vector<Text> JapaneseTexts() {
  std::vector<Text> texts;
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(static_cast<Line>(i));
    texts.push_back({text.name, text.japanese});
  }
  for (const OptionRow& row : kOptionTable) {
    const std::string letter = std::string("/") + row.letter;
    texts.push_back({letter + " meaning", row.japanese.meaning});
    if (row.japanese.note != nullptr) texts.push_back({letter + " note", row.japanese.note});
    for (int v = row.low; row.japanese.value_names != nullptr && v <= row.high; ++v) {
      texts.push_back({letter + " value " + std::to_string(v), row.japanese.value_names[v]});
    }
  }
  StringConsole console;
  PrintHelp(console, HelpRequest::kUsage, Language::kJapanese);
  texts.push_back({"the usage", console.out});
  return texts;
}

int Check() {
  int failed = 0;
  const std::vector<Text> texts = JapaneseTexts();
  for (const Text& text : texts) {
    std::string narrow;
    if (InCodePage(WideOf(text.utf8, CP_UTF8), 932, &narrow)) continue;
    std::printf("FAILED %s: not all in code page 932\n", text.name.c_str());
    ++failed;
  }
  std::printf("lines_code_page: %d texts, %d not in code page 932\n",
              static_cast<int>(texts.size()), failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sb

int main() { return sb::Check(); }
