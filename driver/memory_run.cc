/*
 * Calls RunMain with a folder held in memory and a StringConsole, then packs the exit status, the
 * files and the text into a RunResult.
 */
#include "driver/memory_run.h"

#include <utility>

#include "disk/memory_folder.h"
#include "driver/run.h"
#include "format/console.h"

namespace sb {

RunResult RunInMemory(const std::vector<std::string>& words,
                      std::map<std::string, std::string> files, Language language) {
  MemoryFolder folder(std::move(files));
  return RunInMemory(words, folder, folder, language);
}

RunResult RunInMemory(const std::vector<std::string>& words, Folder& folder,
                      const MemoryFolder& stored, Language language) {
  StringConsole console;
  RunResult run;
  run.status = RunMain(words, folder, console, language);
  // Read from `stored` once RunMain has returned, because `folder` may only stand over it.
  run.files = stored.Files();
  run.out = std::move(console.out);
  run.err = std::move(console.err);
  return run;
}

}  // namespace sb
