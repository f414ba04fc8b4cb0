// What a run tells the user and the host when its hand-over has ended: the
// exit status and the lines on standard error, read from one table with a
// row for each HandoverOutcome, in the style of the option table.
#pragma once

#include <string>

#include "driver/handover.h"
#include "exchange/constants.h"
#include "format/console.h"

namespace sb {

// How a run ends, as its exit status: 0 after a completed run, 1 after a
// failure once the host's file was claimed, -1 when it stopped at the start
// and left the host's file alone.
enum class RunStatus : int { kCompleted = 0, kFailed = 1, kStoppedAtStart = -1 };

// The first line of a failure: what could not be done, to which file.
enum class FirstLine {
  kNone,
  kCannotOpenExchange,  // "Cannot open file: VXK_TEMP.TXT "
  kCannotOpenWork,      // "Cannot open file: VXK_TEMP.$$$ "
  kCannotReadExchange,  // "Cannot read file: VXK_TEMP.TXT "
  kCannotWriteWork,     // "Cannot write file: VXK_TEMP.$$$ "
  kCannotWriteHome,     // "Cannot write file: " and the home name
  kCannotRenameHost,    // "Cannot rename file: " and the host's spelling
  kRefusedForLength,    // "Refused file: VXK_TEMP.TXT has more than 50000 lines "
};

// The second line: why, and what to do.
enum class Reason {
  kNone,
  kFromFailure,         // from the disk's failure: "In use:", "Access denied:", "Link:"
  kNoExchangeFile,      // "No exchange file vxk_temp.txt in FOLDER; ..."
  kInterruptedRun,      // "No exchange file vxk_temp.txt in FOLDER, but VXK_x2x2.$$ ..."
  kFolderInUse,         // "Another run of shadowbox is using ..."
  kNoFolderLock,        // "No lock: ..."
  kNotARegularFile,     // "Not a regular file: ..."
  kReadOnly,            // "Read-only file: vxk_temp.txt ..."
  kTakenAway,           // "Taken away: ..."
  kTransitNamesTaken,   // "Transit names taken: ..."
  kLeadsToOwnFile,      // "Refused file: vxk_temp.txt leads to ..."
  kStaleWorkReadOnly,   // "Read-only file: VXK_TEMP.$$$, left by an earlier run, ..."
  kOverLimit,           // "The exchange file is left as it was: ..."
  kChangedWhileRead,    // "Changed file: vxk_temp.txt changed while ..."
  kWorkFileReplaced,    // "Changed file: another entry took the name VXK_TEMP.$$$ ..."
  kHomeNameTaken,       // "Changed file: another entry took the name vxk_temp.txt ..."
  kUnderTakenOverName,  // "No vxk_temp.txt here: ..."
  kInputLeft,           // "Input left: ..."
};

struct OutcomeRow {
  HandoverOutcome outcome;
  RunStatus status;
  FirstLine first;
  Reason reason;
};

// One row for every outcome, in the enum's order.
extern const OutcomeRow kOutcomeTable[];
extern const size_t kOutcomeTableSize;
const OutcomeRow& RowOf(HandoverOutcome outcome);

// How each second line begins, as the guides quote it.
const char* LeadOf(Reason reason);

// What the pipeline found that the user is told of a completed run.
struct PipelineNote {
  bool range_picked = true;
  Corners box;
};

// Writes the lines of `end` and returns the exit status. A host's file left
// stranded under the claim name adds its own two lines and makes a
// completed run a failed one.
RunStatus ReportEnd(Console& console, const HandoverEnd& end, const PipelineNote& note);

}  // namespace sb
