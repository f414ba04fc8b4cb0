// The whole tool run in memory: option words and the files of a folder in,
// the exit status, the files left and what went to the console out. The
// tests, the fuzz target, the benchmark and the web page all run the tool
// this way; nothing is shared between two runs.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sb {

struct MemoryRun {
  int status = 0;                            // the exit status, as main returns it
  std::map<std::string, std::string> files;  // every file left in the folder, by name
  std::string out;                           // what went to standard output (traces)
  std::string err;                           // what went to standard error (messages)
};

// Runs the tool as the host starts it, with `words` as its option words (the
// program name not included), in a folder that holds `files` (normally just
// "vxk_temp.txt"). Names are matched without regard to letter case, as on the
// host's platform; the folder keeps the spelling of each name it stores.
MemoryRun RunInMemory(const std::vector<std::string>& words,
                      std::map<std::string, std::string> files);

}  // namespace sb
