// The run: option words, the hand-over of the exchange file, the fixed
// pipeline of stages, and the delivery of the result.
#pragma once

namespace sb {

// The exchange file under the host's spelling, its two transit names during
// the take-over, its own upper-case name, and the work file for the result.
constexpr const char* kHostExchangeName = "vxk_temp.txt";
constexpr const char* kTransitName1 = "VXK_x2x2.$$";
constexpr const char* kTransitName2 = "VXK_x2x2.$$$";
constexpr const char* kExchangeName = "VXK_TEMP.TXT";
constexpr const char* kWorkName = "VXK_TEMP.$$$";

// How a counting copy ended.
enum class CopyOutcome { kCopied, kCannotOpenSource, kCannotOpenTarget, kReadFailed, kWriteFailed };

struct CopyResult {
  unsigned lines = 0;
  CopyOutcome outcome = CopyOutcome::kCopied;
};

// Copies `from` into `to` line by line and counts the lines, stopping after
// jd_limit + 1 lines, so that a count above jd_limit marks a file too long.
CopyResult Tcopy(const char* from, const char* to);

// The stages in their fixed order, on the open streams: scan, shadow, frame,
// the enlarged-box message, main's end traces, the attribute restore.
void RunPipeline(unsigned jd_xmax);

// One whole run in the current directory. Returns the exit status: 0 after a
// completed run, 1 or -1 after a failure.
int RunMain(int argc, char** argv);

// Puts every run-wide record back to its start values.
void ResetRun();

}  // namespace sb
