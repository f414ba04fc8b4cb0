// The folder's lock on POSIX: a record lock on one byte of the lock file,
// taken and let go in the four steps that disk.h describes.
#pragma once

#include <memory>

#include "disk/disk.h"
#include "disk/posix_calls.h"

namespace sb {

class PosixLock {
 public:
  explicit PosixLock(std::shared_ptr<const PosixCalls> calls) : calls_(std::move(calls)) {}
  ~PosixLock() { LetGo(); }
  PosixLock(const PosixLock&) = delete;
  PosixLock& operator=(const PosixLock&) = delete;

  // Takes the lock, or says why not, as Folder::Lock describes: kNone,
  // kLockedByRun, kUnsupported or kNoLock.
  DiskCause Take();
  // Removes the lock file while the byte is still held, then lets both go;
  // nothing where this run holds no lock.
  void LetGo();
  // True while this run holds the lock.
  bool held() const { return fd_ >= 0; }

 private:
  static constexpr int kAttempts = 8;
  static constexpr int kGoneSinceListed = -2;
  static constexpr int kNoFileMayBeMade = -3;

  int Open(bool* created);
  DiskCause LockByte(int fd);
  DiskCause StillNamed(int fd);
  void RemoveNameOf(int fd);

  std::shared_ptr<const PosixCalls> calls_;
  int fd_ = -1;
};

}  // namespace sb
