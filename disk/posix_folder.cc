// The folder on POSIX systems. Names are taken as given: most POSIX file
// systems tell letter cases apart, and where one does not (a FAT stick, a
// Windows share), the look finds that out and a rename that changes only the
// letter case of an entry is made to succeed there. Every system call goes
// through the PosixCalls table.
#include "disk/posix_folder.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "disk/file_names.h"
#include "format/ascii.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace sb {
namespace {

using Calls = std::shared_ptr<const PosixCalls>;

// Why a call failed, from its errno.
DiskCause CauseOf(int error) {
  switch (error) {
    case ENOENT:
      return DiskCause::kMissing;
    case EEXIST:
    case ENOTEMPTY:
      return DiskCause::kTaken;
    case EISDIR:
    case ELOOP:
    case ENXIO:
    case ENODEV:
      return DiskCause::kNotAFile;
    case EACCES:
    case EPERM:
    case EROFS:
      return DiskCause::kDenied;
    default:
      return DiskCause::kFailed;
  }
}

DiskStatus Failed(DiskOp op, int error, const std::string& name) {
  return DiskStatus::Failure(op, CauseOf(error), name);
}

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kRegularFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kSpecial;
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Whether the entry `name` itself (a link not followed) is the regular file
// `identity`: 0 when it is, -1 when another entry or nothing stands there,
// and the errno when the system cannot say.
int EntryIs(const PosixCalls& calls, const std::string& name, const FileIdentity& identity) {
  struct stat st;
  if (calls.lstat(name.c_str(), &st) != 0) return errno == ENOENT ? -1 : errno;
  return S_ISREG(st.st_mode) && IdentityOf(st) == identity ? 0 : -1;
}

int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// True when `a` and `b` are one entry: the same device and inode.
bool OneEntry(const PosixCalls& calls, const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return calls.lstat(a.c_str(), &sa) == 0 && calls.lstat(b.c_str(), &sb) == 0 &&
         IdentityOf(sa) == IdentityOf(sb);
}

class PosixOpenFile : public OpenFile {
 public:
  PosixOpenFile(Calls calls, int fd, FileIdentity identity)
      : calls_(std::move(calls)), fd_(fd), identity_(identity) {}
  ~PosixOpenFile() override {
    if (fd_ >= 0) calls_->close(fd_);
  }
  PosixOpenFile(const PosixOpenFile&) = delete;
  PosixOpenFile& operator=(const PosixOpenFile&) = delete;

