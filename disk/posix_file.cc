#include "disk/posix_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "disk/posix_entry.h"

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
// there leaves every name as it was.
DiskStatus PosixOpenFile::MoveTo(const std::string& own_name, const std::string& target) {
  if (fd_ < 0) return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, own_name);
  if (const DiskCause closed = Close(); closed != DiskCause::kNone) {
    return DiskStatus::Failure(DiskOp::kClose, closed, own_name);
  }
  if (const int is = EntryIs(*calls_, own_name, identity_); is != 0) {
    return is < 0 ? DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name)
                  : Failed(DiskOp::kDeliver, is, own_name);
  }
  if (calls_->renameat2(own_name.c_str(), target.c_str(), kRenameNoReplace) == 0) {
    return CheckMoved(own_name, target);
  }
  switch (const int error = errno) {
    case EINVAL:
    case ENOSYS:
      return LinkAndUnlink(own_name, target);
    case ENOENT:  // the work file went between the check and the move
      return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
    default:
      return Failed(DiskOp::kDeliver, error, target);
  }
}

DiskStatus PosixOpenFile::LinkAndUnlink(const std::string& own_name, const std::string& target) {
  if (calls_->link(own_name.c_str(), target.c_str()) != 0) {
    return errno == ENOENT ? DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name)
                           : Failed(DiskOp::kDeliver, errno, target);
  }
  if (DiskStatus moved = CheckMoved(own_name, target); !moved.ok()) return moved;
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
// keeps its input under its claim name.
DiskStatus PosixOpenFile::CheckMoved(const std::string& own_name, const std::string& target) {
  const int is = EntryIs(*calls_, target, identity_);
  if (is == 0) return DiskStatus::Ok();
  return is < 0 ? DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name)
                : Failed(DiskOp::kDeliver, is, target);
}

}  // namespace sb
