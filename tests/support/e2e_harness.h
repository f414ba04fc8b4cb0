// Runs the built tool as the host does: in a fresh scratch directory holding
// the given files, with the given option words; then reports what it left
// behind, what it printed and its exit status, as a RunResult: the status as
// the shell sees it (-1 reads as 255), the console text with CR LF read as LF.
//
// The tool is the native binary, or the command line in the environment
// variable SHADOWBOX_RUN (for instance tests/windows/wine-run.sh, Wine and
// shadowbox.exe; a run that Wine never started fails the test as such). Setting
// SHADOWBOX_TARGET=windows tells the tests that the tool runs under the
// host platform's file-system rules.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver/run_result.h"
#include "tests/support/scratch_dir.h"

namespace sb::e2e {

// The variables that choose the language of the tool's lines, as the child
// gets them: unset where null. By default English is chosen whatever the
// tester's own locale, as the cases' lines are English.
struct LanguageVariables {
  const char* shadowbox_lang = "en";
  const char* lc_all = nullptr;
  const char* lc_messages = nullptr;
  const char* lang = nullptr;
};

// Limits applied to the child process only, and the language it speaks.
struct RunLimits {
  long max_file_size = -1;   // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1 for none
  unsigned max_seconds = 0;  // killed by SIGALRM after this long (status 128 + 14); 0 for never
  LanguageVariables language = {};
};

// Runs the tool in `dir` with `args` (the option words). Inside a TEST body
// call it as e2e::Run, since the test class has a Run of its own.
RunResult Run(const ScratchDir& dir, const std::vector<std::string>& args,
              const RunLimits& limits = {});
// The same in the directory `dir` (a mount point, say), which the run leaves
// in place.
RunResult RunIn(const std::string& dir, const std::vector<std::string>& args,
                const RunLimits& limits = {});

// Starts `count` runs of the tool in `dir` with `args` at the same moment and
// waits for all of them; each result holds what the folder held after the last.
std::vector<RunResult> RunTogether(const ScratchDir& dir, const std::vector<std::string>& args,
                                   int count, const RunLimits& limits = {});

// Convenience: a fresh directory with "vxk_temp.txt" holding `exchange`.
RunResult RunOn(const std::string& exchange, const std::vector<std::string>& args);

bool TargetIsWindows();

// The name the exchange file is stored under after a run that took it over:
// the host's own spelling where the file system tells cases apart, the
// upper-case name of the take-over on the host's platform.
std::string StoredExchangeName(const std::string& host_spelling = "vxk_temp.txt");

}  // namespace sb::e2e
