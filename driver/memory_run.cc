#include "driver/memory_run.h"

#include <utility>

#include "disk/memory_folder.h"
#include "driver/run.h"
#include "format/console.h"

namespace sb {

RunResult RunInMemory(const std::vector<std::string>& words,
                      std::map<std::string, std::string> files) {
  MemoryFolder folder(std::move(files));
  return RunInMemory(words, folder, folder);
}

RunResult RunInMemory(const std::vector<std::string>& words, Folder& folder,
                      const MemoryFolder& stored) {
  StringConsole console;
  RunResult run;
  run.status = RunMain(words, folder, console);
  run.files = stored.Files();
  run.out = std::move(console.out);
  run.err = std::move(console.err);
  return run;
}

}  // namespace sb
