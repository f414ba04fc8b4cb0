// End-to-end runs on exchange files with comments, "bz" records and the
// host's attributes: the copied records come first in the result, the
// attribute restore comes last, and every record stays on a line of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/line_ends.h"

namespace sb::e2e {
namespace {

bool IsCopied(const std::string& line) {
  return line.rfind("#", 0) == 0 || line.rfind("bz", 0) == 0;
}

// The records of the exchange file after a completed run at test level 0:
// the only file left behind (under the host's spelling, or its upper-case
// name where the file system ignores letter case).
std::vector<std::string> ResultOf(const std::string& exchange,
                                  const std::vector<std::string>& args) {
  const RunResult r = RunOn(exchange, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  if (r.files.size() != 1) {
    ADD_FAILURE() << r.files.size() << " files left behind";
    return {};
  }
  return CrLfLines(r.files.begin()->second);
}

TEST(ExchangeRecords, CopiedRecordsComeFirstAndTheRestoreLast) {
  const std::string exchange = CrLf(
      "# drawn by the host\n"
      "lc5\n"
      "bz 1\n"
      "lt2\n"
      "ly1f\n"
      "lg3\n"
      "pn4\n"
      "cn0 2.5 2.5 0.5 1\n"
      "hn 10 20 110 70\n"
      "hp1 10 20\n"
      "# second comment\n"
      "lc7\n"
      "cn3\n"
      "bz\n");
  const std::vector<std::string> lines = ResultOf(exchange, {"/f1"});
  ASSERT_GT(lines.size(), 10u);

  const std::vector<std::string> copied(lines.begin(), lines.begin() + 4);
  EXPECT_EQ(copied,
            (std::vector<std::string>{"# drawn by the host", "bz 1", "# second comment", "bz"}));
  // The first value of each attribute, not the later lc7 and cn3.
  const std::vector<std::string> restore(lines.end() - 6, lines.end());
  EXPECT_EQ(restore,
            (std::vector<std::string>{"cn0 2.50 2.50 0.50 1", "lg3", "ly1f", "lt2", "lc5", "pn4"}));
  // In between only the drawing: no copied record, no restore record.
  for (auto line = lines.begin() + 4; line != lines.end() - 6; ++line) {
    EXPECT_FALSE(IsCopied(*line)) << *line;
    EXPECT_NE(line->rfind("cn", 0), 0u) << *line;
    EXPECT_NE(line->rfind("pn", 0), 0u) << *line;
  }
}

// A comment longer than a line read is cut to its first 254 characters (its
// rest is a record of its own, here one that is ignored), and a comment on
// the last line without a line end gets one, so the next record is not lost
// inside it.
TEST(ExchangeRecords, LongAndUnterminatedCommentsKeepOneRecordPerLine) {
  const std::string long_comment = "#" + std::string(299, '=');
  const std::string exchange = "lc2\r\n" + long_comment + "\r\nhn 10 20 110 70\r\n#tail";
  const std::vector<std::string> lines = ResultOf(exchange, {});
  ASSERT_GT(lines.size(), 6u);

  EXPECT_EQ(lines[0], long_comment.substr(0, 254));
  EXPECT_EQ(lines[1], "#tail");
  EXPECT_FALSE(IsCopied(lines[2])) << lines[2];
  int copied = 0;
  for (const std::string& line : lines) copied += IsCopied(line);
  EXPECT_EQ(copied, 2);
  const std::vector<std::string> restore(lines.end() - 4, lines.end());
  EXPECT_EQ(restore, (std::vector<std::string>{"lg14", "ly14", "lt20", "lc2"}));
}

}  // namespace
}  // namespace sb::e2e
