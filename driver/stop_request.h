// A request from outside that the run stop: Ctrl+C, Ctrl+Break or the
// console window closing on Windows; SIGINT, SIGTERM or SIGHUP elsewhere.
//
// The system hands such a request to a handler at any moment: natively a
// signal handler that interrupts whatever the run was doing, on Windows a
// thread of its own. Neither may touch the run's files or objects: a
// lock-free store is all that is safe there. So the handler only marks the
// request, and the run reads the mark between its steps: it ends its
// hand-over first (gives the host's file back, or finishes the delivery it
// had begun), then ends as a stopped run, with its lines and status.
//
// The mark is the one piece of state that the process shares, because a
// handler reaches nothing but what every part of the process can reach:
// it lives here alone, and stage 15's check of writable state allows it by
// name. A run reads only the StopRequest it is given, so that tests and the
// runs in memory give each run one of its own.
#pragma once

#include <atomic>

namespace sb {

class StopRequest {
 public:
  // True once a stop was asked.
  bool asked() const { return asked_.load(std::memory_order_acquire); }
  // Marks the request; safe in a signal handler and on any thread.
  void Ask() { asked_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> asked_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler stores it");
};

// Installs the process's handlers, once, at the start of main, and returns
// the request they mark. SIGINT, SIGTERM and SIGHUP natively; on Windows
// CTRL_C_EVENT, CTRL_BREAK_EVENT and CTRL_CLOSE_EVENT, where the handler of
// the console's closing keeps the process alive (the system ends it when
// the handler returns, or after its time-out of about 5 s) until the run
// has ended and main returns. A kill that no process can catch stays as it
// is: the next run names what this one left under a transit name.
const StopRequest& CatchStopRequests();

#ifdef _WIN32
// What the handler of the console's events does with `event` (CTRL_C_EVENT
// and the others), as the system calls it on a thread of its own: nonzero
// when it handled the event. Reachable for the Windows tests, which call it
// as the system would.
int HandleConsoleEvent(unsigned long event);
#endif

}  // namespace sb
