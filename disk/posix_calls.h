// Every system call of the POSIX folder, in one table that tests can swap:
// a test can make any one of them fail, or let another process race in just
// before it. The product's folder uses the system's own calls.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace sb {

// The flag of PosixCalls::renameat2, as renameat2(2) takes it.
constexpr unsigned kRenameNoReplace = 1u << 0;  // RENAME_NOREPLACE

// The command of the folder's record lock: a lock of the open file itself
// where the system has one (Linux), so that it belongs to the run's own
// opening of the lock file and neither another opening in the same process
// nor its close can take it or let it go; a lock of the process otherwise.
// Both are the system's record locks, which conflict with each other, with
// those of other processes and machines, and with Wine's byte-range locks.
#ifdef F_OFD_SETLK
constexpr int kRecordLockCommand = F_OFD_SETLK;
#else
constexpr int kRecordLockCommand = F_SETLK;
#endif

// What a call of the table reaches that another run of the tool may share,
// the table's last column: a test that lets two runs take turns takes a
// turn at each call that reaches an entry or a lock.
enum class Reach {
  kEntry,  // names an entry of the folder (the folder itself, for a listing)
  kLock,   // a record lock another run meets: fcntl takes it, a close lets it go
  kOwn,    // only what the run holds itself: an open file, a listing, its current folder's path
};

// Every system call of the POSIX folder, once:
// X(name, result, (parameters), the result that says it failed, its Reach).
// renameat2 acts in the current directory and takes kRenameNoReplace; it
// fails with EINVAL or ENOSYS where the kernel or the file system refuses
// the flag. linkat links an open file by its descriptor (its /proc path with
// AT_SYMLINK_FOLLOW, or the descriptor itself with AT_EMPTY_PATH); dup keeps
// an open file at hand past the close of its first descriptor. fcntl takes
// a record lock: F_SETLK (or F_GETLK) and its struct flock. rename is the
// one call that replaces an entry; the folder makes it only where no call
// that never replaces is offered, after a check, while it holds the
// folder's lock (posix_entry.h says why).
#define SB_POSIX_CALLS(X)                                                                     \
  X(open, int, (const char* path, int flags, mode_t mode), -1, kEntry)                        \
  X(close, int, (int fd), -1, kLock)                                                          \
  X(read, ssize_t, (int fd, void* buf, size_t n), -1, kOwn)                                   \
  X(write, ssize_t, (int fd, const void* buf, size_t n), -1, kOwn)                            \
  X(lseek, off_t, (int fd, off_t offset, int whence), -1, kOwn)                               \
  X(fsync, int, (int fd), -1, kOwn)                                                           \
  X(unlink, int, (const char* path), -1, kEntry)                                              \
  X(renameat2, int, (const char* from, const char* to, unsigned flags), -1, kEntry)           \
  X(link, int, (const char* from, const char* to), -1, kEntry)                                \
  X(linkat, int, (int from_dir, const char* from, int to_dir, const char* to, int flags), -1, \
    kEntry)                                                                                   \
  X(rename, int, (const char* from, const char* to), -1, kEntry)                              \
  X(dup, int, (int fd), -1, kOwn)                                                             \
  X(stat, int, (const char* path, struct stat* st), -1, kEntry)                               \
  X(lstat, int, (const char* path, struct stat* st), -1, kEntry)                              \
  X(fstat, int, (int fd, struct stat* st), -1, kOwn)                                          \
  X(fcntl, int, (int fd, int command, struct flock* lock), -1, kLock)                         \
  X(opendir, DIR*, (const char* path), nullptr, kEntry)                                       \
  X(readdir, dirent*, (DIR * dir), nullptr, kOwn)                                             \
  X(closedir, int, (DIR * dir), -1, kOwn)                                                     \
  X(getcwd, char*, (char* buf, size_t size), nullptr, kOwn)

// The table the folder makes its calls through: one entry for each call.
struct PosixCalls {
#define SB_POSIX_CALL_ENTRY(name, result, parameters, failed, reach) \
  std::function<result parameters> name;
  SB_POSIX_CALLS(SB_POSIX_CALL_ENTRY)
#undef SB_POSIX_CALL_ENTRY
};

// The system's own calls.
PosixCalls RealPosixCalls();

}  // namespace sb
