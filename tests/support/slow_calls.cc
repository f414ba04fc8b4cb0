#include "tests/support/slow_calls.h"

#include <time.h>

#include <functional>
#include <utility>

namespace sb {
namespace {

// A signal ends the pause early, which changes nothing but its length.
void Pause(unsigned microseconds) {
  const timespec pause = {static_cast<time_t>(microseconds / 1000000),
                          static_cast<long>(microseconds % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

template <Reach reach, typename R, typename... A>
std::function<R(A...)> After(std::function<R(A...)> real, unsigned microseconds) {
  if constexpr (reach == Reach::kOwn) {
    return real;
  } else {
    return [real = std::move(real), microseconds](A... args) -> R {
      Pause(microseconds);
      return real(args...);
    };
  }
}

}  // namespace

PosixCalls Slowed(PosixCalls calls, unsigned microseconds) {
#define SB_SLOWED(name, result, parameters, failed, reach) \
  calls.name = After<Reach::reach>(std::move(calls.name), microseconds);
  SB_POSIX_CALLS(SB_SLOWED)
#undef SB_SLOWED
  return calls;
}

}  // namespace sb
