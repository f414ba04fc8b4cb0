// The run-wide streams: the exchange file being read, the work file being
// written, the console, and the disk that every file operation goes through.
// A test points them at its own files with one assignment.
#pragma once

#include <cstdio>

#include "driver/disk.h"

namespace sb {

struct RunStreams {
  FILE* fp = nullptr;   // input: the exchange file
  FILE* fpw = nullptr;  // output: the work file
  FILE* out = stdout;   // traces
  FILE* err = stderr;   // failure messages
  Disk* disk = &RealDisk();
  bool fpw_failed = false;  // a write to fpw did not go through
  bool fp_failed = false;   // a read of fp failed before its end
};
inline RunStreams streams;

}  // namespace sb
