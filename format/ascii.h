// Letter case in the ASCII way, as the host's platform compares its file
// names and the option letters: A to Z match a to z, nothing else changes.
#pragma once

#include <string>

namespace sb {

// `c` lowered: A to Z become a to z, every other character stays.
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `c` raised: a to z become A to Z, every other character stays.
inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when `a` and `b` differ at most in the letter case of A to Z.
inline bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace sb
