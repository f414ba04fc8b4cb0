#include "driver/run.h"

#include <string>

#include "driver/exchange.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "exchange/emit.h"
#include "exchange/fields.h"
#include "exchange/scan.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// How a run ends, as its exit status: -1 when it stopped before the work
// file was made, or left the host's file alone.
enum class RunStatus : int { kCompleted = 0, kFailed = 1, kStoppedAtStart = -1 };

RunStatus StatusOf(ExchangeOutcome outcome) {
  switch (outcome) {
    case ExchangeOutcome::kDelivered:
    case ExchangeOutcome::kKeptForInspection:
      return RunStatus::kCompleted;
    case ExchangeOutcome::kFolderInUse:
    case ExchangeOutcome::kNoFolderLock:
    case ExchangeOutcome::kNotARegularFile:
    case ExchangeOutcome::kReadOnly:
    case ExchangeOutcome::kCannotOpenInput:
    case ExchangeOutcome::kCannotCreateWork:
      return RunStatus::kStoppedAtStart;
    case ExchangeOutcome::kUnderWay:
    case ExchangeOutcome::kOverLimit:
    case ExchangeOutcome::kCannotReopenInput:
    case ExchangeOutcome::kReadFailed:
    case ExchangeOutcome::kWriteFailed:
    case ExchangeOutcome::kNotGivenBack:
    case ExchangeOutcome::kNotDelivered:
    case ExchangeOutcome::kWorkFileReplaced:
      break;
  }
  return RunStatus::kFailed;
}

void Report(Console& console, const char* what, const std::string& name) {
  console.Message("%s%s \n", what, name.c_str());
}

// The first line of a failure: what could not be done, to which file.
void ReportFailure(Console& console, ExchangeOutcome outcome, const ExchangeTransaction& exchange) {
  switch (outcome) {
    case ExchangeOutcome::kFolderInUse:
    case ExchangeOutcome::kNoFolderLock:
    case ExchangeOutcome::kNotARegularFile:
    case ExchangeOutcome::kReadOnly:
    case ExchangeOutcome::kCannotOpenInput:
    case ExchangeOutcome::kCannotReopenInput:
      return Report(console, "Cannot open file: ", kExchangeName);
    case ExchangeOutcome::kCannotCreateWork:
      return Report(console, "Cannot open file: ", kWorkName);
    case ExchangeOutcome::kOverLimit:
      return OverLimitMessage(console, kExchangeName, jd_limit);
    case ExchangeOutcome::kReadFailed:
      return Report(console, "Cannot read file: ", kExchangeName);
    case ExchangeOutcome::kWriteFailed:
      return Report(console, "Cannot write file: ", kWorkName);
    case ExchangeOutcome::kNotGivenBack:
      return Report(console, "Cannot rename file: ", exchange.stored());
    case ExchangeOutcome::kNotDelivered:
    case ExchangeOutcome::kWorkFileReplaced:
      return Report(console, "Cannot write file: ", kExchangeName);
    case ExchangeOutcome::kUnderWay:
    case ExchangeOutcome::kDelivered:
    case ExchangeOutcome::kKeptForInspection:
      return;
  }
}

// The second line of a failure: why, and what to do.
void ExplainFailure(Console& console, ExchangeOutcome outcome, ExchangeTransaction& exchange) {
  const DiskStatus& failure = exchange.failure();
  switch (outcome) {
    case ExchangeOutcome::kFolderInUse:
      return FolderInUseMessage(console, exchange.folder_path());
    case ExchangeOutcome::kNoFolderLock:
      return NoFolderLockMessage(console, exchange.folder_path());
    case ExchangeOutcome::kReadOnly:
      return ReadOnlyFileMessage(console, exchange.stored().c_str());
    case ExchangeOutcome::kNotARegularFile:
      return NotARegularFileMessage(console, exchange.stored().c_str());
    case ExchangeOutcome::kOverLimit:
      return OverLimitAdvice(console, jd_limit);
    case ExchangeOutcome::kWorkFileReplaced:
      return WorkFileReplacedMessage(console, kWorkName);
    case ExchangeOutcome::kCannotCreateWork:
      if (exchange.stale_work_read_only() && failure.cause == DiskCause::kDenied) {
        return ReadOnlyWorkFileMessage(console, kWorkName);
      }
      break;
    case ExchangeOutcome::kCannotOpenInput:
      if (exchange.host_absent()) {
        return NoExchangeFileHint(console, exchange.folder_path(),
                                  exchange.left_by_an_interrupted_run());
      }
      break;
    default:
      break;
  }
  // A hold that outlasted the wait, or a refusal that no wait changes.
  if (failure.held()) return FileInUseMessage(console, failure.name);
  if (failure.cause == DiskCause::kDenied) {
    return AccessDeniedMessage(console, failure.name, exchange.folder_path(),
                               failure.op == DiskOp::kCreate || failure.op == DiskOp::kRemove);
  }
}

