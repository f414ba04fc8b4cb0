// One whole run of the tool in process on the real disk, as the host starts
// it: in a fresh scratch directory holding the host's exchange file, with the
// given option words, measuring the memory that the run adds to the process
// (which a folder held in memory would hide).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "tests/support/scratch_dir.h"

namespace sb {

struct RealDiskRun {
  int status = 0;
  std::string err;                           // what went to standard error
  std::map<std::string, std::string> files;  // every entry left in the directory
  // The peak resident memory that the run added to the process, in kB; -1
  // where the system cannot tell.
  long peak_memory_kb = -1;
};

RealDiskRun RunOnRealDisk(const std::string& exchange, const std::vector<std::string>& words);

// One whole run in the scratch directory `dir`, every operation going
// through `folder` (the real folder, or one that wraps it).
RealDiskRun RunInFolder(const ScratchDir& dir, Folder& folder,
                        const std::vector<std::string>& words);

}  // namespace sb
