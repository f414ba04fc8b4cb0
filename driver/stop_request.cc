#include "driver/stop_request.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace sb {
namespace {

// The process's one request: a handler can reach nothing else (see the
// header). Constant-initialized, so that it stands before any handler can
// run.
StopRequest& TheProcessRequest() {
  static StopRequest request;
  return request;
}

#ifdef _WIN32
// Longer than any run takes to end its hand-over, and longer than the
// system's time-out for the console's closing (SPI_GETHUNGAPPTIMEOUT,
// 5000 ms), after which Windows ends the process anyway.
constexpr DWORD kCloseWaitMs = 10000;

BOOL WINAPI OnConsoleEvent(DWORD event) { return HandleConsoleEvent(event); }
#else
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int /*signal*/) { TheProcessRequest().Ask(); }
#endif

}  // namespace

#ifdef _WIN32
// Runs on a thread that the system makes for the event. Ctrl+C and
// Ctrl+Break are handled once marked, and the run goes on to its end. The
// closing console ends the process when the handler returns, so the
// handler does not return: it waits while the run ends its hand-over and
// main returns, which ends the process with the run's status.
int HandleConsoleEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      TheProcessRequest().Ask();
      return TRUE;
    case CTRL_CLOSE_EVENT:
      TheProcessRequest().Ask();
      Sleep(kCloseWaitMs);
      return TRUE;
    default:  // a log-off or shutdown: the system's own handler
      return FALSE;
  }
}
#endif

const StopRequest& CatchStopRequests() {
  StopRequest& request = TheProcessRequest();
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  // The run's calls go on where a signal interrupts them: the run stops at
  // its next step, not at a failed call.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kStopSignals) {
    // A signal that the process was started to ignore (SIGHUP under nohup,
    // SIGINT in a job in the background) stays ignored.
    struct sigaction before = {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
#endif
  return request;
}

}  // namespace sb
