#include "driver/usage.h"

#include <string>

#include "disk/file_names.h"
#include "driver/settings.h"
#include "shadowbox_version.h"

namespace sb {
namespace {

// What the tool does, for the usage.
std::string About() {
  return std::string("shadowbox " SHADOWBOX_VERSION
                     ": draws a box with a soft drop shadow and a frame, as an\n"
                     "external drawing command of a 2D CAD host.\n"
                     "\n"
                     "The host writes the exchange file ") +
         kHostExchangeName +
         " into the current folder,\n"
         "starts shadowbox in that folder with option words, and afterwards adds the\n"
         "records that shadowbox wrote back into the same file to the drawing.\n"
         "\n";
}

constexpr const char* kWordRules =
    "A word may begin with / or -, and its letter may be upper case; a later word\n"
    "overrides an earlier one, and a number out of range leaves the setting as it\n"
    "was. Other words are ignored, each with a line on standard error.\n";

// The help words of `request`, from the table of them, and what they print.
std::string HelpEntry(HelpRequest request, const char* prints) {
  std::string words;
  for (const HelpWord& help : kHelpWords) {
    if (help.request == request) words += (words.empty() ? "" : ", ") + std::string(help.word);
  }
  return "  " + words + "  " + prints + "\n";
}

constexpr const char* kHelpWordsRule =
    "These two take any letter case (/HELP, -V) and touch no file.\n";

constexpr size_t kUsageWidth = 79;
constexpr const char* kUsageIndent = "       ";

// `text` broken at spaces into lines of at most kUsageWidth characters, the
// lines after the first indented under the first one's text.
std::string Wrapped(const std::string& text) {
  std::string wrapped;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start + 1);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (line.size() + piece.size() > kUsageWidth && !line.empty()) {
      wrapped += line + "\n";
      line = kUsageIndent + piece.substr(1);
    } else {
      line += piece;
    }
    start = end;
  }
  return wrapped + line + "\n";
}

// The usage: what the tool does, one entry per row of the option table,
// and the rules of the words with the help words.
std::string Usage() {
  std::string usage = About();
  usage += "usage: shadowbox";
  for (const OptionRow& row : kOptionTable) usage += std::string(" [/") + row.letter + "N]";
  usage += "\n";
  for (const OptionRow& row : kOptionTable) {
    usage += Wrapped(std::string("  /") + row.letter + "N  " + row.meaning + " (" +
                     std::to_string(row.low) + " to " + std::to_string(row.high) + ", default " +
                     std::to_string(row.fallback) + ")" + OptionDetails(row));
  }
  return usage + kWordRules + HelpEntry(HelpRequest::kUsage, "print this text") +
         HelpEntry(HelpRequest::kVersion, "print the version") + kHelpWordsRule;
}

constexpr const char* kVersion = "shadowbox " SHADOWBOX_VERSION "\n";

}  // namespace

void PrintHelp(Console& console, HelpRequest request) {
  console.Trace("%s", request == HelpRequest::kVersion ? kVersion : Usage().c_str());
}

}  // namespace sb
