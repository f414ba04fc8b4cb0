/*
 * Seeds the folder directly, so the faulty disk counts only the run's operations.
 */
#include "tests/support/faulty_run.h"

namespace sb {

MemoryFolderWithFaults::MemoryFolderWithFaults(const std::string& exchange) {
  folder.PutFile(kHostExchangeName, exchange);
}

RunResult RunThrough(MemoryFolderWithFaults& f, const std::vector<std::string>& words) {
  // The files left are taken from the plain folder, past any planted fault.
  return RunInMemory(words, f.disk, f.folder);
}

}  // namespace sb
