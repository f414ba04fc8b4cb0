// The option words of the command line, such as /c3 or -f2.
#pragma once

#include <string>
#include <vector>

#include "driver/settings.h"
#include "format/console.h"

namespace sb {

// Applies one option word (its first character "-" or "/") to `settings` as
// kOptionTable says, or as the letters kept for compatibility do: an unknown
// letter, and a ranged letter whose number is missing, out of range or no
// whole number, are reported on `console`; from test level 3 on every word
// is followed by the option trace.
void ApplyOptionWord(const char* word, RunSettings& settings, Console& console);

// The settings made from the command line's words, in their order; a later
// word overrides an earlier one. Words that do not begin with "-" or "/" are
// ignored, each with a line on `console` that says so, except a number that
// follows a table letter without one ("/f 2"): its line suggests the word
// joined ("/f2").
RunSettings ReadOptionWords(const std::vector<std::string>& words, Console& console);

// What follows a row's meaning in the usage and the README: "; " and its
// note, or ": " and the name of each value ("0 none, 1 single, ..."), or
// nothing.
std::string OptionDetails(const OptionRow& row);

// The letters accepted for compatibility, which store a value that nothing
// in the run reads ("aemnsuw").
std::string CompatibilityLetters();

}  // namespace sb
