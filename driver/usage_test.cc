// The usage: one entry per row of the option table, wrapped to the
// console's width.
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/settings.h"

namespace sb {
namespace {

constexpr size_t kWidth = 79;

std::vector<std::string> UsageLines() {
  StringConsole console;
  PrintHelp(console, HelpRequest::kUsage);
  std::vector<std::string> lines;
  std::istringstream text(console.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// Where the text of an entry's first line starts: after "  /cN  ".
size_t TextColumn(const std::string& entry) { return entry.find("N  ") + 3; }

std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

// Each row's entry in the usage is its meaning and details, broken at spaces
// into lines of at most 79 characters, each continuation indented under the
// first line's text and holding what did not fit on the line above it.
TEST(Usage, EntriesWrapUnderTheirTextWithinTheWidth) {
  const std::vector<std::string> lines = UsageLines();
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kWidth) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "a space at the end: " << line;
  }
  size_t continuations = 0;
  for (const OptionRow& row : kOptionTable) {
    const std::string head = std::string("  /") + row.letter + "N  ";
    SCOPED_TRACE(head);
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "no entry";
    std::string joined = lines[at];
    const std::string indent(TextColumn(lines[at]), ' ');
    // A continuation is any following line that starts with a space but
    // begins no entry or help word of its own.
    for (size_t next = at + 1; next < lines.size() && lines[next].rfind(' ', 0) == 0 &&
                               lines[next].rfind("  /", 0) != 0 && lines[next].rfind("  -", 0) != 0;
         ++next, ++continuations) {
      const std::string& line = lines[next];
      EXPECT_EQ(line.rfind(indent, 0), 0u) << "indented otherwise: " << line;
      EXPECT_NE(line[indent.size()], ' ') << "indented too far: " << line;
      const std::string text = line.substr(line.find_first_not_of(' '));
      EXPECT_GT(lines[next - 1].size() + 1 + FirstWord(text).size(), kWidth)
          << "\"" << FirstWord(text) << "\" fits on the line above: " << lines[next - 1];
      joined += " " + text;
    }
    EXPECT_EQ(joined.rfind(head + row.meaning + " (", 0), 0u) << joined;
    const std::string details = OptionDetails(row);
    EXPECT_EQ(joined.substr(joined.size() - std::min(joined.size(), details.size())), details)
        << joined;
  }
  EXPECT_GT(continuations, 0u) << "no entry wraps, so the layout of continuations went untested";
}

}  // namespace
}  // namespace sb