  long Read(void* buf, size_t n) override {
    for (;;) {
      const ssize_t got = calls_->read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  }

  bool Write(const void* buf, size_t n) override {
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

  DiskCause Flush() override { return calls_->fsync(fd_) == 0 ? DiskCause::kNone : CauseOf(errno); }

  // A network or FUSE file system may report a failed write (a quota, an I/O
  // error) here first; the descriptor is gone either way.
  DiskCause Close() override {
    const int fd = fd_;
    fd_ = -1;
    return calls_->close(fd) == 0 ? DiskCause::kNone : DiskCause::kFailed;
  }

  FileIdentity Identity() override { return identity_; }

  DiskCause State(FileState& state) override {
    struct stat st;
    if (fd_ < 0) return DiskCause::kFailed;
    if (calls_->fstat(fd_, &st) != 0) return CauseOf(errno);
    state = FileState{IdentityOf(st), static_cast<uint64_t>(st.st_size), ModifiedNs(st)};
    return DiskCause::kNone;
  }

  DiskCause Rewind() override {
    if (fd_ < 0) return DiskCause::kFailed;
    return calls_->lseek(fd_, 0, SEEK_SET) == 0 ? DiskCause::kNone : CauseOf(errno);
  }

  DiskStatus MoveTo(const std::string& own_name, const std::string& target) override;

 private:
  // Where renameat2 cannot refuse to replace by itself: a link under the
  // new name, checked, then the removal of the old name. link(2) never
  // replaces either, and the file keeps one of its names at every step.
  DiskStatus LinkAndUnlink(const std::string& own_name, const std::string& target);
  // After the move, the entry under `target` must be this file; see the
  // definition for why nothing is moved back.
  DiskStatus CheckMoved(const std::string& own_name, const std::string& target);

  Calls calls_;
  int fd_;
  FileIdentity identity_;
};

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

// `look` failed on `name` with errno: no entries, the failure said.
FolderLook FailedLook(FolderLook& look, const std::string& name) {
  look.status = Failed(DiskOp::kLookUp, errno, name);
  look.entries.clear();
  return look;
}

class PosixFolder : public Folder {
 public:
  explicit PosixFolder(PosixCalls calls)
      : calls_(std::make_shared<const PosixCalls>(std::move(calls))) {}
  ~PosixFolder() override { Unlock(); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  // The lock of disk.h: a record lock on one byte of the lock file, a few
  // attempts while holders remove the file under the run's hands.
  DiskStatus Lock() override {
    Unlock();
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      bool created = false;
      const int fd = OpenLockFile(&created);
      if (fd == kGoneSinceListed) continue;
      if (fd == kNoFileMayBeMade) return LockStatus(DiskCause::kUnsupported);
      if (fd < 0) return LockStatus(DiskCause::kNoLock);
      const DiskCause taken = LockTheByte(fd);
      if (taken == DiskCause::kNone) return DiskStatus::Ok();
      // A file this run made and could not lock goes again; not one that
      // another run may hold, nor one no longer under the name.
      if (created && (taken == DiskCause::kUnsupported || taken == DiskCause::kNoLock)) {
        RemoveLockFileOf(fd);
      }
      calls_->close(fd);
      if (taken != DiskCause::kChanged) return LockStatus(taken);
    }
    // Every file locked was removed by its holder just before: runs come and
    // go in this folder faster than this run can take a turn.
    return LockStatus(DiskCause::kLockedByRun);
  }

  // Removes the lock file while the byte is still held, then lets both go.
  void Unlock() override {
    if (lock_ < 0) return;
    RemoveLockFileOf(lock_);
    calls_->close(lock_);
    lock_ = -1;
  }

  // The entry `name` as a look gives it: its kind and identity seen through
  // a link, and whether it is a file no one may write. False when the system
  // cannot say; a dangling link (or one gone since it was listed) is kAbsent.
  bool Describe(const std::string& name, FolderEntry& entry) {
    entry = FolderEntry{name, EntryKind::kAbsent, false, {}};
    struct stat st;
    if (calls_->stat(name.c_str(), &st) != 0) return errno == ENOENT;
    entry.kind = KindOf(st);
    entry.identity = IdentityOf(st);
    entry.read_only = S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
  }

  // One pass over the folder's entries; only the few that match an asked
  // name are looked at further.
  FolderLook LookUp(const std::vector<std::string>& names) override {
    FolderLook look;
    std::vector<std::string> found;
    if (const DiskStatus listed = MatchingNames(names, found); !listed.ok()) {
      look.status = listed;
      return look;
    }
    std::sort(found.begin(), found.end());
    for (const std::string& name : found) {
      FolderEntry entry;
      if (!Describe(name, entry)) return FailedLook(look, name);
      look.entries.push_back(entry);
    }
    for (const std::string& name : found) {
      const std::string flipped = CaseFlipped(name);
      // A spelling listed itself is an entry of its own, not the same one.
      if (flipped == name || std::binary_search(found.begin(), found.end(), flipped)) continue;
      struct stat listed;
      struct stat other;
      if (calls_->lstat(name.c_str(), &listed) != 0 ||
          calls_->lstat(flipped.c_str(), &other) != 0) {
        if (errno == ENOENT) break;  // no entry answers to the other spelling
        return FailedLook(look, name);
      }
      look.tells_case_apart = IdentityOf(listed) != IdentityOf(other);
      break;
    }
    return look;
  }

  // Each spelling by itself, without the listing, so that the look costs the
  // same however many other entries the folder holds.
  FolderLook Probe(const std::vector<std::string>& spellings) override {
    FolderLook look;
    look.complete = false;
    std::vector<FileIdentity> identities;
    for (const std::string& name : spellings) {
      struct stat itself;
      if (calls_->lstat(name.c_str(), &itself) != 0) {
        if (errno == ENOENT) continue;
        return FailedLook(look, name);
      }
      FolderEntry entry;
      if (!Describe(name, entry)) return FailedLook(look, name);
      // Two spellings that reach one entry: the folder ignores letter case.
      for (size_t i = 0; i < look.entries.size(); ++i) {
        if (SameNameIgnoringCase(look.entries[i].name, name) &&
            identities[i] == IdentityOf(itself)) {
          look.tells_case_apart = false;
        }
      }
      look.entries.push_back(entry);
      identities.push_back(IdentityOf(itself));
    }
    std::sort(look.entries.begin(), look.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return look;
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
    opened.file = File(std::make_unique<PosixOpenFile>(calls_, fd, IdentityOf(st)), name);
    return opened;
  }

  // O_EXCL with O_NOFOLLOW: any entry under the name, a link of any kind
  // included, makes the create fail, so that nothing is written through a
  // link or into a file that is not the run's own.
  Opened CreateNew(const std::string& name) override {
    Opened opened;
    const int fd =
        calls_->open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
    opened.file = File(std::make_unique<PosixOpenFile>(calls_, fd, IdentityOf(st)), name);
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

  std::string Path() override {
    char path[PATH_MAX];
    return calls_->getcwd(path, sizeof path) ? path : ".";
  }

 private:
  // Reads the folder once and keeps the names that match one of `names`
  // without regard to letter case.
  DiskStatus MatchingNames(const std::vector<std::string>& names, std::vector<std::string>& found) {
    DIR* dir = calls_->opendir(".");
    if (!dir) return Failed(DiskOp::kLookUp, errno, Path());
    int error = 0;
    for (;;) {
      errno = 0;
      const dirent* entry = calls_->readdir(dir);
      if (!entry) {
        error = errno;
        break;
      }
      if (AnswersToOneOf(entry->d_name, names)) found.push_back(entry->d_name);
    }
    calls_->closedir(dir);
    if (error != 0) return Failed(DiskOp::kLookUp, error, Path());
    return DiskStatus::Ok();
  }

  // renameat2 with RENAME_NOREPLACE, or where it cannot refuse by itself a
  // link under the new name and the removal of the old one (undone when
  // the removal fails). Returns 0, or the errno of the failure.
  int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (calls_->renameat2(from.c_str(), to.c_str(), kRenameNoReplace) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (calls_->link(from.c_str(), to.c_str()) != 0) return errno;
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

  static constexpr int kLockAttempts = 8;
  static constexpr int kGoneSinceListed = -2;
  static constexpr int kNoFileMayBeMade = -3;

  DiskStatus LockStatus(DiskCause cause) {
    return DiskStatus::Failure(DiskOp::kLock, cause, Path());
  }

  // Opens the lock file for reading and writing, never through a link,
  // creating it where none stands (`created` then says so). A descriptor,
  // or kGoneSinceListed (the file went between the two opens: try again),
  // kNoFileMayBeMade (the folder lets this run create nothing, or the file
  // system is read-only), or -1 (a lock file this run may not write, such as
  // another user's, a link or a directory).
  int OpenLockFile(bool* created) {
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
    return fd;
  }

  // Locks the byte of the open lock file `fd`, and keeps `fd` as the lock
  // when the name still names that file. kChanged when it no longer does
  // (its holder removed it after this run opened it).
  DiskCause LockTheByte(int fd) {
    struct flock byte = {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = static_cast<off_t>(kLockByteOffset);
    byte.l_len = 1;
    if (calls_->fcntl(fd, kRecordLockCommand, &byte) != 0) {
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
    struct stat st;
    if (calls_->fstat(fd, &st) != 0) return DiskCause::kNoLock;
    if (!S_ISREG(st.st_mode)) return DiskCause::kNoLock;
    const int is = EntryIs(*calls_, kLockName, IdentityOf(st));
    if (is == -1) return DiskCause::kChanged;
    if (is != 0) return DiskCause::kNoLock;  // the system cannot say
    lock_ = fd;
    return DiskCause::kNone;
  }

  // Removes the lock file under its name when the name still names the
  // open file `fd`, and never another file that stands there.
  void RemoveLockFileOf(int fd) {
    struct stat st;
    if (calls_->fstat(fd, &st) == 0 && EntryIs(*calls_, kLockName, IdentityOf(st)) == 0) {
      calls_->unlink(kLockName);
    }
  }

  Calls calls_;
  int lock_ = -1;
};

// renameat2(2) in the current directory.
int renameat2(const char* from, const char* to, unsigned flags) {
#ifdef RENAME_NOREPLACE
  static_assert(kRenameNoReplace == RENAME_NOREPLACE, "the table's rename flag is the kernel's");
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#else
  (void)from;
  (void)to;
  (void)flags;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

PosixCalls RealPosixCalls() {
  PosixCalls calls;
  // Each entry calls the system's function of its name; renameat2, the one
  // whose table form differs from the system's, is this file's own.
#define SB_REAL_POSIX_CALL(name, result, parameters, failed) \
  calls.name = [](auto... args) -> result { return name(args...); };
  SB_POSIX_CALLS(SB_REAL_POSIX_CALL)
#undef SB_REAL_POSIX_CALL
  return calls;
}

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
