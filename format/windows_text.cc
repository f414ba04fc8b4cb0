/*
 * Each conversion calls the system twice, first without a buffer to learn the length, then to fill
 * a string of that size; explicit lengths keep a terminating zero out of the count.
 */
#include "format/windows_text.h"

#include <windows.h>

namespace sb {

std::wstring WideOf(const std::string& text, unsigned code_page) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, &wide[0], n);
  return wide;
}

bool InCodePage(const std::wstring& text, unsigned code_page, std::string* out) {
  out->clear();
  if (text.empty()) return true;
  const bool utf8 = code_page == CP_UTF8;
  // For UTF-8 the system rejects a used-default pointer, so a lone surrogate must fail the call
  // itself; other code pages report substitutions through `defaulted`.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* used_default = utf8 ? nullptr : &defaulted;
  const int wide_size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(code_page, flags, text.data(), wide_size, nullptr, 0, nullptr,
                                    used_default);
  // A substituted character still gives a positive n, hence the second test; *out stays empty
  // here.
  if (n <= 0 || defaulted) return false;
  out->resize(static_cast<size_t>(n));
  return WideCharToMultiByte(code_page, flags, text.data(), wide_size, &(*out)[0], n, nullptr,
                             used_default) == n &&
         !defaulted;
}

}  // namespace sb
