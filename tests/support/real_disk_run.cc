/*
 * Runs the tool in this process inside a scratch directory and collects its status, its error text
 * and the files it leaves. The memory figure comes from Linux's /proc: the peak is reset just
 * before the run and compared with the resident size at that moment.
 */
#include "tests/support/real_disk_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "disk/file_names.h"
#include "driver/run.h"
#include "format/console.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

// A "VmRSS:" or "VmHWM:" line of the process status, in kB; -1 if absent.
long MemoryKb(const char* key) {
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return -1;
  long kb = -1;
  char line[256];
  while (fgets(line, sizeof line, status)) {
    // atol skips the blanks after the key and stops at the unit, so "VmHWM:    5120 kB" gives
    // 5120.
    if (strncmp(line, key, strlen(key)) == 0) kb = atol(line + strlen(key));
  }
  fclose(status);
  return kb;
}

// Lets the peak resident memory start again from the current one.
bool ResetPeakMemory() {
  FILE* clear = fopen("/proc/self/clear_refs", "w");
  if (!clear) return false;
  const bool ok = fputs("5", clear) >= 0;
  // The write is buffered, so a refusal may show only here, when fclose flushes it.
  return fclose(clear) == 0 && ok;
}

// Keeps standard error and drops the traces.
class ErrorsOnlyConsole : public Console {
 public:
  void Out(const char*, size_t) override {}
  void Err(const char* text, size_t n) override { err.append(text, n); }
  std::string err;
};

}  // namespace

RunResult RunInFolder(const ScratchDir& dir, Folder& folder, const std::vector<std::string>& words,
                      long* peak_memory_kb) {
  ErrorsOnlyConsole console;
  RunResult run;
  {
    WorkingDirectory here(dir.path());
    // Without the reset, a higher peak from earlier in the process would count as this run's. With
    // 40000 kB here and a peak of 52000 kB, the run added 12000 kB.
    const long before = ResetPeakMemory() ? MemoryKb("VmRSS:") : -1;
    run.status = RunMain(words, folder, console);
    const long peak = MemoryKb("VmHWM:");
    if (peak_memory_kb) *peak_memory_kb = before >= 0 && peak >= 0 ? peak - before : -1;
  }
  run.err = console.err;
  run.files = dir.Files();
  return run;
}

RunResult RunOnRealDisk(const std::string& exchange, const std::vector<std::string>& words,
                        long* peak_memory_kb) {
  ScratchDir dir;
  dir.Write(kHostExchangeName, exchange);
  return RunInFolder(dir, RealFolder(), words, peak_memory_kb);
}

}  // namespace sb
