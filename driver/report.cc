#include "driver/report.h"

#include <iterator>
#include <string>

#include "disk/file_names.h"
#include "format/printf_format.h"

namespace sb {
namespace {

using E = const HandoverEnd&;
using L = Line;
using N = NamedFile;
using O = HandoverOutcome;
using S = RunStatus;

// The file a first line names, under the name it gives it.
std::string NameOf(NamedFile file, const HandoverEnd& end) {
  switch (file) {
    case N::kExchange:
      return kExchangeName;
    case N::kWork:
      return kWorkName;
    case N::kHost:
      return end.host.name;
  }
  return kExchangeName;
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
// that the disk cannot move by itself. Where the line names the file
// otherwise than the first line did, it says so.
void ExplainFailure(Speaker& speaker, const HandoverEnd& end) {
  const DiskStatus& failure = end.failure;
  const std::string shown = ShownName(failure.name, end);
  const std::string first = NameOf(RowOf(end.outcome).file, end);
  const Field also =
      shown == first ? Field("also", "") : speaker.Part("also", L::kAlsoCalled, {{"file", first}});
  if (failure.held()) return speaker.Say(L::kInUse, {{"file", shown}, also});
  // The disk refuses to rename through a link, and to open anything but a
  // regular file: a directory or a device put there since the look.
  if (failure.cause == DiskCause::kNotAFile && failure.op == DiskOp::kRename) {
    return speaker.Say(L::kUnmovableLink, {{"file", shown}});
  }
  if (failure.cause == DiskCause::kNotAFile && failure.op == DiskOp::kOpen) {
    return speaker.Say(L::kNotARegularFile, {{"file", shown}});
  }
  if (failure.cause == DiskCause::kTaken && failure.op == DiskOp::kCreate) {
    return speaker.Say(L::kWorkNameTaken, {{"folder", end.folder}, {"file", shown}});
  }
  if (failure.cause != DiskCause::kDenied) return;
  switch (failure.op) {
    case DiskOp::kCreate:
      return speaker.Say(L::kCreateDenied, {{"folder", end.folder}, {"file", shown}});
    case DiskOp::kRemove:
      return speaker.Say(L::kRemoveDenied, {{"folder", end.folder}, {"file", shown}});
    case DiskOp::kRename:
      return speaker.Say(L::kRenameDenied, {{"folder", end.folder}, {"file", shown}});
    default:
      return speaker.Say(L::kOpenDenied, {{"file", shown}, also});
  }
}

// Where the host's file is after a run that was asked to stop, as the
// field "consequence" of its line.
Field WhereAfterTheStop(const Speaker& speaker, const HandoverEnd& end) {
  switch (end.host.place) {
    case HostFile::Place::kUntouched:
      return speaker.Part("consequence", L::kLeftAsItWas);
    case HostFile::Place::kReplaced:
      return speaker.Part("consequence", L::kDeliveredFirst, {{"home", end.home}});
    case HostFile::Place::kStranded:
      return speaker.Part("consequence", L::kNotGivenBack);
    case HostFile::Place::kTakenOver:  // not after the end
    case HostFile::Place::kGivenBack:
      break;
  }
  return speaker.Part("consequence", L::kKeepsItsInput);
}

void SayInterrupted(Speaker& speaker, const HandoverEnd& end) {
  speaker.Say(L::kInterrupted, {WhereAfterTheStop(speaker, end)});
}

// A completed run's row, and a stopped one's, which failed at nothing: no
// failure to name.
constexpr std::optional<Line> kNoFirstLine = std::nullopt;

constexpr OutcomeRow kOutcomeTable[] = {
    {O::kUnderWay, S::kFailed, kNoFirstLine, N::kExchange, nullptr},
    {O::kDelivered, S::kCompleted, kNoFirstLine, N::kExchange, nullptr},
    {O::kDeliveredUnderTakenOverName, S::kCompleted, kNoFirstLine, N::kExchange,
     [](Speaker& s, E) { s.Say(L::kUnderTakenOverName); }},
    {O::kDeliveredInputLeft, S::kCompleted, kNoFirstLine, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kInputLeft, {{"home", e.home}, {"claim", e.claim}});
     }},
    {O::kDeliveredUnchecked, S::kCompleted, kNoFirstLine, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kDeliveredUnchecked, {{"home", e.home}, {"claim", e.claim}});
     }},
    {O::kKeptForInspection, S::kCompleted, kNoFirstLine, N::kExchange, nullptr},
    {O::kInterruptedAtStart, S::kStoppedAtStart, kNoFirstLine, N::kExchange, SayInterrupted},
    {O::kFolderInUse, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kFolderInUse, {{"folder", e.folder}});
     }},
    {O::kNoFolderLock, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kNoFolderLock, {{"folder", e.folder}});
     }},
    {O::kFolderUnreadable, S::kStoppedAtStart, L::kCannotOpen, N::kExchange, ExplainFailure},
    {O::kNoExchangeFile, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kNoExchangeFile, {{"folder", e.folder}});
     }},
    // Without the folder's lock, what the look saw may have moved on since:
    // another run may be at work on the file.
    {O::kLeftByInterruptedRun, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(e.locked ? L::kLeftByInterruptedRun : L::kLeftByAnyRun,
             {{"folder", e.folder}, {"interrupted", e.interrupted}});
     }},
    {O::kNotARegularFile, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kNotARegularFile, {{"file", e.host.name}});
     }},
    {O::kReadOnly, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kReadOnly, {{"file", e.host.name}});
     }},
    {O::kTakenAway, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kTakenAway, {{"file", e.host.name}, {"folder", e.folder}});
     }},
    {O::kTransitNamesTaken, S::kStoppedAtStart, L::kCannotRename, N::kHost,
     [](Speaker& s, E e) {
       s.Say(L::kTransitNamesTaken, {{"folder", e.folder}, {"file", e.host.name}});
     }},
    {O::kNotTakenOver, S::kStoppedAtStart, L::kCannotRename, N::kHost, ExplainFailure},
    {O::kLeadsToOwnFile, S::kStoppedAtStart, L::kCannotOpen, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kLeadsToOwnFile, {{"file", e.host.name}, {"own", e.failure.name}});
     }},
    {O::kCannotOpenInput, S::kStoppedAtStart, L::kCannotOpen, N::kExchange, ExplainFailure},
    {O::kStaleWorkReadOnly, S::kStoppedAtStart, L::kCannotOpen, N::kWork,
     [](Speaker& s, E) { s.Say(L::kStaleWorkReadOnly); }},
    {O::kStaleWorkNotRemoved, S::kStoppedAtStart, L::kCannotOpen, N::kWork, ExplainFailure},
    {O::kCannotCreateWork, S::kStoppedAtStart, L::kCannotOpen, N::kWork, ExplainFailure},
    {O::kOverLimit, S::kFailed, L::kOverLimit, N::kExchange,
     [](Speaker& s, E) { s.Say(L::kOverLimitAdvice); }},
    {O::kReadFailed, S::kFailed, L::kCannotRead, N::kExchange, ExplainFailure},
    {O::kChangedWhileRead, S::kFailed, L::kCannotRead, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kChangedWhileRead, {{"file", e.home}});
     }},
    {O::kChangedAfterRead, S::kFailed, L::kCannotRead, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kChangedAfterRead, {{"claim", e.claim}, {"home", e.home}});
     }},
    {O::kWriteFailed, S::kFailed, L::kCannotWrite, N::kWork, ExplainFailure},
    {O::kWorkFileReplaced, S::kFailed, L::kCannotWrite, N::kExchange,
     [](Speaker& s, E e) {
       const bool given_back = e.host.place == HostFile::Place::kGivenBack;
       s.Say(L::kWorkFileReplaced,
             {s.Part("consequence", given_back ? L::kKeepsItsInput : L::kNotDelivered)});
     }},
    {O::kHomeNameTaken, S::kFailed, L::kCannotWrite, N::kExchange,
     [](Speaker& s, E e) {
       s.Say(L::kHomeNameTaken, {{"home", e.home}});
     }},
    {O::kNotDelivered, S::kFailed, L::kCannotWrite, N::kExchange, ExplainFailure},
    {O::kInterrupted, S::kFailed, kNoFirstLine, N::kExchange, SayInterrupted},
};

