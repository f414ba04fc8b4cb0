#include "driver/run.h"

#include <string>

#include "driver/handover.h"
#include "driver/options.h"
#include "driver/report.h"
#include "driver/usage.h"
#include "exchange/emit.h"
#include "exchange/fields.h"
#include "exchange/scan.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// The corners the frame is drawn on when the shadow stage stopped before its
// set-up: the picked points of index 1 and 2 as the scan stored them.
Corners PickedCorners(const ScanState& scan) {
  return Corners{scan.PX[1], scan.PY[1], scan.PX[2], scan.PY[2]};
}

void WriteEndTraces(const ScanTraces& traces, const Diagnostics& diagnostics, unsigned line_count,
                    RecordWriter& out) {
  // The length total of the level-1 trace: no stage adds to it.
  constexpr double KYlengTotal = 0.0;
  if (diagnostics.trace_scan) {
    out.Trace("# ------------------ main() Pattern1 end file closing ------------------ \n");
    out.Trace("# jd_xmax= %d stepcnt= %d Error(%d)\n", static_cast<int>(line_count), traces.stepcnt,
              0);
  }
  if (diagnostics.trace_steps) {
    out.Record("# ------------------ main() Pattern1 end file closing ------------------ \n");
    out.Record("#    jd_xmax= %d stepcnt= %d KYlengTotal= %.8f\n", static_cast<int>(line_count),
               traces.stepcnt, KYlengTotal);
  }
}

// What a run that ended before its pipeline tells the report.
constexpr PipelineNote kNoPipeline{};

// Claims the exchange file, counts it, runs the pipeline on it into the
// work file, and ends the hand-over: the run's whole life between the
// option words and the report. Before each step it looks whether it was
// asked to stop, and returns at once if so.
PipelineNote HandOver(Handover& handover, const RunSettings& settings, Console& console,
                      const StopRequest& stop) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  // One line more than the limit, so that a longer file shows as such.
  if (stop.asked() || !handover.Claim()) return kNoPipeline;
  if (stop.asked() || !handover.Count(kLineLimit + 1)) return kNoPipeline;
  if (diagnostics.trace_set_up) console.Trace("#  copyed to VXK_TEMP.$$$ \n");
  if (stop.asked() || !handover.CreateWork()) return kNoPipeline;
  RecordWriter out(handover.sink(), console);
  if (handover.lines() > kLineLimit) {
    OverLimitLine(out, kLineLimit);
    handover.Finish(Ending::kOverLimit, 0);
    return kNoPipeline;
  }
  if (stop.asked() || !handover.Rescan()) return kNoPipeline;
  const PipelineResult result = RunPipeline(handover.input(), out, settings, handover.lines());
  const size_t pieces = handover.input().pieces();
  if (stop.asked()) return kNoPipeline;
  if (!result.read_whole) {
    handover.Finish(Ending::kReadFailed, pieces);
    return kNoPipeline;
  }
  handover.Finish(diagnostics.keep_input ? Ending::kKeep : Ending::kDeliver, pieces);
  return PipelineNote{result.range_picked, result.box};
}

// The hand-over, then the stop if one was asked: at a step the run did not
// take, it ends the hand-over there; after the last, it is only recorded.
PipelineNote RunHandover(Handover& handover, const RunSettings& settings, Console& console,
                         const StopRequest& stop) {
  const PipelineNote note = HandOver(handover, settings, console, stop);
  if (stop.asked()) handover.Stop();
  return note;
}

}  // namespace

PipelineResult RunPipeline(LineReader& input, RecordWriter& out, const RunSettings& settings,
                           unsigned line_count) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  const ScanResult scanned = ScanExchange(input, out, diagnostics.trace_scan, line_count,
                                          kLineLimit, RecordValues::kReadLater);
  const ShadowResult shadow = DrawShadow(scanned.scan, ShadowPart(settings), diagnostics, out);
  const Corners frame_corners = shadow.set_up() ? shadow.box.corners : PickedCorners(scanned.scan);
  DrawFrame(frame_corners, FramePart(settings), out);
  if (shadow.set_up() && shadow.box.enlarged) EnlargedBoxMessage(out);
  WriteEndTraces(scanned.traces, diagnostics, line_count, out);
  RestoreAttributes(out, scanned.snapshots);
  return PipelineResult{!scanned.read_failed, scanned.scan.range_picked, frame_corners};
}

int RunMain(const std::vector<std::string>& words, Folder& folder, Console& console,
            Language language) {
  const StopRequest never_asked;
  return RunMain(words, folder, console, language, never_asked);
}

int RunMain(const std::vector<std::string>& words, Folder& folder, Console& console,
            Language language, const StopRequest& stop) {
  if (const HelpRequest help = HelpRequested(words); help != HelpRequest::kNone) {
    PrintHelp(console, help, language);
    return 0;
  }
  Speaker speaker(console, language);
  const RunSettings settings = ReadOptionWords(words, speaker);
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  if (diagnostics.trace_set_up) console.Trace("\n\n#### debug #### Cmd-Option read\n");

  Handover handover(folder);
  const PipelineNote note = RunHandover(handover, settings, console, stop);
  return static_cast<int>(ReportEnd(speaker, handover.end(), note));
}

}  // namespace sb
