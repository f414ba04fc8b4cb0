/*
 * Splits, converts and compares texts byte by byte, so that a wrong line end shows up in a test
 * instead of being smoothed over. The splitters walk the text with a start offset that ends up at
 * or past its size, so a final line end adds no empty last line. Both difference reports take
 * their offset from one search, which presumes unequal texts, so each handles equality first.
 */
#include "tests/support/line_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace sb {

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A CR already in front of the LF is kept, so "a\r\n" would become "a\r\r\n": pass text with
    // bare LFs.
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
    // The test against start keeps an empty line from looking at the byte before it. In "a\r\nb"
    // the LF is at 2 and the CR at 1, so the line is "a".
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
      // Takes the rest as the last line, so the caller still gets all the text after the failure.
      end = text.size();
    }
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF inside: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

size_t FirstDifferingByte(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  // Bounding the range by the shorter size keeps the walk inside both texts; without a mismatch it
  // returns that size.
  return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + common, b.begin()).first -
                             a.begin());
}

std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "same";
  return std::to_string(a.size()) + " vs " + std::to_string(b.size()) +
         " bytes, first difference at " + std::to_string(FirstDifferingByte(a, b));
}

namespace {

constexpr size_t kContextBefore = 16;
constexpr size_t kContextLength = 48;

// Up to kContextLength bytes of `text` from `from`, quoted, with control and
// non-ASCII bytes escaped.
std::string Excerpt(const std::string& text, size_t from) {
  std::string shown = from > 0 ? "..\"" : "\"";
  const size_t end = std::min(text.size(), from + kContextLength);
  for (size_t i = from; i < end; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and print as eight hex digits.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Holds backslash, x, two hex digits and the terminating zero.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  shown += end < text.size() ? "\".." : "\"";
  return shown;
}

}  // namespace

::testing::AssertionResult SameText(const char* expected_expression, const char* actual_expression,
                                    const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const size_t at = FirstDifferingByte(expected, actual);
  // Both excerpts start at the same offset, so they line up; the condition keeps the unsigned
  // subtraction from wrapping.
  const size_t from = at > kContextBefore ? at - kContextBefore : 0;
  return ::testing::AssertionFailure()
         << actual_expression << " differs from " << expected_expression << " at byte " << at
         << "\n  " << expected_expression << ": " << expected.size() << " bytes, from byte " << from
         << ": " << Excerpt(expected, from) << "\n  " << actual_expression << ": " << actual.size()
         << " bytes, from byte " << from << ": " << Excerpt(actual, from);
}

}  // namespace sb
