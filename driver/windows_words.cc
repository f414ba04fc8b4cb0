#include "driver/windows_words.h"

#include <windows.h>

#include <string>

#include "format/windows_text.h"

namespace sb {
namespace {

// The C library's split of GetCommandLineW(): the same rules for quotes and
// backslashes as the narrow words it hands to main.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob, void* info);

struct StartupInfo {
  int new_mode;
};

// `word` with every character outside ASCII written as <U+XXXX>, so that the
// line names it whatever the console's code page.
std::string Spelled(const std::wstring& word) {
  std::string spelled;
  for (size_t i = 0; i < word.size(); ++i) {
    unsigned code = word[i];
    if (code >= 0xd800 && code < 0xdc00 && i + 1 < word.size() && word[i + 1] >= 0xdc00 &&
        word[i + 1] < 0xe000) {
      code = 0x10000 + ((code - 0xd800) << 10) + (word[++i] - 0xdc00);
    }
    if (code >= 0x20 && code < 0x7f) {
      spelled.push_back(static_cast<char>(code));
      continue;
    }
    std::string hex;
    for (; code != 0 || hex.size() < 4; code >>= 4)
      hex.insert(hex.begin(), "0123456789ABCDEF"[code & 15]);
    spelled += "<U+" + hex + ">";
  }
  return spelled;
}

}  // namespace

std::vector<std::string> WindowsWords(Speaker& speaker) {
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** env = nullptr;
  StartupInfo info{0};
  std::vector<std::string> words;
  if (__wgetmainargs(&argc, &argv, &env, 0, &info) != 0 || argv == nullptr) return words;
  const UINT code_page = GetACP();
  std::string word;
  for (int i = 1; i < argc; ++i) {
    if (InCodePage(argv[i], code_page, &word)) {
      words.push_back(word);
    } else {
      speaker.Say(Line::kWordOutsideCodePage,
                  {{"word", Spelled(argv[i])}, {"codePage", std::to_string(code_page)}});
    }
  }
  return words;
}

}  // namespace sb
