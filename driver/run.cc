#include "driver/run.h"

#include <string>

#include "format/ascii.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "exchange/emit.h"
#include "exchange/fields.h"
#include "exchange/scan.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// How a run ends, as its exit status; the first failure decides it.
enum class RunStatus : int { kCompleted = 0, kFailed = 1, kCopyFailed = -1 };

RunStatus FirstFailure(RunStatus earlier, RunStatus later) {
  return earlier != RunStatus::kCompleted ? earlier : later;
}

void Report(Console& console, const char* what, const char* name) {
  console.Message("%s%s \n", what, name);
}

RunStatus ReportCopyFailure(Disk& disk, Console& console, CopyOutcome outcome,
                            ExchangeHandOver& handover) {
  switch (outcome) {
    case CopyOutcome::kCannotOpenSource:
      Report(console, "Cannot open file: ", kExchangeName);
      if (handover.host_file_absent()) {
        NoExchangeFileHint(console, disk.Folder(), handover.LeftByAnInterruptedRun());
      }
      return RunStatus::kCopyFailed;
    case CopyOutcome::kCannotOpenTarget:
      Report(console, "Cannot open file: ", kWorkName);
      return RunStatus::kCopyFailed;
    case CopyOutcome::kReadFailed:
      Report(console, "Cannot read file: ", kExchangeName);
      return RunStatus::kFailed;
    case CopyOutcome::kWriteFailed:
      Report(console, "Cannot write file: ", kWorkName);
      return RunStatus::kFailed;
    case CopyOutcome::kCopied:
      break;
  }
  return RunStatus::kCompleted;
}

// Counts the exchange file's lines, writes the result into the work file
// `fpw` and checks that every byte got there. The work file stays open for
// its delivery when `keep_open` and every record got through; otherwise it
// is closed.
RunStatus ProcessExchangeFile(Disk& disk, Console& console, const RunSettings& settings,
                              ExchangeHandOver& handover, RecordWriter& fpw, bool keep_open) {
  const char* exchange = handover.stored().c_str();
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  const CopyResult copy = Tcopy(disk, exchange, kWorkName);
  if (copy.outcome != CopyOutcome::kCopied) {
    return ReportCopyFailure(disk, console, copy.outcome, handover);
  }
  if (diagnostics.trace_set_up) console.Trace("#  copyed to VXK_TEMP.$$$ \n");

  if (!fpw.Create(kWorkName)) {
    Report(console, "Cannot open file: ", kWorkName);
    return RunStatus::kFailed;
  }
  if (copy.lines > jd_limit) {
    OverLimitLine(fpw, jd_limit);
    fpw.Close();
    OverLimitMessage(console, kExchangeName, jd_limit);
    return RunStatus::kFailed;
  }
  const FileId fp = disk.OpenForReading(exchange);
  if (fp == kNoFile) {
    Report(console, "Cannot open file: ", kExchangeName);
    fpw.Close();
    return RunStatus::kFailed;
  }

  const bool read_whole = RunPipeline(disk, fp, fpw, settings, copy.lines);

  disk.Close(fp);  // the input was read to its end; its close changes nothing
  const bool written = keep_open && read_whole ? fpw.Flush() : fpw.Close();
  if (!read_whole) {
    Report(console, "Cannot read file: ", kExchangeName);
    return RunStatus::kFailed;
  }
  if (!written) {
    fpw.Close();
    Report(console, "Cannot write file: ", kWorkName);
    return RunStatus::kFailed;
  }
  return RunStatus::kCompleted;
}