constexpr bool InOutcomeOrder() {
  for (size_t i = 0; i < std::size(kOutcomeTable); ++i) {
    if (static_cast<size_t>(kOutcomeTable[i].outcome) != i) return false;
  }
  return std::size(kOutcomeTable) == kOutcomeCount;
}
static_assert(InOutcomeOrder(), "one row for every HandoverOutcome, in the enum's order");

// A coordinate for a person: six decimals at most, without trailing zeros.
std::string Coordinate(double value) {
  char text[64];
  Format(text, sizeof text, "%.6f", value);
  std::string shown = text;
  while (shown.find('.') != std::string::npos && (shown.back() == '0' || shown.back() == '.')) {
    const bool dot = shown.back() == '.';
    shown.pop_back();
    if (dot) break;
  }
  return shown == "-0" ? "0" : shown;
}

void SayNoRangePicked(Speaker& speaker, const Corners& box) {
  speaker.Say(L::kNoRangePicked, {{"x1", Coordinate(box.x1)},
                                  {"y1", Coordinate(box.y1)},
                                  {"x2", Coordinate(box.x2)},
                                  {"y2", Coordinate(box.y2)}});
}

// True when the line of the row of `end` names `name` as what it is: the
// file an interrupted run left, a transit name taken, a file of the tool's
// own that the host's file leads to.
bool NamedByTheRow(const HandoverEnd& end, const std::string& name) {
  switch (end.outcome) {
    case O::kLeftByInterruptedRun:
      return name == end.interrupted;
    case O::kTransitNamesTaken:
      return name == kTransitName1 || name == kTransitName2;
    case O::kLeadsToOwnFile:
      return name == end.failure.name;
    default:
      return false;
  }
}

