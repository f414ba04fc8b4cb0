// Whether option words make a test-level run, as the tool itself reads them.
#pragma once

#include <string>
#include <vector>

namespace sb {

// True when a run with `words` is at a test level (/t1 to /t6, the last /t
// word deciding): it keeps the exchange file's input as it was and leaves
// its result in the work file.
bool KeepsInput(const std::vector<std::string>& words);

}  // namespace sb
