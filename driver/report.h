// What a run tells the user and the host when its hand-over has ended: the
// exit status and the lines on standard error, read from one table with a
// row for each HandoverOutcome, in the style of the option table. A new
// outcome is one value of HandoverOutcome, one row here and one line of the
// catalogue (driver/lines.h).
#pragma once

#include <cstddef>
#include <optional>

#include "driver/handover.h"
#include "driver/lines.h"
#include "exchange/constants.h"

namespace sb {

// How a run ends, as its exit status: 0 after a completed run, 1 after a
// failure once the host's file was claimed, -1 when it stopped at the start
// and left the host's file alone.
enum class RunStatus : int { kCompleted = 0, kFailed = 1, kStoppedAtStart = -1 };

// The file that a failure's first line names.
enum class NamedFile {
  kExchange,  // "VXK_TEMP.TXT", the exchange file by the tool's own name
  kWork,      // "VXK_TEMP.$$$"
  kHost,      // the host's file under the spelling the look found
};

// Says why a hand-over ended so, and what to do: the second line.
using ReasonWriter = void (*)(Speaker& speaker, const HandoverEnd& end);

struct OutcomeRow {
  HandoverOutcome outcome;
  RunStatus status;
  std::optional<Line> first;  // a failure's first line; none after a completed run
  NamedFile file;             // what the first line names
  ReasonWriter reason;        // null where no second line follows
};

inline constexpr size_t kOutcomeCount = static_cast<size_t>(HandoverOutcome::kCount);

// The row of `outcome`.
const OutcomeRow& RowOf(HandoverOutcome outcome);

// What the pipeline found that the user is told of a completed run.
struct PipelineNote {
  bool range_picked = true;
  Corners box;
};

// Says the lines of `end` and returns the exit status. A host's file left
// stranded under the claim name adds its own two lines and makes a
// completed run a failed one.
RunStatus ReportEnd(Speaker& speaker, const HandoverEnd& end, const PipelineNote& note);

}  // namespace sb
