// The POSIX disk, reachable for its tests: every system call through which it
// opens, reads, writes, closes, removes or renames a file goes through a
// table, so that a test can make one of them fail or let another process race
// in. The product's one disk, RealDisk(), uses the real calls.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "disk/disk.h"

namespace sb {

struct PosixCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<int(int fd)> close;
  std::function<ssize_t(int fd, void* buf, size_t n)> read;
  std::function<ssize_t(int fd, const void* buf, size_t n)> write;
  std::function<int(const char* path)> unlink;
  // A rename that fails with EEXIST when `to` exists: renameat2(2) with
  // RENAME_NOREPLACE. EINVAL or ENOSYS, where the file system or the kernel
  // cannot, makes the disk link and unlink instead.
  std::function<int(const char* from, const char* to)> rename_noreplace;
  std::function<int(const char* from, const char* to)> link;
};

// The system's own open(2), close(2), read(2), write(2), unlink(2),
// renameat2(2) and link(2).
PosixCalls RealPosixCalls();

// A disk on the current directory that makes its system calls through `calls`.
std::unique_ptr<Disk> NewPosixDisk(PosixCalls calls);

}  // namespace sb