// Names each file that the look found under a transit name, and that the
// lines above do not name already.
void SayLeftInTransit(Speaker& speaker, const HandoverEnd& end) {
  for (const std::string& name : end.left_in_transit) {
    if (!NamedByTheRow(end, name)) {
      speaker.Say(L::kLeftInTransit, {{"file", name}, {"folder", end.folder}});
    }
  }
}

// The give-back failed: the input stands under the claim name. Where no
// line explained a failure yet, the give-back's own is explained.
void SayStranded(Speaker& speaker, const HandoverEnd& end, const OutcomeRow& row) {
  speaker.Say(L::kCannotRename, {{"file", end.host.name}});
  if (row.reason == nullptr && end.failure.held()) {
    speaker.Say(L::kInUse, {{"file", end.host.name}, {"also", ""}});
  }
  speaker.Say(L::kInputKept, {{"claim", end.host.name}});
}

// The lines of how the hand-over ended, and the exit status.
RunStatus ReportOutcome(Speaker& speaker, const HandoverEnd& end, const PipelineNote& note) {
  const OutcomeRow& row = RowOf(end.outcome);
  RunStatus status = row.status;
  // Only a run whose result was delivered or kept drew a box.
  if (row.status == RunStatus::kCompleted && !note.range_picked)
    SayNoRangePicked(speaker, note.box);
  if (row.first) speaker.Say(*row.first, {{"file", NameOf(row.file, end)}});
  if (row.reason != nullptr) row.reason(speaker, end);
  const bool stranded = end.host.place == HostFile::Place::kStranded;
  if (stranded) {
    SayStranded(speaker, end, row);
    status = RunStatus::kFailed;
  }
  // A stop that came as the hand-over ended: the run ends as a stopped one,
  // after the lines of how the hand-over ended.
  if (end.stopped && row.reason != SayInterrupted) {
    SayInterrupted(speaker, end);
    if (status == RunStatus::kCompleted) status = RunStatus::kFailed;
  }
  SayLeftInTransit(speaker, end);
  return status;
}

}  // namespace

const OutcomeRow& RowOf(HandoverOutcome outcome) {
  return kOutcomeTable[static_cast<size_t>(outcome)];
}

RunStatus ReportEnd(Speaker& speaker, const HandoverEnd& end, const PipelineNote& note) {
  const RunStatus status = ReportOutcome(speaker, end, note);
  if (!end.set_aside.empty()) speaker.Say(L::kSetAside, {{"aside", end.set_aside}});
  return status;
}

}  // namespace sb
