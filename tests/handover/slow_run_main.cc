// The tool as it runs in the current folder, with its handlers of a stop
// request, on the platform's folder whose every call that names an entry or
// reaches a lock waits 2 ms first: a run then lasts some 60 ms natively,
// most of them with the host's file under its claim, so that a signal sent
// at any moment of it finds the hand-over at every step
// (tests/handover/stop_signals_e2e_test.cc; under Wine,
// tests/windows/stop-under-wine.sh).
#include <memory>
#include <string>
#include <vector>

#include "disk/waiting_folder.h"
#ifdef _WIN32
#include "disk/win32_folder.h"
#else
#include "disk/posix_folder.h"
#endif
#include "driver/run.h"
#include "driver/stop_request.h"
#include "format/console.h"
#include "tests/support/slow_calls.h"

int main(int argc, char** argv) {
  const sb::StopRequest& stop = sb::CatchStopRequests();
  sb::StdConsole console;
  const std::vector<std::string> words(argv + 1, argv + argc);
#ifdef _WIN32
  const std::unique_ptr<sb::Folder> slow =
      sb::NewWin32Folder(sb::Slowed(sb::RealWin32Calls(), 2000));
#else
  const std::unique_ptr<sb::Folder> slow =
      sb::NewPosixFolder(sb::Slowed(sb::RealPosixCalls(), 2000));
#endif
  sb::WaitingFolder folder(*slow, sb::PauseMs);
  return sb::RunMain(words, folder, console, sb::Language::kEnglish, stop);
}
