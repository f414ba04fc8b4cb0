/*
 * Puts a pause in front of the system calls in a table. Slowed takes the table by value, expands
 * the call-list macro over its members and returns the changed copy; After builds each wrapper
 * around the real call, and Pause does the waiting.
 */
#include "tests/support/slow_calls.h"

#ifndef _WIN32
#include <time.h>
#endif

#include <functional>
#include <utility>

namespace sb {
namespace {

// A signal ends the pause early, which changes nothing but its length.
void Pause(unsigned microseconds) {
#ifdef _WIN32
  // 1500 microseconds become 1 millisecond, and 300 are raised to 1, since Sleep(0) would not
  // wait.
  Sleep(microseconds < 1000 ? 1 : microseconds / 1000);
#else
  // nanosleep rejects a nanosecond part of a full second or more, hence the split: 2500000 gives 2
  // seconds and 500000000 nanoseconds.
  const timespec pause = {static_cast<time_t>(microseconds / 1000000),
                          static_cast<long>(microseconds % 1000000) * 1000};
  nanosleep(&pause, nullptr);
#endif
}

template <typename R, typename... A>
std::function<R(A...)> After(std::function<R(A...)> real, unsigned microseconds) {
  return [real = std::move(real), microseconds](A... args) -> R {
    Pause(microseconds);
    return real(args...);
  };
}

}  // namespace

#ifdef _WIN32
Win32Calls Slowed(Win32Calls calls, unsigned microseconds) {
  // Copied before the expansion moves members into wrappers, so that the plain call can be put
  // back.
  const auto last_error = calls.GetLastError;
#define SB_SLOWED(name, result, parameters, failed) \
  calls.name = After(std::move(calls.name), microseconds);
  SB_WIN32_CALLS(SB_SLOWED)
#undef SB_SLOWED
  calls.GetLastError = last_error;  // at once after the call it asks about
  return calls;
}
#else
PosixCalls Slowed(PosixCalls calls, unsigned microseconds) {
#define SB_SLOWED(name, result, parameters, failed, reach) \
  if (Reach::reach != Reach::kOwn) calls.name = After(std::move(calls.name), microseconds);
  SB_POSIX_CALLS(SB_SLOWED)
#undef SB_SLOWED
  return calls;
}
#endif

}  // namespace sb
