#include "tests/support/faulty_run.h"

#include "driver/run.h"
#include "format/console.h"

namespace sb {

FaultyFolder::FaultyFolder(const std::string& exchange) {
  folder.PutFile(kHostExchangeName, exchange);
}

MemoryRun RunThrough(FaultyFolder& f, const std::vector<std::string>& words) {
  StringConsole console;
  MemoryRun run;
  run.status = RunMain(words, f.disk, console);
  run.files = f.folder.Files();
  run.out = console.out;
  run.err = console.err;
  return run;
}

}  // namespace sb
