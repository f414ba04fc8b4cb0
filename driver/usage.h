// The texts a run prints on standard output instead of working when its
// words ask for them (HelpRequested, driver/options.h): the usage, which
// the option table writes, and the version.
#pragma once

#include "driver/options.h"
#include "format/console.h"

namespace sb {

void PrintHelp(Console& console, HelpRequest request);

}  // namespace sb
