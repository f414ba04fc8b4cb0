#include "disk/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "disk/posix_entry.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace sb {
namespace {

int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

PosixOpenFile::~PosixOpenFile() {
  if (fd_ >= 0) calls_->close(fd_);
}

long PosixOpenFile::Read(void* buf, size_t n) {
  if (use_ != Use::kReading) return -1;
  for (;;) {
    const ssize_t got = calls_->read(fd_, buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool PosixOpenFile::Write(const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    const ssize_t put = calls_->write(fd_, p, n > SSIZE_MAX ? SSIZE_MAX : n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

DiskCause PosixOpenFile::Flush() {
  return calls_->fsync(fd_) == 0 ? DiskCause::kNone : CauseOf(errno);
}

// A network or FUSE file system may report a failed write (a quota, an I/O
// error) here first; the descriptor is gone either way.
DiskCause PosixOpenFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  return calls_->close(fd) == 0 ? DiskCause::kNone : DiskCause::kFailed;
}

DiskCause PosixOpenFile::State(FileState& state) {
  struct stat st;
  if (fd_ < 0) return DiskCause::kFailed;
  if (calls_->fstat(fd_, &st) != 0) return CauseOf(errno);
  state = FileState{IdentityOf(st), static_cast<uint64_t>(st.st_size), ModifiedNs(st)};
  return DiskCause::kNone;
}

DiskCause PosixOpenFile::Rewind() {
  if (fd_ < 0) return DiskCause::kFailed;
  return calls_->lseek(fd_, 0, SEEK_SET) == 0 ? DiskCause::kNone : CauseOf(errno);
}

// The flush rule of Folder::Deliver on POSIX: the close before any name
// changes, where NFS and FUSE report a quota or an I/O error; a failure
// there leaves every name as it was. A second descriptor of the same open
// file keeps it at hand past that close for the link of the file itself
// and the checks after the move (its own close has nothing left to report).
DiskStatus PosixOpenFile::MoveTo(const std::string& own_name, const std::string& target) {
  if (fd_ < 0) return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, own_name);
  const int kept = calls_->dup(fd_);
  const int dup_error = errno;
  if (const DiskCause closed = Close(); closed != DiskCause::kNone) {
    if (kept >= 0) calls_->close(kept);
    return DiskStatus::Failure(DiskOp::kClose, closed, own_name);
  }
  if (kept < 0) return Failed(DiskOp::kDeliver, dup_error, own_name);
  DiskStatus status;
  if (LinkOpenFile(kept, own_name, target, &status) == Linked::kNotOffered) {
    status = MoveByName(kept, own_name, target);
  }
  calls_->close(kept);
  return status;
}

// Linux links an open file by its /proc path (AT_SYMLINK_FOLLOW), and the
// file's opener by the descriptor itself from 6.10 on (AT_EMPTY_PATH),
// where /proc is missing (a chroot). Elsewhere, or where the file system
// makes no hard links, the delivery goes by name.
PosixOpenFile::Linked PosixOpenFile::LinkOpenFile(int kept, const std::string& own_name,
                                                  const std::string& target, DiskStatus* status) {
#ifdef __linux__
  const std::string by_path = "/proc/self/fd/" + std::to_string(kept);
  int linked =
      calls_->linkat(AT_FDCWD, by_path.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
  int error = errno;
  if (linked != 0 && error == ENOENT) {
    struct stat descriptor;
    if (calls_->lstat(by_path.c_str(), &descriptor) == 0) {
      // /proc names the descriptor, so no name reaches the file any more: it
      // was removed, and another entry may stand under its name.
      *status = DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
      return Linked::kDone;
    }
    linked = calls_->linkat(kept, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
    error = errno;
  }
  if (linked == 0) {
    *status = CheckMoved(kept, own_name, target);
    // The own name goes only while it is still this file: another entry put
    // there since is another program's.
    if (status->ok() && EntryIs(*calls_, own_name, identity_) == 0) {
      (void)calls_->unlink(own_name.c_str());  // left, it is a second name of the result
    }
    return Linked::kDone;
  }
  switch (error) {
    case EEXIST:
      *status = DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kTaken, target);
      return Linked::kDone;
    case ESTALE:  // a FUSE server that links by name knows no name of the file now
      *status = DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
      return Linked::kDone;
    case ENOENT:      // neither /proc nor a kernel that links a descriptor
    case EPERM:       // no hard links here (FAT, exFAT, a share), or not for this opener
    case EOPNOTSUPP:  // no hard links
    case EXDEV:
    case EMLINK:
    case ENOSYS:
    case EINVAL:
      return Linked::kNotOffered;
    default:
      *status = Failed(DiskOp::kDeliver, error, target);
      return Linked::kDone;
  }
#else
  (void)kept;
  (void)own_name;
  (void)target;
  (void)status;
  return Linked::kNotOffered;
#endif
}

DiskStatus PosixOpenFile::MoveByName(int kept, const std::string& own_name,
                                     const std::string& target) {
  if (const int is = EntryIs(*calls_, own_name, identity_); is != 0) {
    return is < 0 ? DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name)
                  : Failed(DiskOp::kDeliver, is, own_name);
  }
  if (calls_->renameat2(own_name.c_str(), target.c_str(), kRenameNoReplace) == 0) {
    return CheckMoved(kept, own_name, target);
  }
  switch (const int error = errno) {
    case EINVAL:
    case ENOSYS:
      return LinkAndUnlink(kept, own_name, target);
    case ENOENT:  // the work file went between the check and the move
      return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
    default:
      return Failed(DiskOp::kDeliver, error, target);
  }
}

DiskStatus PosixOpenFile::LinkAndUnlink(int kept, const std::string& own_name,
                                        const std::string& target) {
  if (calls_->link(own_name.c_str(), target.c_str()) != 0) {
    int error = errno;
    // A file system with neither the rename's flag nor hard links: the move
    // into a name checked free, only while the folder's lock is held.
    if (MakesNoHardLinks(error)) {
      error = RenameIntoCheckedName(*calls_, lock_->held(), error, own_name, target);
      if (error == 0) return CheckMoved(kept, own_name, target);
    }
    return error == ENOENT ? DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name)
                           : Failed(DiskOp::kDeliver, error, target);
  }
  if (DiskStatus moved = CheckMoved(kept, own_name, target); !moved.ok()) return moved;
  // The file stands under `target` now, where another run may already have
  // claimed it: a work name that cannot be removed stays as a second name
  // of the result, which the next run's look sees as its own file.
  (void)calls_->unlink(own_name.c_str());
  return DiskStatus::Ok();
}

// Once moved, the entry under `target` is in the open: another run may
// already have claimed it as the host's file and put its own result there.
// So nothing is moved or removed here; an entry that is not this file (one
// swapped in under the work name between the check and the move, or one
// that another run put there since) makes the delivery fail, and the run
// keeps its input under its claim name. The entry is this file when it has
// its identity, or, where the folder numbers names and not files (a FUSE
// file system on the high-level libfuse API without inode numbers: sshfs,
// a small pass-through, whose server links by path), when it holds exactly
// the bytes of this file: the host's name then holds this run's result.
DiskStatus PosixOpenFile::CheckMoved(int kept, const std::string& own_name,
                                     const std::string& target) {
  const int is = EntryIs(*calls_, target, identity_);
  if (is == 0 || (is < 0 && SameBytesUnder(kept, target))) return DiskStatus::Ok();
  return is < 0 ? DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name)
                : Failed(DiskOp::kDeliver, is, target);
}

// Read whole, never through a link; the comparison is made only where the
// identities differ, so a typical run reads nothing back.
bool PosixOpenFile::SameBytesUnder(int kept, const std::string& name) {
  struct stat own;
  struct stat other;
  const int fd = calls_->open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  bool same = calls_->fstat(fd, &other) == 0 && S_ISREG(other.st_mode) &&
              calls_->fstat(kept, &own) == 0 && own.st_size == other.st_size &&
              calls_->lseek(kept, 0, SEEK_SET) == 0;
  char mine[4096];
  char theirs[sizeof mine];
  while (same) {
    const ssize_t got = calls_->read(kept, mine, sizeof mine);
    if (got <= 0) {
      same = got == 0 && calls_->read(fd, theirs, 1) == 0;
      break;
    }
    size_t have = 0;
    while (same && have < static_cast<size_t>(got)) {
      const ssize_t n = calls_->read(fd, theirs + have, static_cast<size_t>(got) - have);
      same = n > 0;
      if (same) have += static_cast<size_t>(n);
    }
    same = same && memcmp(mine, theirs, static_cast<size_t>(got)) == 0;
  }
  calls_->close(fd);
  return same;
}

}  // namespace sb
