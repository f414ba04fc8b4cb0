// Interim POSIX folder on the new seam (replaced by the table-driven one).
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "disk/disk.h"

namespace sb {
namespace {

// Implements the folder and open-file interfaces with POSIX calls that work in the process's
// current directory. RealFolder hands out one shared PosixFolder, whose OpenForReading and
// CreateNew wrap a descriptor in a PosixOpenFile that then does the reading and writing. Each open
// file remembers its device and inode, and Deliver compares these with what the work name leads to
// before it replaces the target. System errors become a DiskCause through errno, so the conversion
// has to come before another call can overwrite it.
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
      return DiskCause::kNotAFile;
    case EACCES:
    case EPERM:
    case EROFS:
      return DiskCause::kDenied;
    default:
      return DiskCause::kFailed;
  }
}

DiskStatus Failed(DiskOp op, const std::string& name) {
  return DiskStatus::Failure(op, CauseOf(errno), name);
}

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kRegularFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kSpecial;
}

class PosixOpenFile : public OpenFile {
 public:
  explicit PosixOpenFile(int fd) : fd_(fd) {
    struct stat st;
    if (fstat(fd, &st) == 0)
      identity_ = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  ~PosixOpenFile() override {
    if (fd_ >= 0) close(fd_);
  }
  // Returns the bytes read, possibly fewer than `n`, 0 at the end of the file and -1 on an error.
  // A read interrupted by a signal before it got any data is repeated.
  long Read(void* buf, size_t n) override {
    for (;;) {
      const ssize_t got = read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  }
  bool Write(const void* buf, size_t n) override {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
      // One write may take only part of the data, so the loop goes on from where it stopped. The
      // cap keeps the count within what ssize_t can report, and a result of 0 counts as failure,
      // or the loop could spin forever.
      const ssize_t put = write(fd_, p, n > SSIZE_MAX ? SSIZE_MAX : n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      p += put;
      n -= static_cast<size_t>(put);
    }
    return true;
  }
  DiskCause Flush() override { return fsync(fd_) == 0 ? DiskCause::kNone : CauseOf(errno); }
  DiskCause Close() override {
    const int fd = fd_;
    // Cleared before the close, so that the destructor does not close the same number again, which
    // by then may belong to another file.
    fd_ = -1;
    return close(fd) == 0 ? DiskCause::kNone : CauseOf(errno);
  }
  FileIdentity Identity() override { return identity_; }

 private:
  int fd_;
  FileIdentity identity_;
};

int RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // These two errors mean that the kernel or the file system lacks the flag; only then is the
  // fallback below tried.
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // link fails with EEXIST when `to` exists, so nothing is overwritten here either. Both names
  // exist for a moment; if the old one cannot be removed, the new one is taken back.
  if (link(from, to) != 0) return -1;
  if (unlink(from) != 0) {
    unlink(to);
    return -1;
  }
  return 0;
}

bool SameEntry(const char* a, const char* b) {
  struct stat sa;
  struct stat sb_;
  // Uses lstat, so a symbolic link is compared as itself and not as the file it points to.
  return lstat(a, &sa) == 0 && lstat(b, &sb_) == 0 && sa.st_dev == sb_.st_dev &&
         sa.st_ino == sb_.st_ino;
}

// Swaps the case of ASCII letters only: "Work1.txt" becomes "wORK1.TXT". A name without such
// letters comes back unchanged.
std::string FlippedCase(const std::string& name) {
  std::string flipped = name;
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return flipped;
}

class PosixFolder : public Folder {
 public:
  DiskStatus Lock() override {
    // An flock lock belongs to the open descriptor, so a second Lock would otherwise collide with
    // the one this object already holds.
    Unlock();
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DiskStatus::Failure(DiskOp::kLock, DiskCause::kNoLock, Path());
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Only a lock held elsewhere is a failure. After any other flock error the result is Ok with
      // lock_ still -1, so the caller goes on without a lock.
      const bool held = errno == EWOULDBLOCK;
      close(fd);
      return held ? DiskStatus::Failure(DiskOp::kLock, DiskCause::kLockedByRun, Path())
                  : DiskStatus::Ok();
    }
    lock_ = fd;
    return DiskStatus::Ok();
  }
  void Unlock() override {
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
  }
  FolderLook LookUp(const std::vector<std::string>& names) override {
    FolderLook look;
    DIR* dir = opendir(".");
    if (!dir) {
      look.status = Failed(DiskOp::kLookUp, ".");
      return look;
    }
    while (const dirent* entry = readdir(dir)) {
      for (const std::string& name : names) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        FolderEntry found{entry->d_name, EntryKind::kAbsent, false};
        struct stat st;
        // stat follows links, so a link to a regular file is listed as a regular file.
        if (stat(entry->d_name, &st) == 0) {
          found.kind = KindOf(st);
          found.read_only =
              S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        } else {
          found.kind = EntryKind::kSpecial;  // a dangling link
        }
        look.entries.push_back(found);
        // One entry matches at most once, even when `names` holds two spellings of it.
        break;
      }
    }
    closedir(dir);
    std::sort(look.entries.begin(), look.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : look.entries) {
      const std::string flipped = FlippedCase(entry.name);
      // If the flipped spelling reaches the same inode, the folder ignores case. Names that
      // flipping leaves unchanged prove nothing and are passed over.
      if (flipped != entry.name && SameEntry(entry.name.c_str(), flipped.c_str())) {
        look.tells_case_apart = false;
      }
    }
    return look;
  }
  Opened OpenForReading(const std::string& name) override {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then
    // checked on the descriptor, so the check concerns the very file that was opened.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Opened{File(), Failed(DiskOp::kOpen, name)};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return Opened{File(), DiskStatus::Failure(DiskOp::kOpen, DiskCause::kNotAFile, name)};
    }
    return Opened{File(std::make_unique<PosixOpenFile>(fd), name), {}};
  }
  Opened CreateNew(const std::string& name) override {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return Opened{File(), Failed(DiskOp::kCreate, name)};
    return Opened{File(std::make_unique<PosixOpenFile>(fd), name), {}};
  }
  DiskStatus Rename(const std::string& from, const std::string& to) override {
    if (RenameNoReplace(from.c_str(), to.c_str()) == 0) return DiskStatus::Ok();
    // Changing only the case, "Work.txt" to "work.txt", fails with EEXIST where the folder ignores
    // case, because the target is the source itself. A plain rename is then harmless, as no other
    // file can be replaced.
    if (errno == EEXIST && strcasecmp(from.c_str(), to.c_str()) == 0 &&
        SameEntry(from.c_str(), to.c_str())) {
      if (rename(from.c_str(), to.c_str()) == 0) return DiskStatus::Ok();
    }
    return Failed(DiskOp::kRename, errno == EEXIST ? to : from);
  }
  DiskStatus Remove(const std::string& name) override {
    if (unlink(name.c_str()) == 0) return DiskStatus::Ok();
    // Systems differ in the error unlink gives for a directory, and EPERM has other causes too, so
    // lstat decides.
    if (errno == EISDIR || errno == EPERM) {
      struct stat st;
      if (lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kNotAFile, name);
      }
    }
    return Failed(DiskOp::kRemove, name);
  }
  DiskStatus Deliver(File& work, const std::string& work_name, const std::string& target) override {
    const FileIdentity identity = work.Identity();
    // Closed before the rename, so that an error reported only at close leaves the old target in
    // place.
    if (DiskStatus closed = work.Close(); !closed.ok()) return closed;
    struct stat st;
    if (lstat(work_name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} !=
            identity) {
      return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, work_name);
    }
    // Unlike Rename, this replaces an existing target, in one step: a reader finds either the old
    // file or the new one.
    if (rename(work_name.c_str(), target.c_str()) != 0) return Failed(DiskOp::kDeliver, target);
    return DiskStatus::Ok();
  }
  std::string Path() override {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? path : ".";
  }

 private:
  int lock_ = -1;
};

}  // namespace

void PauseMs(unsigned ms) {
  // 1500 ms becomes 1 s and 500000000 ns. When a signal interrupts the sleep, nanosleep stores the
  // remaining time in `pause`, so the loop sleeps only the rest.
  struct timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

Folder& RealFolder() {
  static PosixFolder folder;
  return folder;
}

}  // namespace sb
