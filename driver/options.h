// The option words of the command line, such as /c3 or -f2.
#pragma once

#include <string>
#include <vector>

#include "base/console.h"
#include "driver/settings.h"

namespace sb {

// Applies one option word (its first character "-" or "/") to `settings`:
// an unknown letter is reported on `console`, and from test level 3 on every
// word is followed by the option trace.
void opt(const char* word, RunSettings& settings, Console& console);

// The settings made from the command line's words, in their order; a later
// word overrides an earlier one, and words that do not begin with "-" or "/"
// are ignored.
RunSettings ReadOptionWords(const std::vector<std::string>& words, Console& console);

}  // namespace sb
