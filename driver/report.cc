#include "driver/report.h"

#include "driver/messages.h"

namespace sb {

namespace {
using O = HandoverOutcome;
using S = RunStatus;
using F = FirstLine;
using R = Reason;
}  // namespace

const OutcomeRow kOutcomeTable[] = {
    {O::kUnderWay, S::kFailed, F::kNone, R::kNone},
    {O::kDelivered, S::kCompleted, F::kNone, R::kNone},
    {O::kDeliveredUnderTakenOverName, S::kCompleted, F::kNone, R::kUnderTakenOverName},
    {O::kDeliveredInputLeft, S::kCompleted, F::kNone, R::kInputLeft},
    {O::kKeptForInspection, S::kCompleted, F::kNone, R::kNone},
    {O::kFolderInUse, S::kStoppedAtStart, F::kCannotOpenExchange, R::kFolderInUse},
    {O::kNoFolderLock, S::kStoppedAtStart, F::kCannotOpenExchange, R::kNoFolderLock},
    {O::kFolderUnreadable, S::kStoppedAtStart, F::kCannotOpenExchange, R::kFromFailure},
    {O::kNoExchangeFile, S::kStoppedAtStart, F::kCannotOpenExchange, R::kNoExchangeFile},
    {O::kLeftByInterruptedRun, S::kStoppedAtStart, F::kCannotOpenExchange, R::kInterruptedRun},
    {O::kNotARegularFile, S::kStoppedAtStart, F::kCannotOpenExchange, R::kNotARegularFile},
    {O::kReadOnly, S::kStoppedAtStart, F::kCannotOpenExchange, R::kReadOnly},
    {O::kTakenAway, S::kStoppedAtStart, F::kCannotOpenExchange, R::kTakenAway},
    {O::kTransitNamesTaken, S::kStoppedAtStart, F::kCannotRenameHost, R::kTransitNamesTaken},
    {O::kNotTakenOver, S::kStoppedAtStart, F::kCannotRenameHost, R::kFromFailure},
    {O::kLeadsToOwnFile, S::kStoppedAtStart, F::kCannotOpenExchange, R::kLeadsToOwnFile},
    {O::kCannotOpenInput, S::kStoppedAtStart, F::kCannotOpenExchange, R::kFromFailure},
    {O::kStaleWorkReadOnly, S::kStoppedAtStart, F::kCannotOpenWork, R::kStaleWorkReadOnly},
    {O::kStaleWorkNotRemoved, S::kStoppedAtStart, F::kCannotOpenWork, R::kFromFailure},
    {O::kCannotCreateWork, S::kStoppedAtStart, F::kCannotOpenWork, R::kFromFailure},
    {O::kOverLimit, S::kFailed, F::kRefusedForLength, R::kOverLimit},
    {O::kReadFailed, S::kFailed, F::kCannotReadExchange, R::kFromFailure},
    {O::kChangedWhileRead, S::kFailed, F::kCannotReadExchange, R::kChangedWhileRead},
    {O::kWriteFailed, S::kFailed, F::kCannotWriteWork, R::kFromFailure},
    {O::kWorkFileReplaced, S::kFailed, F::kCannotWriteHome, R::kWorkFileReplaced},
    {O::kHomeNameTaken, S::kFailed, F::kCannotWriteHome, R::kHomeNameTaken},
    {O::kNotDelivered, S::kFailed, F::kCannotWriteHome, R::kFromFailure},
};
const size_t kOutcomeTableSize = sizeof kOutcomeTable / sizeof kOutcomeTable[0];

const OutcomeRow& RowOf(HandoverOutcome outcome) {
  return kOutcomeTable[static_cast<size_t>(outcome)];
}

const char* LeadOf(Reason reason) {
  switch (reason) {
    case R::kNone:
    case R::kFromFailure:
      return "";
    case R::kNoExchangeFile:
    case R::kInterruptedRun:
      return "No exchange file vxk_temp.txt in ";
    case R::kFolderInUse:
      return "Another run of shadowbox is using the exchange file in ";
    case R::kNoFolderLock:
      return "No lock: ";
    case R::kNotARegularFile:
      return "Not a regular file: ";
    case R::kReadOnly:
    case R::kStaleWorkReadOnly:
      return "Read-only file: ";
    case R::kTakenAway:
      return "Taken away: ";
    case R::kTransitNamesTaken:
      return "Transit names taken: ";
    case R::kLeadsToOwnFile:
      return "Refused file: ";
    case R::kOverLimit:
      return "The exchange file is left as it was: ";
    case R::kChangedWhileRead:
    case R::kWorkFileReplaced:
    case R::kHomeNameTaken:
      return "Changed file: ";
    case R::kUnderTakenOverName:
      return "No vxk_temp.txt here: ";
    case R::kInputLeft:
      return "Input left: ";
  }
  return "";
}

namespace {

void WriteFirstLine(Console& console, FirstLine first, const HandoverEnd& end) {
  switch (first) {
    case F::kNone:
      return;
    case F::kCannotOpenExchange:
      return FailureLine(console, "Cannot open file: ", kExchangeName);
    case F::kCannotOpenWork:
      return FailureLine(console, "Cannot open file: ", kWorkName);
    case F::kCannotReadExchange:
      return FailureLine(console, "Cannot read file: ", kExchangeName);
    case F::kCannotWriteWork:
      return FailureLine(console, "Cannot write file: ", kWorkName);
    case F::kCannotWriteHome:
      return FailureLine(console, "Cannot write file: ", kExchangeName);
    case F::kCannotRenameHost:
      return FailureLine(console, "Cannot rename file: ", end.host.name);
    case F::kRefusedForLength:
      return OverLimitMessage(console, kExchangeName, kLineLimit);
  }
}

// The name the first line gave the file that the failure concerns.
std::string FirstLineName(FirstLine first, const HandoverEnd& end) {
  switch (first) {
    case F::kCannotOpenWork:
    case F::kCannotWriteWork:
      return kWorkName;
    case F::kCannotRenameHost:
      return end.host.name;
    default:
      return kExchangeName;
  }
}

// The file a failure concerns, as the user finds it in the folder when the
// run has ended: the claim name and the host's spelling are the exchange
// file, which stands under its own name again.
std::string ShownName(const std::string& name, const HandoverEnd& end) {
  const bool exchange_file =
      name == end.claim || name == kExchangeName || name == kHostExchangeName;
  return exchange_file ? end.host.name : name;
}

// A hold that outlasted the wait, a refusal that no wait changes, or a link
// that the disk cannot move by itself.
void ExplainFailure(Console& console, const OutcomeRow& row, const HandoverEnd& end) {
  const DiskStatus& failure = end.failure;
  const std::string shown = ShownName(failure.name, end);
  const std::string first = FirstLineName(row.first, end);
  const std::string also = shown == first ? "" : first;
  if (failure.held()) return FileInUseMessage(console, shown, also);
  if (failure.cause == DiskCause::kNotAFile && failure.op == DiskOp::kRename) {
    return UnmovableLinkMessage(console, shown);
  }
  if (failure.cause != DiskCause::kDenied) return;
  switch (failure.op) {
    case DiskOp::kCreate:
      return CannotCreateMessage(console, end.folder, shown);
    case DiskOp::kRemove:
      return CannotRemoveStaleMessage(console, end.folder, shown);
    case DiskOp::kRename:
      return CannotRenameMessage(console, end.folder, shown);
    default:
      return AccessDeniedMessage(console, shown, also);
  }
}

void WriteReason(Console& console, const OutcomeRow& row, const HandoverEnd& end) {
  switch (row.reason) {
    case R::kNone:
      return;
    case R::kFromFailure:
      return ExplainFailure(console, row, end);
    case R::kNoExchangeFile:
      return NoExchangeFileHint(console, end.folder, "", end.locked);
    case R::kInterruptedRun:
      return NoExchangeFileHint(console, end.folder, end.interrupted, end.locked);
    case R::kFolderInUse:
      return FolderInUseMessage(console, end.folder);
    case R::kNoFolderLock:
      return NoFolderLockMessage(console, end.folder);
    case R::kNotARegularFile:
      return NotARegularFileMessage(console, end.host.name.c_str());
    case R::kReadOnly:
      return ReadOnlyFileMessage(console, end.host.name.c_str());
    case R::kTakenAway:
      return TakenAwayMessage(console, end.host.name, end.folder);
    case R::kTransitNamesTaken:
      return TransitNamesTakenMessage(console, end.folder, end.host.name);
    case R::kLeadsToOwnFile:
      return LeadsToOwnFileMessage(console, end.host.name, end.failure.name);
    case R::kStaleWorkReadOnly:
      return ReadOnlyWorkFileMessage(console, kWorkName);
    case R::kOverLimit:
      return OverLimitAdvice(console, kLineLimit);
    case R::kChangedWhileRead:
      return ChangedWhileReadMessage(console, end.home);
    case R::kWorkFileReplaced:
      return WorkFileReplacedMessage(console, kWorkName,
                                     end.host.place == HostFile::Place::kGivenBack);
    case R::kHomeNameTaken:
      return HomeNameTakenMessage(console, end.home, kWorkName);
    case R::kUnderTakenOverName:
      return UnderTakenOverNameMessage(console, kHostExchangeName, kExchangeName);
    case R::kInputLeft:
      return InputLeftMessage(console, end.home, end.claim);
  }
}

}  // namespace

RunStatus ReportEnd(Console& console, const HandoverEnd& end, const PipelineNote& note) {
  const OutcomeRow& row = RowOf(end.outcome);
  // Only a run whose result was delivered or kept drew a box.
  if (row.status == RunStatus::kCompleted && !note.range_picked) {
    NoRangePickedMessage(console, note.box.x1, note.box.y1, note.box.x2, note.box.y2);
  }
  WriteFirstLine(console, row.first, end);
  WriteReason(console, row, end);
  if (end.host.place != HostFile::Place::kStranded) return row.status;
  // The give-back failed: the input stands under the claim name. Where no
  // line explained a failure yet, the give-back's own is explained.
  FailureLine(console, "Cannot rename file: ", end.host.name);
  if (row.reason == Reason::kNone && end.failure.held()) {
    FileInUseMessage(console, end.host.name, "");
  }
  StrandedMessage(console, end.host.name);
  return RunStatus::kFailed;
}

}  // namespace sb
