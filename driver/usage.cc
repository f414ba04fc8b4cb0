#include "driver/usage.h"

#include <string>
#include <vector>

#include "driver/lines.h"
#include "driver/settings.h"
#include "format/columns.h"
#include "shadowbox_version.h"

namespace sb {
namespace {

// The help words of `request`, from the table of them, and what they print.
std::string HelpEntry(HelpRequest request, Line prints, Language language) {
  std::string words;
  for (const HelpWord& help : kHelpWords) {
    if (help.request != request) continue;
    if (!words.empty()) words += Compose(Line::kListSeparator, language, {});
    words += help.word;
  }
  return Compose(prints, language, {{"words", words}});
}

constexpr size_t kUsageWidth = 79;
constexpr const char* kUsageIndent = "       ";

// `text` cut into the pieces a line may end after. English ends a line
// before a blank, which the break takes away; Japanese, which puts few
// blanks between its words, ends one after "、" or "。".
std::vector<std::string> BreakablePieces(const std::string& text, Language language) {
  std::vector<std::string> pieces;
  size_t start = 0;
  if (language == Language::kEnglish) {
    while (start < text.size()) {
      size_t end = text.find(' ', start + 1);
      if (end == std::string::npos) end = text.size();
      pieces.push_back(text.substr(start, end - start));
      start = end;
    }
    return pieces;
  }
  const std::string comma = Compose(Line::kListSeparator, language, {});
  const std::string period = "\u3002";
  for (size_t at = 0; at < text.size();) {
    const bool mark =
        text.compare(at, comma.size(), comma) == 0 || text.compare(at, period.size(), period) == 0;
    at += Utf8Length(static_cast<unsigned char>(text[at]));
    if (mark || at == text.size()) {
      pieces.push_back(text.substr(start, at - start));
      start = at;
    }
  }
  return pieces;
}

// `text` broken into lines of at most kUsageWidth columns where its language
// lets a line end, the lines after the first indented under the first one's
// text.
std::string Wrapped(const std::string& text, Language language) {
  std::string wrapped;
  std::string line;
  for (const std::string& piece : BreakablePieces(text, language)) {
    if (ConsoleColumns(line) + ConsoleColumns(piece) > kUsageWidth && !line.empty()) {
      wrapped += line + "\n";
      line = kUsageIndent + (language == Language::kEnglish ? piece.substr(1) : piece);
    } else {
      line += piece;
    }
  }
  return wrapped + line + "\n";
}

// The usage in `language`: what the tool does, one entry per row of the
// option table, and the rules of the words with the help words. Every
// field is the tool's own text in that language.
std::string Usage(Language language) {
  std::string usage = Compose(Line::kUsageAbout, language, {});
  usage += Compose(Line::kUsageLine, language, {});
  for (const OptionRow& row : kOptionTable) usage += std::string(" [/") + row.letter + "N]";
  usage += "\n";
  for (const OptionRow& row : kOptionTable) {
    usage += Wrapped(Compose(Line::kUsageEntry, language,
                             {{"letter", std::string(1, row.letter)},
                              {"meaning", OptionTextOf(row, language).meaning},
                              {"low", std::to_string(row.low)},
                              {"high", std::to_string(row.high)},
                              {"fallback", std::to_string(row.fallback)},
                              {"details", OptionDetails(row, language)}}),
                     language);
  }
  return usage + Compose(Line::kUsageWordRules, language, {}) +
         HelpEntry(HelpRequest::kUsage, Line::kUsageHelpWords, language) +
         HelpEntry(HelpRequest::kVersion, Line::kUsageVersionWords, language) +
         Compose(Line::kUsageHelpRule, language, {});
}

constexpr const char* kVersion = "shadowbox " SHADOWBOX_VERSION "\n";

}  // namespace

void PrintHelp(Console& console, HelpRequest request, Language language) {
  if (request == HelpRequest::kVersion) return console.Trace("%s", kVersion);
  // Where the console cannot show the language's characters, the usage is
  // printed in English, as a line on standard error is.
  if (language != Language::kEnglish && console.SayOut(Usage(language))) return;
  console.Trace("%s", Usage(Language::kEnglish).c_str());
}

}  // namespace sb
