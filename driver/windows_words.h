// The command line's words on Windows, read in wide characters: the system's
// own conversion to the ANSI code page turns every character the code page
// cannot hold into "?", so that "/\xff" or "/日" under code page 1252 would
// reach the option parser as the help word "/?".
#pragma once

#include <string>
#include <vector>

#include "driver/lines.h"

namespace sb {

// The words after the program name in the tool's code page (the ANSI code
// page), split as the C library splits them. A word with a character that
// the code page cannot hold, or could only approximate with a look-alike (a
// full-width "ｆ" for "f"), is named in a line of `speaker` and left out,
// as a word the tool ignores.
std::vector<std::string> WindowsWords(Speaker& speaker);

}  // namespace sb
