// One whole run of the tool in process on the real disk, as the host starts
// it: in a fresh scratch directory holding the host's exchange file, with the
// given option words, measuring the memory that the run adds to the process
// (which a folder held in memory would hide).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "driver/run_result.h"
#include "tests/support/scratch_dir.h"

namespace sb {

// The run's result; the traces are dropped (a trace of every line of a large
// file held in memory would show as the run's own memory), so `out` stays
// empty. With `peak_memory_kb`, the peak resident memory that the run added to
// the process, in kB, goes there; -1 where the system cannot tell.
RunResult RunOnRealDisk(const std::string& exchange, const std::vector<std::string>& words,
                        long* peak_memory_kb = nullptr);

// One whole run in the scratch directory `dir`, every operation going
// through `folder` (the real folder, or one that wraps it).
RunResult RunInFolder(const ScratchDir& dir, Folder& folder, const std::vector<std::string>& words,
                      long* peak_memory_kb = nullptr);

}  // namespace sb