void ReportOutcome(Console& console, ExchangeOutcome outcome, ExchangeTransaction& exchange) {
  ReportFailure(console, outcome, exchange);
  // A give-back that failed after another failure names the file that now
  // holds the host's input, which may be a transit name.
  if (exchange.stranded() && outcome != ExchangeOutcome::kNotGivenBack) {
    Report(console, "Cannot rename file: ", exchange.stored());
  }
  ExplainFailure(console, outcome, exchange);
  if (exchange.under_taken_over_name() && StatusOf(outcome) == RunStatus::kCompleted) {
    UnderTakenOverNameMessage(console, kHostExchangeName, kExchangeName);
  }
}

// The corners the frame is drawn on when the shadow stage stopped before its
// set-up: the picked points of index 1 and 2 as the scan stored them.
Corners PickedCorners(const ScanState& scan) {
  return Corners{scan.PX[1], scan.PY[1], scan.PX[2], scan.PY[2]};
}

void WriteEndTraces(const ScanTraces& traces, const Diagnostics& diagnostics, unsigned jd_xmax,
                    RecordWriter& fpw) {
  // The length total of the level-1 trace: no stage adds to it.
  constexpr double KYlengTotal = 0.0;
  if (diagnostics.trace_scan) {
    fpw.Trace("# ------------------ main() Pattern1 end file closing ------------------ \n");
    fpw.Trace("# jd_xmax= %d stepcnt= %d Error(%d)\n", static_cast<int>(jd_xmax), traces.stepcnt,
              0);
  }
  if (diagnostics.trace_steps) {
    fpw.Record("# ------------------ main() Pattern1 end file closing ------------------ \n");
    fpw.Record("#    jd_xmax= %d stepcnt= %d KYlengTotal= %.8f\n", static_cast<int>(jd_xmax),
               traces.stepcnt, KYlengTotal);
  }
}

// Counts the exchange file, runs the pipeline on it into the work file, and
// ends the exchange: the run's whole life between the option words and the
// report.
ExchangeOutcome RunExchange(ExchangeTransaction& exchange, const RunSettings& settings,
                            Console& console) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  // One line more than the limit, so that a longer file shows as such.
  if (!exchange.TakeOver() || !exchange.Count(jd_limit + 1)) return exchange.outcome();
  if (diagnostics.trace_set_up) console.Trace("#  copyed to VXK_TEMP.$$$ \n");
  if (!exchange.CreateWork()) return exchange.outcome();
  RecordWriter fpw(exchange.sink(), console);
  if (exchange.lines() > jd_limit) {
    OverLimitLine(fpw, jd_limit);
    return exchange.Finish(Ending::kOverLimit);
  }
  if (!exchange.OpenInput()) return exchange.outcome();
  const PipelineResult result = RunPipeline(exchange.input(), fpw, settings, exchange.lines());
  if (!result.read_whole) return exchange.Finish(Ending::kReadFailed);
  if (!result.range_picked) {
    NoRangePickedMessage(console, result.box.x1, result.box.y1, result.box.x2, result.box.y2);
  }
  return exchange.Finish(diagnostics.keep_input ? Ending::kKeep : Ending::kDeliver);
}

}  // namespace

PipelineResult RunPipeline(LineReader& fp, RecordWriter& fpw, const RunSettings& settings,
                           unsigned jd_xmax) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  const ScanResult scanned =
      VX_PATTERN(fp, fpw, diagnostics.trace_scan, jd_xmax, jd_limit, RecordValues::kReadLater);
  const ShadowResult shadow = SHADED_SQ1(scanned.scan, ShadowPart(settings), diagnostics, fpw);
  const Corners frame_corners = shadow.set_up() ? shadow.box.corners : PickedCorners(scanned.scan);
  DECO_WAKU1(frame_corners, FramePart(settings), fpw);
  if (shadow.set_up() && shadow.box.iNOSHADOW == 1) EnlargedBoxMessage(fpw);
  WriteEndTraces(scanned.traces, diagnostics, jd_xmax, fpw);
  IniZokusei(fpw, scanned.snapshots);
  return PipelineResult{!scanned.read_failed, scanned.scan.range_picked, frame_corners};
}

int RunMain(const std::vector<std::string>& words, Folder& folder, Console& console) {
  if (const HelpRequest help = HelpRequested(words); help != HelpRequest::kNone) {
    PrintHelp(console, help);
    return 0;
  }
  const RunSettings settings = ReadOptionWords(words, console);
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  if (diagnostics.trace_set_up) console.Trace("\n\n#### debug #### Cmd-Option read\n");

  ExchangeTransaction exchange(folder);
  const ExchangeOutcome outcome = RunExchange(exchange, settings, console);
  ReportOutcome(console, outcome, exchange);
  const RunStatus status = StatusOf(outcome);
  if (status == RunStatus::kCompleted && exchange.stranded()) {
    return static_cast<int>(RunStatus::kFailed);
  }
  return static_cast<int>(status);
}

}  // namespace sb
