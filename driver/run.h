// The run: option words, the hand-over of the exchange file, the fixed pipeline of
// stages, and what the run reports.
#pragma once

#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/text_file.h"
#include "driver/lines.h"
#include "driver/settings.h"
#include "driver/stop_request.h"
#include "exchange/constants.h"
#include "exchange/record_writer.h"
#include "format/console.h"

namespace sb {

// What the pipeline leaves for the driver's report.
struct PipelineResult {
  bool read_whole = true;     // the exchange file was read to its end
  bool range_picked = false;  // the file held an "hn" record
  Corners box;                // the corners the frame was drawn on
};

// The stages in their fixed order on the exchange file read through `input`:
// scan, shadow, frame, the enlarged-box message, the end traces, the
// attribute restore, all written into `out`.
PipelineResult RunPipeline(LineReader& input, RecordWriter& out, const RunSettings& settings,
                           unsigned line_count);

// One whole run in `folder` with the command line's words after the program
// name, its lines on standard error in `language`. Returns the exit status:
// 0 after a completed run (or the help or version text), 1 or -1 after a
// failure.
int RunMain(const std::vector<std::string>& words, Folder& folder, Console& console,
            Language language = Language::kEnglish);
// The same, reading `stop` between the steps of the hand-over: once it is
// asked, the run ends its hand-over and ends as a stopped run.
int RunMain(const std::vector<std::string>& words, Folder& folder, Console& console,
            Language language, const StopRequest& stop);

}  // namespace sb
