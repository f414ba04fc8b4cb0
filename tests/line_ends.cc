/*
 * Puts text into CR LF form, splits it into lines either leniently or with test failures for wrong
 * line ends, and tells where two texts part.
 */
#include "tests/line_ends.h"

#include <gtest/gtest.h>

namespace sb {

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Text that already has CR LF gains a second CR: "a\r\n" becomes "a\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    // Without nl > start, an empty first line would read before the text.
    size_t end = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
    lines.push_back(text.substr(start, end - start));
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF: " << text.substr(start);
      // Left at npos, end + 2 would wrap to 1 and the loop would never finish.
      end = text.size();
    }
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF inside: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "same";
  // "ab" against "abc" gives "2 vs 3 bytes, first difference at 2".
  return std::to_string(a.size()) + " vs " + std::to_string(b.size()) +
         " bytes, first difference at " + std::to_string(at);
}

}  // namespace sb
