// The POSIX folder, reachable for its tests: every system call it makes goes
// through a table, so that a test can make any one of them fail, or let
// another process race in just before it. The product's one folder,
// RealFolder(), uses the system's own calls.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "disk/disk.h"

namespace sb {

// The flags of PosixCalls::renameat2, as renameat2(2) takes them.
constexpr unsigned kRenameNoReplace = 1u << 0;  // RENAME_NOREPLACE
constexpr unsigned kRenameExchange = 1u << 1;   // RENAME_EXCHANGE

struct PosixCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<int(int fd)> close;
  std::function<ssize_t(int fd, void* buf, size_t n)> read;
  std::function<ssize_t(int fd, const void* buf, size_t n)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* path)> unlink;
  // renameat2(2) in the current directory, with kRenameNoReplace or
  // kRenameExchange; EINVAL or ENOSYS where the kernel or the file system
  // refuses the flag.
  std::function<int(const char* from, const char* to, unsigned flags)> renameat2;
  // rename(2), which replaces `to`.
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* from, const char* to)> link;
  std::function<int(const char* path, struct stat* st)> stat;
  std::function<int(const char* path, struct stat* st)> lstat;
  std::function<int(int fd, struct stat* st)> fstat;
  // fcntl(2) with a record lock: F_SETLK (or F_GETLK) and its struct flock.
  std::function<int(int fd, int command, struct flock* lock)> fcntl;
  std::function<DIR*(const char* path)> opendir;
  std::function<dirent*(DIR* dir)> readdir;
  std::function<int(DIR* dir)> closedir;
  std::function<char*(char* buf, size_t size)> getcwd;
};

// The system's own calls.
PosixCalls RealPosixCalls();

// A folder on the current directory that makes its system calls through
// `calls`.
std::unique_ptr<Folder> NewPosixFolder(PosixCalls calls);

}  // namespace sb
