// The system's own calls behind the table, for the product's folder.
#include "disk/posix_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sb {
namespace {

// renameat2(2) in the current directory.
int renameat2(const char* from, const char* to, unsigned flags) {
#ifdef RENAME_NOREPLACE
  static_assert(kRenameNoReplace == RENAME_NOREPLACE, "the table's rename flag is the kernel's");
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#else
  (void)from;
  (void)to;
  (void)flags;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

PosixCalls RealPosixCalls() {
  PosixCalls calls;
  // Each entry calls the system's function of its name; renameat2, the one
  // whose table form differs from the system's, is this file's own.
#define SB_REAL_POSIX_CALL(name, result, parameters, failed, reach) \
  calls.name = [](auto... args) -> result { return name(args...); };
  SB_POSIX_CALLS(SB_REAL_POSIX_CALL)
#undef SB_REAL_POSIX_CALL
  return calls;
}

}  // namespace sb
