// One whole run of the tool in process, as the host starts it, on an
// in-memory folder holding the host's exchange file, with every file
// operation going through a FaultyFolder of the test's choice.
#pragma once

#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/memory_folder.h"
#include "driver/memory_run.h"
#include "tests/support/faulty_folder.h"

namespace sb {

// A folder in memory with "vxk_temp.txt" holding `exchange`, and a disk over
// it that fails on demand.
struct MemoryFolderWithFaults {
  explicit MemoryFolderWithFaults(const std::string& exchange);
  MemoryFolder folder;
  FaultyFolder disk{folder};
};

// Runs the tool with `words` on `f.disk`; the folder's files afterwards.
RunResult RunThrough(MemoryFolderWithFaults& f, const std::vector<std::string>& words);

}  // namespace sb
