// The tool as it runs in the current folder, with its handlers of a stop
// request, on the POSIX folder whose every call that names an entry or
// reaches a lock waits 2 ms first: a run then lasts some 60 ms, most of them
// with the host's file under its claim, so that a signal sent at any moment
// of it finds the hand-over at every step (tests/handover/stop_signals_e2e_test.cc).
#include <memory>
#include <string>
#include <vector>

#include "disk/posix_folder.h"
#include "disk/waiting_folder.h"
#include "driver/run.h"
#include "driver/stop_request.h"
#include "format/console.h"
#include "tests/support/slow_calls.h"

int main(int argc, char** argv) {
  const sb::StopRequest& stop = sb::CatchStopRequests();
  sb::StdConsole console;
  const std::vector<std::string> words(argv + 1, argv + argc);
  const std::unique_ptr<sb::Folder> slow =
      sb::NewPosixFolder(sb::Slowed(sb::RealPosixCalls(), 2000));
  sb::WaitingFolder folder(*slow, sb::PauseMs);
  return sb::RunMain(words, folder, console, sb::Language::kEnglish, stop);
}
