// The lock of disk.h on POSIX, its four steps in their order: Take opens the
// lock file (1), locks its byte (2) and checks that the name still names the
// file locked (3), a few times while holders remove the file under the run's
// hands; LetGo removes the name while the byte is held (4).
#include "disk/posix_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "disk/file_names.h"
#include "disk/posix_entry.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace sb {

DiskCause PosixLock::Take() {
  LetGo();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // 1. Open the name, creating the file where none stands.
    bool created = false;
    const int fd = Open(&created);
    if (fd == kGoneSinceListed) continue;
    if (fd == kNoFileMayBeMade) return DiskCause::kUnsupported;
    if (fd < 0) return DiskCause::kNoLock;
    // 2. Lock the byte. 3. Check that the name still names the file locked.
    DiskCause taken = LockByte(fd);
    if (taken == DiskCause::kNone) taken = StillNamed(fd);
    if (taken == DiskCause::kNone) {
      fd_ = fd;
      return DiskCause::kNone;
    }
    // A file this run made and could not lock goes again; not one that
    // another run may hold, nor one no longer under the name.
    if (created && (taken == DiskCause::kUnsupported || taken == DiskCause::kNoLock)) {
      RemoveNameOf(fd);
    }
    calls_->close(fd);
    if (taken != DiskCause::kChanged) return taken;  // kChanged: again from step 1
  }
  // Every file locked was removed by its holder just before: runs come and
  // go in this folder faster than this run can take a turn.
  return DiskCause::kLockedByRun;
}

// 1. Opens the lock file for reading and writing, never through a link,
// creating it where none stands (`created` then says so). A descriptor, or
// kGoneSinceListed (the file went between the two opens: try again),
// kNoFileMayBeMade (the folder lets this run create nothing, or the file
// system is read-only), or -1 (a lock file this run may not write, such as
// another user's, a link or a directory, or one with a second name: a hard
// link to another file, the exchange file say, which the lock would hold
// and its release remove).
int PosixLock::Open(bool* created) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
  int fd = calls_->open(kLockName, kFlags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    *created = true;
    return fd;
  }
  if (errno == EACCES || errno == EPERM || errno == EROFS) return kNoFileMayBeMade;
  if (errno != EEXIST) return -1;
  fd = calls_->open(kLockName, kFlags, 0);
  if (fd < 0 && errno == ENOENT) return kGoneSinceListed;
  if (fd < 0 && errno == EROFS) return kNoFileMayBeMade;
  struct stat st;
  if (fd >= 0 && (calls_->fstat(fd, &st) != 0 || st.st_nlink != 1)) {
    calls_->close(fd);
    return -1;
  }
  return fd;
}

// 2. Locks the byte of the open lock file `fd`, failing at once when another
// run holds it.
DiskCause PosixLock::LockByte(int fd) {
  struct flock byte = {};
  byte.l_type = F_WRLCK;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(kLockByteOffset);
  byte.l_len = 1;
  if (calls_->fcntl(fd, kRecordLockCommand, &byte) == 0) return DiskCause::kNone;
  switch (errno) {
    case EAGAIN:
    case EACCES:
      return DiskCause::kLockedByRun;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
      return DiskCause::kUnsupported;
    default:
      return DiskCause::kNoLock;
  }
}

// 3. Whether the name still names the open file `fd`, by device and inode
// (lstat, as disk.h says why): kChanged when it no longer does (its holder
// removed it after this run opened it).
DiskCause PosixLock::StillNamed(int fd) {
  struct stat st;
  if (calls_->fstat(fd, &st) != 0) return DiskCause::kNoLock;
  if (!S_ISREG(st.st_mode)) return DiskCause::kNoLock;
  const int is = EntryIs(*calls_, kLockName, IdentityOf(st));
  if (is == -1) return DiskCause::kChanged;
  if (is != 0) return DiskCause::kNoLock;  // the system cannot say
  return DiskCause::kNone;
}

// 4. Removes the name while the byte is still held; the close then lets the
// byte go with the descriptor.
void PosixLock::LetGo() {
  if (fd_ < 0) return;
  RemoveNameOf(fd_);
  calls_->close(fd_);
  fd_ = -1;
}

// Removes the lock file under its name when the name still names the open
// file `fd`, and never another file that stands there.
void PosixLock::RemoveNameOf(int fd) {
  struct stat st;
  if (calls_->fstat(fd, &st) == 0 && EntryIs(*calls_, kLockName, IdentityOf(st)) == 0) {
    calls_->unlink(kLockName);
  }
}

}  // namespace sb
