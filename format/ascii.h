// ASCII in the C locale's way: the character classes, and letter case as
// the host's platform compares its file names and the option letters: A to
// Z match a to z, nothing else changes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace sb {

// The character classes of the C locale, whatever the process's locale: the
// option words, the records' fields and the formats are ASCII text.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A blank, a tab, a newline, a vertical tab, a form feed or a carriage return.
inline bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `c` lowered: A to Z become a to z, every other character stays.
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `c` raised: a to z become A to Z, every other character stays.
inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `c` with its letter case turned over: A to Z become a to z and back.
inline char AsciiFlipped(char c) { return c == AsciiLower(c) ? AsciiUpper(c) : AsciiLower(c); }

// `name` with every character passed through `in_case` (AsciiUpper,
// AsciiLower or AsciiFlipped).
inline std::string InCase(const std::string& name, char (*in_case)(char)) {
  std::string spelled = name;
  for (char& c : spelled) c = in_case(c);
  return spelled;
}

inline std::string UpperCased(const std::string& name) { return InCase(name, AsciiUpper); }
inline std::string LowerCased(const std::string& name) { return InCase(name, AsciiLower); }
// `name` with the letter case of every ASCII letter turned over.
inline std::string CaseFlipped(const std::string& name) { return InCase(name, AsciiFlipped); }

// True when `a` and `b` differ at most in the letter case of A to Z.
inline bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// True when the name `entry` matches one of `names` ignoring letter case.
// A folder's listing calls it for every entry, so it makes no string.
inline bool AnswersToOneOf(const char* entry, const std::vector<std::string>& names) {
  const size_t length = strlen(entry);
  for (const std::string& name : names) {
    if (name.size() != length) continue;
    size_t i = 0;
    while (i < length && AsciiLower(entry[i]) == AsciiLower(name[i])) ++i;
    if (i == length) return true;
  }
  return false;
}

}  // namespace sb
