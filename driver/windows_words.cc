#include "driver/windows_words.h"

#include <windows.h>

#include <string>

namespace sb {
namespace {

// The C library's split of GetCommandLineW(): the same rules for quotes and
// backslashes as the narrow words it hands to main.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob, void* info);

struct StartupInfo {
  int new_mode;
};

// `word` in the code page `code_page`; false when a character of it has no
// place there (a best fit, such as "a" for "ā", counts as none).
bool InCodePage(const std::wstring& word, UINT code_page, std::string* out) {
  out->clear();
  if (word.empty()) return true;
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* used_default = utf8 ? nullptr : &defaulted;
  const int wide_size = static_cast<int>(word.size());
  const int n = WideCharToMultiByte(code_page, flags, word.data(), wide_size, nullptr, 0, nullptr,
                                    used_default);
  if (n <= 0 || defaulted) return false;
  out->resize(static_cast<size_t>(n));
  return WideCharToMultiByte(code_page, flags, word.data(), wide_size, &(*out)[0], n, nullptr,
                             used_default) == n &&
         !defaulted;
}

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
