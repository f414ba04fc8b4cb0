#include "tests/support/lockless_calls.h"

#include <cerrno>

namespace sb {

PosixCalls WithoutLocks(PosixCalls calls) {
  // Each entry of the table that takes a lock; a new one belongs here too.
  calls.fcntl = [](int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
  };
  return calls;
}

}  // namespace sb
