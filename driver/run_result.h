// What a whole run of the tool ends with, however it was run: in memory, in
// process on the real disk, or as the built program in a folder of its own.
// The cases of tests/runs state their expected outcome in the same form.
#pragma once

#include <map>
#include <string>

namespace sb {

struct RunResult {
  // The exit status as main returns it; a status read back from a finished
  // program is the shell's (-1 reads as 255), and comparisons go through that.
  int status = 0;
  std::string out;                           // what went to standard output (traces)
  std::string err;                           // what went to standard error (messages)
  std::map<std::string, std::string> files;  // every file left in the folder, by name
};

}  // namespace sb
