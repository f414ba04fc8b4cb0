// The folder on POSIX systems: opening, creating, renaming and removing
// entries, with the lock (posix_lock.h), the look (posix_look.h) and the
// open file with its delivery (posix_file.h) beside it. Names are taken as
// given; where the file system ignores letter case, a rename that changes
// only the letter case of an entry is made to succeed. Every system call
// goes through the PosixCalls table.
#include "disk/posix_folder.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "disk/posix_entry.h"
#include "disk/posix_file.h"
#include "disk/posix_lock.h"
#include "disk/posix_look.h"
#include "format/ascii.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace sb {
namespace {

// True when `a` and `b` are one entry: the same device and inode.
bool OneEntry(const PosixCalls& calls, const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return calls.lstat(a.c_str(), &sa) == 0 && calls.lstat(b.c_str(), &sb) == 0 &&
         IdentityOf(sa) == IdentityOf(sb);
}

class PosixFolder : public Folder {
 public:
  explicit PosixFolder(PosixCalls calls)
      : calls_(std::make_shared<const PosixCalls>(std::move(calls))),
        lock_(std::make_shared<PosixLock>(calls_)) {}
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  DiskStatus Lock() override {
    const DiskCause taken = lock_->Take();
    if (taken == DiskCause::kNone) return DiskStatus::Ok();
    return DiskStatus::Failure(DiskOp::kLock, taken, Path());
  }
  void Unlock() override { lock_->LetGo(); }

  FolderLook LookUp(const std::vector<std::string>& names) override {
    return PosixLookUp(*calls_, names);
  }
  FolderLook Probe(const std::vector<std::string>& spellings) override {
    return PosixProbe(*calls_, spellings);
  }

  // O_NONBLOCK, so that a FIFO without a writer or a device does not block
  // the open; only a regular file is kept, on which the flag changes nothing.
  Opened OpenForReading(const std::string& name) override {
    Opened opened;
    const int fd = calls_->open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
      opened.status = Failed(DiskOp::kOpen, errno, name);
      return opened;
    }
    struct stat st;
    if (calls_->fstat(fd, &st) != 0) {
      const int error = errno;
      calls_->close(fd);
      opened.status = Failed(DiskOp::kOpen, error, name);
      return opened;
    }
    if (!S_ISREG(st.st_mode)) {  // a directory, a FIFO, a device, or a link to one
      calls_->close(fd);
      opened.status = DiskStatus::Failure(DiskOp::kOpen, DiskCause::kNotAFile, name);
      return opened;
    }
    opened.file = File(std::make_unique<PosixOpenFile>(calls_, lock_, fd, IdentityOf(st),
                                                       PosixOpenFile::Use::kReading),
                       name);
    return opened;
  }

  // O_EXCL with O_NOFOLLOW: any entry under the name, a link of any kind
  // included, makes the create fail, so that nothing is written through a
  // link or into a file that is not the run's own. Open for reading too, so
  // that the delivery can read the file back where the folder keeps no
  // identity across names.
  Opened CreateNew(const std::string& name) override {
    Opened opened;
    const int fd =
        calls_->open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      opened.status = Failed(DiskOp::kCreate, errno, name);
      return opened;
    }
    struct stat st;
    if (calls_->fstat(fd, &st) != 0) {
      const int error = errno;
      calls_->close(fd);
      calls_->unlink(name.c_str());  // the empty file just made, which no one else knows of yet
      opened.status = Failed(DiskOp::kCreate, error, name);
      return opened;
    }
    opened.file = File(std::make_unique<PosixOpenFile>(calls_, lock_, fd, IdentityOf(st),
                                                       PosixOpenFile::Use::kWriting),
                       name);
    return opened;
  }

  DiskStatus Rename(const std::string& from, const std::string& to) override {
    const int error = RenameWithoutReplacing(from, to);
    if (error == 0) return DiskStatus::Ok();
    // Where the folder ignores letter case, a new spelling of the same entry
    // is "taken" by that entry itself: it moves to its new spelling through
    // a transit name of its own, since no call that never replaces can give
    // it the spelling in one step.
    if (error == EEXIST && from != to && SameNameIgnoringCase(from, to) &&
        OneEntry(*calls_, from, to)) {
      return RespellThroughTransit(from, to);
    }
    return Failed(DiskOp::kRename, error, error == EEXIST ? to : from);
  }

  // lstat for the entry itself, stat for what a link reaches; the check and
  // the unlink name the same entry unless another program swaps it between
  // the two, which no POSIX call can rule out.
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override {
    struct stat itself;
    if (calls_->lstat(name.c_str(), &itself) != 0) return Failed(DiskOp::kRemove, errno, name);
    struct stat reached = itself;
    if (S_ISLNK(itself.st_mode) && calls_->stat(name.c_str(), &reached) != 0) {
      if (errno != ENOENT) return Failed(DiskOp::kRemove, errno, name);
      return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kChanged, name);  // it dangles
    }
    if (!S_ISREG(reached.st_mode) || IdentityOf(reached) != identity) {
      return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kChanged, name);
    }
    if (calls_->unlink(name.c_str()) != 0) return Failed(DiskOp::kRemove, errno, name);
    return DiskStatus::Ok();
  }

  std::string Path() override { return FolderPath(*calls_); }

 private:
  // renameat2 with RENAME_NOREPLACE, or where it cannot refuse by itself a
  // link under the new name and the removal of the old one (undone when
  // the removal fails), or where the file system makes no hard links either
  // the move into a name checked free, under the folder's lock alone
  // (posix_entry.h says why). Returns 0, or the errno of the failure.
  int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (calls_->renameat2(from.c_str(), to.c_str(), kRenameNoReplace) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (calls_->link(from.c_str(), to.c_str()) != 0) {
      const int error = errno;
      if (!MakesNoHardLinks(error)) return error;
      return RenameIntoCheckedName(*calls_, lock_->held(), error, from, to);
    }
    if (calls_->unlink(from.c_str()) != 0) {
      const int error = errno;
      if (calls_->unlink(to.c_str()) != 0) return errno;
      return error;
    }
    return 0;
  }

  // `from` to the spelling `to` of the same entry, by way of a transit name;
  // back to `from` when the second step fails.
  DiskStatus RespellThroughTransit(const std::string& from, const std::string& to) {
    const std::string transit = to + ".~respelt";
    if (const int error = RenameWithoutReplacing(from, transit); error != 0) {
      return Failed(DiskOp::kRename, error, from);
    }
    const int error = RenameWithoutReplacing(transit, to);
    if (error == 0) return DiskStatus::Ok();
    if (const int back = RenameWithoutReplacing(transit, from); back != 0) {
      return Failed(DiskOp::kRename, back, transit);  // the entry waits under the transit name
    }
    return Failed(DiskOp::kRename, error, from);
  }

  std::shared_ptr<const PosixCalls> calls_;
  std::shared_ptr<PosixLock> lock_;
};

}  // namespace

std::unique_ptr<Folder> NewPosixFolder(PosixCalls calls) {
  return std::make_unique<PosixFolder>(std::move(calls));
}

Folder& RealFolder() {
  static PosixFolder folder(RealPosixCalls());
  return folder;
}

void PauseMs(unsigned ms) {
  struct timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace sb
