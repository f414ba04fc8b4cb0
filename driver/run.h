// The run: option words, the hand-over of the exchange file, the fixed
// pipeline of stages, and the delivery of the result.
#pragma once

#include <string>
#include <vector>

#include "format/console.h"
#include "disk/disk.h"
#include "exchange/record_writer.h"
#include "driver/handover.h"
#include "driver/settings.h"

namespace sb {

// How a counting copy ended.
enum class CopyOutcome { kCopied, kCannotOpenSource, kCannotOpenTarget, kReadFailed, kWriteFailed };

struct CopyResult {
  unsigned lines = 0;
  CopyOutcome outcome = CopyOutcome::kCopied;
};

// Copies `from` into a new file `to` line by line and counts the lines,
// stopping after jd_limit + 1 lines, so that a count above jd_limit marks a
// file too long.
CopyResult Tcopy(Disk& disk, const char* from, const char* to);

// The stages in their fixed order on the open exchange file `fp`: scan,
// shadow, frame, the enlarged-box message, the end traces, the attribute
// restore, all written into `fpw`. False when `fp` could not be read to its end.
bool RunPipeline(Disk& disk, FileId fp, RecordWriter& fpw, const RunSettings& settings,
                 unsigned jd_xmax);

// One whole run on `disk` with the command line's words after the program
// name. Returns the exit status: 0 after a completed run (or the help or
// version text), 1 or -1 after a failure.
int RunMain(const std::vector<std::string>& words, Disk& disk, Console& console);

}  // namespace sb
