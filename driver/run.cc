#include "driver/run.h"

#include <string>

#include "base/ascii.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "exchange/emit.h"
#include "exchange/fields.h"
#include "exchange/scan.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitCopyFailure = -1;

void Report(Console& console, const char* what, const char* name) {
  console.Message("%s%s \n", what, name);
}

// Takes the exchange file over under its upper-case name through the two
// transit names. Returns the name it is stored under afterwards. A rename
// never replaces a file, so a name already taken stops the take-over, and a
// file already moved to a transit name is moved back to the host's name.
std::string TakeOverExchangeFile(Disk& disk, const std::string& host) {
  // Where the file system tells letter cases apart, another entry may already
  // answer to the upper-case name (a directory, or a file left by an
  // interrupted run). The last rename would fail, and so would the way back,
  // since that entry answers to the host's name as well: the file would be
  // stranded under a transit name. It stays where it is instead.
  if (!disk.IgnoresCase() && disk.StoredName(kExchangeName) != host) return host;
  if (!disk.Rename(host.c_str(), kTransitName1)) return host;
  if (!disk.Rename(kTransitName1, kTransitName2)) {
    return disk.Rename(kTransitName1, host.c_str()) ? host : kTransitName1;
  }
  if (!disk.Rename(kTransitName2, kExchangeName)) {
    return disk.Rename(kTransitName2, host.c_str()) ? host : kTransitName2;
  }
  return kExchangeName;
}

// Gives the exchange file back a name under which the host finds it: its own
// spelling where the file system tells letter cases apart, and in any case no
// transit name. Returns false when that rename failed.
bool GiveBackHostName(Disk& disk, std::string& exchange, const std::string& host) {
  if (exchange == host) return true;
  if (disk.IgnoresCase() && SameNameIgnoringCase(exchange, host)) return true;
  if (!disk.Rename(exchange.c_str(), host.c_str())) return false;
  exchange = host;
  return true;
}

int ReportCopyFailure(Disk& disk, Console& console, CopyOutcome outcome, bool host_file_absent) {
  switch (outcome) {
    case CopyOutcome::kCannotOpenSource:
      Report(console, "Cannot open file: ", kExchangeName);
      if (host_file_absent) NoExchangeFileHint(console, disk.Folder());
      return kExitCopyFailure;
    case CopyOutcome::kCannotOpenTarget:
      Report(console, "Cannot open file: ", kWorkName);
      return kExitCopyFailure;
    case CopyOutcome::kReadFailed:
      Report(console, "Cannot read file: ", kExchangeName);
      return kExitFailure;
    case CopyOutcome::kWriteFailed:
      Report(console, "Cannot write file: ", kWorkName);
      return kExitFailure;
    case CopyOutcome::kCopied:
      break;
  }
  return 0;
}

// Counts the exchange file's lines, writes the result into the work file and
// checks that every byte got there. Returns the exit status.
int ProcessExchangeFile(Disk& disk, Console& console, const RunSettings& settings,
                        const char* exchange, bool host_file_absent) {
  const Diagnostics diagnostics = DiagnosticsPart(settings);
  const CopyResult copy = Tcopy(disk, exchange, kWorkName);
  if (copy.outcome != CopyOutcome::kCopied) {
    return ReportCopyFailure(disk, console, copy.outcome, host_file_absent);
  }
  if (diagnostics.trace_set_up) console.Trace("#  copyed to VXK_TEMP.$$$ \n");

  RecordWriter fpw(disk, console);
  if (!fpw.Create(kWorkName)) {
    Report(console, "Cannot open file: ", kWorkName);
    return kExitFailure;
  }
  if (copy.lines > jd_limit) {
    OverLimitLine(fpw, jd_limit);
    fpw.Close();
    OverLimitMessage(console, kExchangeName, jd_limit);
    return kExitFailure;
  }
  const FileId fp = disk.OpenForReading(exchange);
  if (fp == kNoFile) {
    Report(console, "Cannot open file: ", kExchangeName);
    fpw.Close();
    return kExitFailure;
  }

  const bool read_whole = RunPipeline(disk, fp, fpw, settings, copy.lines);

  disk.Close(fp);  // the input was read to its end; its close changes nothing
  const bool written = fpw.Close();
  if (!read_whole) {
    Report(console, "Cannot read file: ", kExchangeName);
    return kExitFailure;
  }
  if (!written) {
    Report(console, "Cannot write file: ", kWorkName);
    return kExitFailure;
  }
  return 0;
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
  const ScanResult scanned = VX_PATTERN(disk, fp, fpw, diagnostics.trace_scan, jd_xmax, jd_limit);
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

  const std::string host = disk.StoredName(kHostExchangeName);
  const EntryKind host_kind = disk.Kind(host.c_str());
  if (host_kind == EntryKind::kSpecial) {
    // A FIFO or a device would block the tool or feed it endlessly: it is
    // left as it stands.
    Report(console, "Cannot open file: ", kExchangeName);
    NotARegularFileMessage(console, host.c_str());
    return kExitCopyFailure;
  }
  std::string exchange = TakeOverExchangeFile(disk, host);
  int status = ProcessExchangeFile(disk, console, settings, exchange.c_str(),
                                   host_kind == EntryKind::kAbsent);
  if (!GiveBackHostName(disk, exchange, host)) {
    // The message names the file that now holds the host's input, which may
    // be a transit name when the take-over could not be undone.
    Report(console, "Cannot rename file: ", exchange.c_str());
    return status != 0 ? status : kExitFailure;
  }
  if (status == 0 && !diagnostics.keep_input && !disk.Replace(kWorkName, exchange.c_str())) {
    Report(console, "Cannot write file: ", kExchangeName);
    status = kExitFailure;
  }
  return status;
}

}  // namespace sb
