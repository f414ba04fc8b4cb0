#include "driver/memory_run.h"

#include <utility>

#include "disk/memory_folder.h"
#include "driver/run.h"
#include "format/console.h"

namespace sb {

MemoryRun RunInMemory(const std::vector<std::string>& words,
                      std::map<std::string, std::string> files) {
  MemoryFolder folder(std::move(files));
  StringConsole console;
  MemoryRun run;
  run.status = RunMain(words, folder, console);
  run.files = folder.Files();
  run.out = std::move(console.out);
  run.err = std::move(console.err);
  return run;
}

}  // namespace sb
