// The words of the command line: the option words, such as /c3 or -f2, and
// the words that ask for the usage or the version instead of a run.
#pragma once

#include <string>
#include <vector>

#include "driver/lines.h"
#include "driver/settings.h"

namespace sb {

enum class HelpRequest { kNone, kUsage, kVersion };

// A word that asks for a text instead of a run; the host never sends these
// words. Whole words only: "/h3" is the inner pen, and so is "/h" without a
// number.
struct HelpWord {
  const char* word;
  HelpRequest request;
};

inline constexpr HelpWord kHelpWords[] = {
    {"--help", HelpRequest::kUsage},      {"-help", HelpRequest::kUsage},
    {"/help", HelpRequest::kUsage},       {"-h", HelpRequest::kUsage},
    {"-?", HelpRequest::kUsage},          {"/?", HelpRequest::kUsage},
    {"--version", HelpRequest::kVersion}, {"-version", HelpRequest::kVersion},
    {"/version", HelpRequest::kVersion},  {"-v", HelpRequest::kVersion},
    {"/v", HelpRequest::kVersion},
};

// What the words ask for. A help word counts in any letter case, as Windows
// reads a program's switches ("/HELP" and "-V" ask for the text too, rather
// than set the inner pen or be an unknown letter), and anywhere among the
// words; the usage wins over the version. A run that asks prints the text
// and touches no file.
HelpRequest HelpRequested(const std::vector<std::string>& words);

// Applies one option word (its first character "-" or "/") to `settings` as
// kOptionTable says, or as the letters kept for compatibility do: an unknown
// letter, and a ranged letter whose number is missing, out of range or no
// whole number, get a line from `speaker`; from test level 3 on every word
// is followed by the option trace on the speaker's console.
void ApplyOptionWord(const char* word, RunSettings& settings, Speaker& speaker);

// The settings made from the command line's words, in their order; a later
// word overrides an earlier one. Words that do not begin with "-" or "/" are
// ignored, each with a line that says so, except a number that follows a
// table letter without one ("/f 2"): its line suggests the word joined
// ("/f2").
RunSettings ReadOptionWords(const std::vector<std::string>& words, Speaker& speaker);

// What follows a row's meaning in the usage and the README: "; " and its
// note, or ": " and the name of each value ("0 none, 1 single, ..."), or
// nothing; in Japanese, the same in its own marks ("。" and "：", the names
// joined by "、").
std::string OptionDetails(const OptionRow& row, Language language = Language::kEnglish);

// The letters accepted for compatibility, which store a value that nothing
// in the run reads ("aemnsuw").
std::string CompatibilityLetters();

}  // namespace sb
