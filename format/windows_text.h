// Text between the code pages of Windows: a code page's bytes as UTF-16, and
// UTF-16 in a code page only where every character has its own place there.
// Windows only (windows_text.cc); the console and the command line's words
// use them.
#pragma once

#include <string>

namespace sb {

// `text`, bytes of `code_page` (CP_ACP, CP_UTF8, 932 ...), in UTF-16; a byte
// that is no character there becomes U+FFFD, as the system converts it.
std::wstring WideOf(const std::string& text, unsigned code_page);

// `text` in `code_page` into `*out`; false when a character of it has no
// place there (a best fit, such as "a" for "ā" or "?" for "日" under code
// page 1252, counts as none), or is no character at all (a lone surrogate).
bool InCodePage(const std::wstring& text, unsigned code_page, std::string* out);

}  // namespace sb
