/*
 * Checks the offset search and both kinds of report against the same pairs of texts, then the size
 * of a report on large ones. The short pairs cover a difference in the middle, at byte 0, and
 * where one text runs out first, in either order.
 */
#include "tests/support/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

TEST(SameText, FindsTheFirstDifferenceAndReportsBothSizes) {
  struct Case {
    std::string expected, actual;
    size_t at;
  } const cases[] = {
      // One case a row.
      // clang-format off
      {"abcdef", "abcXef", 3},
      {"abc", "abcdef", 3},  // one is the start of the other
      {"abcdef", "abc", 3},
      {"", "x", 0},
      {"x", "y", 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + " / " + c.actual);
    EXPECT_EQ(FirstDifferingByte(c.expected, c.actual), c.at);
    EXPECT_EQ(FirstDifference(c.expected, c.actual),
              std::to_string(c.expected.size()) + " vs " + std::to_string(c.actual.size()) +
                  " bytes, first difference at " + std::to_string(c.at));
    const ::testing::AssertionResult same = SameText("e", "a", c.expected, c.actual);
    // Stops here on a wrong success, since the checks below need a failure's message.
    ASSERT_FALSE(same);
    const std::string message = same.message();
    // The line break after the number keeps "at byte 3" from matching "at byte 30".
    EXPECT_NE(message.find("at byte " + std::to_string(c.at) + "\n"), std::string::npos) << message;
    EXPECT_NE(message.find("e: " + std::to_string(c.expected.size()) + " bytes"), std::string::npos)
        << message;
    EXPECT_NE(message.find("a: " + std::to_string(c.actual.size()) + " bytes"), std::string::npos)
        << message;
  }
  EXPECT_TRUE(SameText("e", "a", "same\r\n", "same\r\n"));
  EXPECT_TRUE(SameText("e", "a", "", ""));
  EXPECT_EQ(FirstDifference("same\r\n", "same\r\n"), "same");
}

TEST(SameText, AFailureOnMegabytesShowsOnlyTheBytesAroundTheDifference) {
  const std::string big(2 << 20, 'x');
  std::string changed = big;
  // The only change sits in the middle of 2097152 bytes, so the excerpts are cut at both ends.
  changed[1 << 20] = '\n';
  const std::string message = SameText("big", "changed", big, changed).message();
  EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
  EXPECT_NE(message.find("at byte 1048576\n"), std::string::npos) << message;
  // The excerpt starts a few bytes before the difference and escapes the newline.
  EXPECT_NE(message.find("from byte 1048560: ..\"xxxxxxxxxxxxxxxx\\nxxx"), std::string::npos)
      << message;
}

}  // namespace
}  // namespace sb
