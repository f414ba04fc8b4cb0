// The texts a run prints on standard output instead of working when its
// words ask for them (HelpRequested, driver/options.h): the usage, which
// the option table writes in the user's language, and the version.
#pragma once

#include "driver/language.h"
#include "driver/options.h"
#include "format/console.h"

namespace sb {

void PrintHelp(Console& console, HelpRequest request, Language language = Language::kEnglish);

}  // namespace sb