// Hands the result over to the host, or at a test level or after a failure
// gives the host's name back to its input. Returns the run's status.
RunStatus FinishHandOver(ExchangeHandOver& handover, RecordWriter& fpw, RunStatus status,
                         bool deliver, Console& console) {
  if (status != RunStatus::kCompleted || !deliver) {
    if (handover.GiveBack()) return status;
    // The message names the file that now holds the host's input, which may
    // be a transit name when the take-over could not be undone.
    Report(console, "Cannot rename file: ", handover.stored().c_str());
    return FirstFailure(status, RunStatus::kFailed);
  }
  switch (handover.Deliver(fpw)) {
    case ExchangeHandOver::DeliveryResult::kDelivered:
      return RunStatus::kCompleted;
    case ExchangeHandOver::DeliveryResult::kNotGivenBack:
      Report(console, "Cannot rename file: ", handover.stored().c_str());
      return RunStatus::kFailed;
    case ExchangeHandOver::DeliveryResult::kNotReplaced:
      Report(console, "Cannot write file: ", kExchangeName);
      return RunStatus::kFailed;
  }
  return RunStatus::kFailed;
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

// The second line of a refused take-over: why the host's file was left as
// it stands.
void ExplainRefusal(Console& console, Disk& disk, const ExchangeHandOver& handover,
                    ExchangeHandOver::TakeOverResult refused) {
  switch (refused) {
    case ExchangeHandOver::TakeOverResult::kFolderInUse:
      FolderInUseMessage(console, disk.Folder());
      break;
    case ExchangeHandOver::TakeOverResult::kReadOnly:
      ReadOnlyFileMessage(console, handover.host().c_str());
      break;
    case ExchangeHandOver::TakeOverResult::kNotARegularFile:
      NotARegularFileMessage(console, handover.host().c_str());
      break;
    case ExchangeHandOver::TakeOverResult::kTaken:
      break;
  }
}

// Takes the exchange file over, runs the pipeline on it and hands the
// result over. Returns the run's status.
RunStatus HandOverAndRun(Disk& disk, Console& console, const RunSettings& settings) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  ExchangeHandOver handover(disk);
  if (const auto taken = handover.TakeOver(); taken != ExchangeHandOver::TakeOverResult::kTaken) {
    Report(console, "Cannot open file: ", kExchangeName);
    ExplainRefusal(console, disk, handover, taken);
    return RunStatus::kCopyFailed;
  }
  RecordWriter fpw(disk, console);
  const bool deliver = !diagnostics.keep_input;
  const RunStatus processed = ProcessExchangeFile(disk, console, settings, handover, fpw, deliver);
  return FinishHandOver(handover, fpw, processed, deliver, console);
}

}  // namespace

CopyResult Tcopy(Disk& disk, const char* from, const char* to) {
  CopyResult result;
  const FileId in = disk.OpenForReading(from);
  if (in == kNoFile) {
    result.outcome = CopyOutcome::kCannotOpenSource;
    return result;
  }
  TextWriter out(disk);
  if (!out.Create(to)) {
    disk.Close(in);
    result.outcome = CopyOutcome::kCannotOpenTarget;
    return result;
  }
  LineReader reader(disk, in);
  // One line more than the limit, so that a longer file shows as such.
  result.lines = static_cast<unsigned>(reader.CopyPieces(size_t{jd_limit} + 1, out));
  const bool written = out.Close();
  disk.Close(in);
  if (reader.failed()) {
    result.outcome = CopyOutcome::kReadFailed;
  } else if (!written) {
    result.outcome = CopyOutcome::kWriteFailed;
  }
  return result;
}

bool RunPipeline(Disk& disk, FileId fp, RecordWriter& fpw, const RunSettings& settings,
                 unsigned jd_xmax) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  const ScanResult scanned = VX_PATTERN(disk, fp, fpw, diagnostics.trace_scan, jd_xmax, jd_limit,
                                        RecordValues::kReadLater);
  const ShadowResult shadow = SHADED_SQ1(scanned.scan, ShadowPart(settings), diagnostics, fpw);
  const Corners frame_corners = shadow.set_up() ? shadow.box.corners : PickedCorners(scanned.scan);
  DECO_WAKU1(frame_corners, FramePart(settings), fpw);
  if (shadow.set_up() && shadow.box.iNOSHADOW == 1) EnlargedBoxMessage(fpw);
  WriteEndTraces(scanned.traces, diagnostics, jd_xmax, fpw);
  IniZokusei(fpw, scanned.snapshots);
  return !scanned.read_failed;
}

int RunMain(const std::vector<std::string>& words, Disk& disk, Console& console) {
  if (const HelpRequest help = HelpRequested(words); help != HelpRequest::kNone) {
    PrintHelp(console, help);
    return 0;
  }
  const RunSettings settings = ReadOptionWords(words, console);
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  if (diagnostics.trace_set_up) console.Trace("\n\n#### debug #### Cmd-Option read\n");

  const RunStatus status = HandOverAndRun(disk, console, settings);
  // A hold that outlasted the wait says so after the failure's own message.
  if (status != RunStatus::kCompleted && !disk.HeldName().empty()) {
    FileInUseMessage(console, disk.HeldName());
  }
  return static_cast<int>(status);
}

}  // namespace sb
