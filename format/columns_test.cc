// The width of text in a console: Japanese takes two columns a character,
// ASCII one.
#include "format/columns.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(Columns, AWideCharacterTakesTwoAndEveryOtherOne) {
  const struct {
    const char* text;
    size_t columns;
  } cases[] = {
      {"", 0},
      {"usage: shadowbox", 16},
      {"\u4f7f\u3044\u65b9\uff1a", 8},  // 使い方：, the colon full-width
      {"0\uff5e5", 4},                  // 0～5, the full-width tilde
      {"\u00e9", 1},                    // é: two bytes, one column
      {"\uff8a", 1},                    // a half-width katakana
      {"\xf0\x9f\x98\x80", 1},          // beyond the basic plane, not in the wide blocks
      {"\u2420 \u3001", 4},             // ␠ is narrow, 、 wide
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleColumns(c.text), c.columns) << c.text;
}

}  // namespace
}  // namespace sb
