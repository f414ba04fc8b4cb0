#include "driver/run.h"

#include <string>

#include "driver/options.h"
#include "driver/settings.h"
#include "driver/streams.h"
#include "exchange/emit.h"
#include "exchange/fields.h"
#include "exchange/scan.h"
#include "exchange/textfile.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// Messages of the run, written byte for byte; the Japanese texts are code
// page 932. The over-limit line says that the element count is over its
// maximum; the enlarged-box message says that the frame was made larger than
// the range given, and that a larger range would have been better.
constexpr const char* kOverLimitLine =
    "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=%u\n";
constexpr const char* kEnlargedBoxMessage =
    "h# \x8e\x77\x92\xe8\x82\xcc\x98\x67\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xad\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42\x82\xe0\x82\xc1\x82\xc6\x91\xe5\x82\xab\x82\xc8\x98\x67\x82\xc8"
    "\x82\xe7\x82\xa2\x82\xa2\x82\xcc\x82\xbe\x82\xaf\x82\xc7\x81\x42\x81\x42\x81\x42\n";

constexpr int kExitFailure = 1;
constexpr int kExitCopyFailure = -1;

void Report(const char* what, const char* name) { fprintf(streams.err, "%s%s \n", what, name); }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Takes the exchange file over under its upper-case name through the two
// transit names. Returns the name it is stored under afterwards. A rename
// never replaces a file, so a name already taken stops the take-over, and a
// file already moved to a transit name is moved back to the host's name.
std::string TakeOverExchangeFile(const std::string& host) {
  Disk& disk = *streams.disk;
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
bool GiveBackHostName(std::string& exchange, const std::string& host) {
  Disk& disk = *streams.disk;
  if (exchange == host) return true;
  if (disk.IgnoresCase() && SameNameIgnoringCase(exchange, host)) return true;
  if (!disk.Rename(exchange.c_str(), host.c_str())) return false;
  exchange = host;
  return true;
}

int ReportCopyFailure(CopyOutcome outcome) {
  switch (outcome) {
    case CopyOutcome::kCannotOpenSource:
      Report("Cannot open file: ", kExchangeName);
      return kExitCopyFailure;
    case CopyOutcome::kCannotOpenTarget:
      Report("Cannot open file: ", kWorkName);
      return kExitCopyFailure;
    case CopyOutcome::kReadFailed:
      Report("Cannot read file: ", kExchangeName);
      return kExitFailure;
    case CopyOutcome::kWriteFailed:
      Report("Cannot write file: ", kWorkName);
      return kExitFailure;
    case CopyOutcome::kCopied:
      break;
  }
  return 0;
}

// Counts the exchange file's lines, writes the result into the work file and
// checks that every byte got there. Returns the exit status.
int ProcessExchangeFile(const char* exchange) {
  Disk& disk = *streams.disk;
  const CopyResult copy = Tcopy(exchange, kWorkName);
  if (copy.outcome != CopyOutcome::kCopied) return ReportCopyFailure(copy.outcome);
  if (settings.isTest == 2) Trace("#  copyed to VXK_TEMP.$$$ \n");

  streams.fpw = disk.Open(kWorkName, true);
  if (!streams.fpw) {
    Report("Cannot open file: ", kWorkName);
    return kExitFailure;
  }
  if (copy.lines > jd_limit) {
    WriteRecord(kOverLimitLine, jd_limit);
    disk.Close(streams.fpw);
    streams.fpw = nullptr;
    return kExitFailure;
  }
  streams.fp = disk.Open(exchange, false);
  if (!streams.fp) {
    Report("Cannot open file: ", kExchangeName);
    disk.Close(streams.fpw);
    streams.fpw = nullptr;
    return kExitFailure;
  }

  RunPipeline(copy.lines);

  disk.Close(streams.fp);  // the input was read to its end; its close changes nothing
  const bool written = disk.Close(streams.fpw) && !streams.fpw_failed;
  streams.fp = streams.fpw = nullptr;
  if (streams.fp_failed) {
    Report("Cannot read file: ", kExchangeName);
    return kExitFailure;
  }
  if (!written) {
    Report("Cannot write file: ", kWorkName);
    return kExitFailure;
  }
  return 0;
}

}  // namespace

CopyResult Tcopy(const char* from, const char* to) {
  Disk& disk = *streams.disk;
  CopyResult result;
  FILE* in = disk.Open(from, false);
  if (!in) {
    result.outcome = CopyOutcome::kCannotOpenSource;
    return result;
  }
  FILE* out = disk.Open(to, true);
  if (!out) {
    disk.Close(in);
    result.outcome = CopyOutcome::kCannotOpenTarget;
    return result;
  }
  LineReader reader;
  reader.f = in;
  char buf[kPieceMax + 1];
  bool written = true;
  while (result.lines <= jd_limit) {
    const size_t length = ReadPiece(reader, buf);
    if (length == 0) break;
    ++result.lines;
    if (!WriteText(out, buf, length)) {
      written = false;
      break;
    }
  }
  written = disk.Close(out) && written;
  disk.Close(in);
  if (reader.failed) {
    result.outcome = CopyOutcome::kReadFailed;
  } else if (!written) {
    result.outcome = CopyOutcome::kWriteFailed;
  }
  return result;
}

void RunPipeline(unsigned jd_xmax) {
  VX_PATTERN(jd_xmax, jd_limit);
  SHADED_SQ1();
  DECO_WAKU1();
  if (box.iNOSHADOW == 1) WriteRecord("%s", kEnlargedBoxMessage);
  if (settings.isTest == 3) {
    Trace("# ------------------ main() Pattern1 end file closing ------------------ \n");
    Trace("# jd_xmax= %d stepcnt= %d Error(%d)\n", static_cast<int>(jd_xmax), scan.stepcnt, 0);
  }
  if (settings.isTest == 1) {
    WriteRecord("# ------------------ main() Pattern1 end file closing ------------------ \n");
    WriteRecord("#    jd_xmax= %d stepcnt= %d KYlengTotal= %.8f\n", static_cast<int>(jd_xmax),
                scan.stepcnt, scan.KYlengTotal);
  }
  IniZokusei();
}

int RunMain(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' || argv[i][0] == '/') opt(argv[i]);
  }
  if (settings.isTest == 2) Trace("\n\n#### debug #### Cmd-Option read\n");

  Disk& disk = *streams.disk;
  const std::string host = disk.StoredName(kHostExchangeName);
  std::string exchange = TakeOverExchangeFile(host);
  int status = ProcessExchangeFile(exchange.c_str());
  if (!GiveBackHostName(exchange, host)) {
    // The message names the file that now holds the host's input, which may
    // be a transit name when the take-over could not be undone.
    Report("Cannot rename file: ", exchange.c_str());
    return status != 0 ? status : kExitFailure;
  }
  if (status == 0 && settings.isTest == 0 && !disk.Replace(kWorkName, exchange.c_str())) {
    Report("Cannot write file: ", kExchangeName);
    status = kExitFailure;
  }
  return status;
}

void ResetRun() {
  settings = RunSettings{};
  snapshots = AttributeSnapshots{};
  scan = ScanState{};
  box = Box{};
  streams = RunStreams{};
}

}  // namespace sb
