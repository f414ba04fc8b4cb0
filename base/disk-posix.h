// The POSIX disk, reachable for its tests: every system call through which it
// opens, reads, writes, closes or removes a file goes through a table, so that
// a test can make one of them fail or let another process race in. The
// product's one disk, RealDisk(), uses the real calls.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "base/disk.h"

namespace sb {

struct PosixCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<int(int fd)> close;
  std::function<ssize_t(int fd, void* buf, size_t n)> read;
  std::function<ssize_t(int fd, const void* buf, size_t n)> write;
  std::function<int(const char* path)> unlink;
};

// The system's own open(2), close(2), read(2), write(2) and unlink(2).
PosixCalls RealPosixCalls();

// A disk on the current directory that makes its system calls through `calls`.
std::unique_ptr<Disk> NewPosixDisk(PosixCalls calls);

}  // namespace sb
