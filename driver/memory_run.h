// The whole tool run in memory: option words and the files of a folder in,
// the exit status, the files left and what went to the console out. The
// tests, the fuzz target, the benchmark and the web page all run the tool
// this way; nothing is shared between two runs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver/language.h"
#include "driver/run_result.h"

namespace sb {

class Folder;
class MemoryFolder;

// Runs the tool as the host starts it, with `words` as its option words (the
// program name not included), in a folder that holds `files` (normally just
// "vxk_temp.txt"), its lines in `language` (UTF-8, as a UTF-8 terminal
// shows them). Names are exact and letter cases count, as on most Linux
// folders; the look matches them without regard to letter case.
RunResult RunInMemory(const std::vector<std::string>& words,
                      std::map<std::string, std::string> files,
                      Language language = Language::kEnglish);

// The same through `folder`, which is `stored` itself or stands over it (a
// folder that fails or waits on demand, say): the files of the result are
// those that `stored` holds afterwards.
RunResult RunInMemory(const std::vector<std::string>& words, Folder& folder,
                      const MemoryFolder& stored, Language language = Language::kEnglish);

}  // namespace sb
