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

#ifdef __linux__
// The name under /proc by which Linux reaches the open file `fd` itself.
std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
#endif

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
  const std::string by_path = ProcPathOf(kept);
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
    // there since is another program's. A move left unchecked still made
    // the link, so the file keeps a name.
    const bool linked_here = status->ok() || status->cause == DiskCause::kUnchecked;
    if (linked_here && EntryIs(*calls_, own_name, identity_) == 0) {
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
  DiskStatus moved = CheckMoved(kept, own_name, target);
  if (!moved.ok() && moved.cause != DiskCause::kUnchecked) return moved;
  // The file stands under `target` now, where another run may already have
  // claimed it: a work name that cannot be removed stays as a second name
  // of the result, which the next run's look sees as its own file.
  (void)calls_->unlink(own_name.c_str());
  return moved;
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
// Where the entry cannot be looked at or read, the file has moved all the
// same, and the delivery is only unchecked.
DiskStatus PosixOpenFile::CheckMoved(int kept, const std::string& own_name,
                                     const std::string& target) {
  const int is = EntryIs(*calls_, target, identity_);
  if (is == 0) return DiskStatus::Ok();
  if (is > 0) return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kUnchecked, target);
  switch (CompareBytesUnder(kept, target)) {
    case Bytes::kSame:
      return DiskStatus::Ok();
    case Bytes::kUnread:
      return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kUnchecked, target);
    case Bytes::kDiffer:
      break;
  }
  return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
}

// This file's bytes come through a read-only open of the file itself, by
// its /proc path: a pass-through's server may have opened the file it
// created for writing only, whatever the creator asked, so that a read
// through `kept` fails. The open reaches the same file the link did. Where
// /proc is missing, `kept` itself is read.
int PosixOpenFile::OpenOwnBytes(int kept) {
#ifdef __linux__
  const std::string by_path = ProcPathOf(kept);
  const int own = calls_->open(by_path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (own >= 0) return own;
#endif
  return calls_->lseek(kept, 0, SEEK_SET) == 0 ? calls_->dup(kept) : -1;
}

// Reads `fd` until `n` bytes are in `buf` or the file ends; -1 on an error.
ssize_t PosixOpenFile::ReadFull(int fd, char* buf, size_t n) {
  size_t have = 0;
  while (have < n) {
    const ssize_t got = calls_->read(fd, buf + have, n - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(have);
}

// Read whole, never through a link; the comparison is made only where the
// identities differ, so a typical run reads nothing back.
PosixOpenFile::Bytes PosixOpenFile::CompareBytesUnder(int kept, const std::string& name) {
  const int theirs = calls_->open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (theirs < 0) return errno == ENOENT || errno == ELOOP ? Bytes::kDiffer : Bytes::kUnread;
  struct stat other;
  Bytes same = Bytes::kUnread;
  if (calls_->fstat(theirs, &other) == 0) {
    same = S_ISREG(other.st_mode) ? CompareWith(kept, theirs, other.st_size) : Bytes::kDiffer;
  }
  calls_->close(theirs);
  return same;
}

PosixOpenFile::Bytes PosixOpenFile::CompareWith(int kept, int theirs, off_t size) {
  struct stat own_state;
  if (calls_->fstat(kept, &own_state) != 0) return Bytes::kUnread;
  if (own_state.st_size != size) return Bytes::kDiffer;
  const int own = OpenOwnBytes(kept);
  if (own < 0) return Bytes::kUnread;
  char mine[4096];
  char other[sizeof mine];
  Bytes same = Bytes::kSame;
  for (;;) {
    const ssize_t got = ReadFull(own, mine, sizeof mine);
    const ssize_t put = ReadFull(theirs, other, sizeof other);
    if (got < 0 || put < 0) {
      same = Bytes::kUnread;
      break;
    }
    if (got != put || memcmp(mine, other, static_cast<size_t>(got)) != 0) {
      same = Bytes::kDiffer;
      break;
    }
    if (got == 0) break;
  }
  calls_->close(own);
  return same;
}

}  // namespace sb
