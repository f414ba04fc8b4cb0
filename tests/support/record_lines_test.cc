// The check of "one record per line" that the fuzz target and the hostile
// input tests rely on: it must take well-formed output and refuse every way
// in which records could run together or come apart.
#include "tests/support/record_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

const std::string kNul("\0", 1);

TEST(RecordLines, EchoesArePiecesOfTheInputEachOnALineOfItsOwn) {
  EXPECT_EQ(EchoedRecords("# a\r\nlc3\nbz x\n#b"), "# a\r\nbz x\r\n#b\r\n");
  // A lone CR and a NUL stay inside the echoed line; the cut of a long line
  // ends its first piece, and the rest is no comment.
  EXPECT_EQ(EchoedRecords("#\r\r\n#" + kNul + "\n"), "#\r\r\n#" + kNul + "\r\n");
  const std::string long_comment = "#" + std::string(300, 'x') + "\n";
  EXPECT_EQ(EchoedRecords(long_comment), long_comment.substr(0, 254) + "\r\n");
  // 253 characters and CR LF make one piece; with 254 the newline is a piece alone.
  EXPECT_EQ(EchoedRecords("#" + std::string(252, 'y') + "\r\n#"),
            "#" + std::string(252, 'y') + "\r\n#\r\n");
  EXPECT_EQ(EchoedRecords("#" + std::string(253, 'y') + "\r\n#"),
            "#" + std::string(253, 'y') + "\r\n#\r\n");
}

TEST(RecordLines, TakesWellFormedOutput) {
  const std::string output =
      "# kept\r\n"
      "lc10 #f8f8f8\r\nsl 1.5 2 3 4 5 6 7 -8\r\nso 1 2 3 1 0 3.14 1.57 0.01\r\n"
      " 0.000000000000 1 2 3 \r\npt 1 2 \r\nci 1 2 3 180 270 1 0 \r\nlt1 \r\nlc3 \r\n"
      "h# message \x8e\x77\r\ncn0 inf nan -0.00 2147483647\r\nlg1\r\nlyffffffff\r\nlt1\r\nlc5\r\n"
      "pn-1\r\n";
  EXPECT_EQ(CheckRecordLines("# kept\n", output), "");
}

TEST(RecordLines, RefusesRecordsThatRunTogetherOrComeApart) {
  const struct {
    const char* fault;
    std::string output;
  } cases[] = {
      {"glued records", "lc3 sl 1 2 3 4\r\n"},
      {"a record cut in two", "sl 1 2 3\r\n4\r\n"},
      {"a bare LF", "lc3\nlt1\r\n"},
      {"a CR inside a written record", "lc3\rlt1\r\n"},
      {"a NUL inside a written record", "lc3" + kNul + "\r\n"},
      {"an empty line", "lc3\r\n\r\nlt1\r\n"},
      {"no line end at the end", "lc3\r\nlt1"},
      {"a field that is no number", "pt 1 x \r\n"},
      {"a record of no known kind", "zz 1 2\r\n"},
  };
  for (const auto& c : cases) EXPECT_NE(CheckWrittenRecords(c.output), "") << c.fault;
  EXPECT_NE(CheckRecordLines("# kept\n", "lc3\r\n"), "") << "an echo missing";
  EXPECT_NE(CheckRecordLines("# kept",
                             "# kept"
                             "lc3\r\n"),
            "")
      << "an echo without its line end";
}

}  // namespace
}  // namespace sb
