// The option words of the command line, such as /c3 or -f2.
#pragma once

namespace sb {

// Applies one option word (its first character "-" or "/") to the settings.
// The result carries no meaning.
int opt(const char* word);

}  // namespace sb
