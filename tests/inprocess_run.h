// One whole run of the tool in process, as the host starts it: in a fresh
// scratch directory holding the host's exchange file, with the given option
// words and every file operation going through a disk of the test's choice.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver/disk.h"

namespace sb {

struct InProcessRun {
  int status = 0;
  std::string err;                           // what went to standard error
  std::map<std::string, std::string> files;  // every entry left in the directory
  // The peak resident memory that the run added to the process, in kB; -1
  // where the system cannot tell.
  long peak_memory_kb = -1;
};

InProcessRun RunInProcess(const std::string& exchange, const std::vector<std::string>& words,
                          Disk& disk);

}  // namespace sb
