// File access on POSIX systems. The host's platform compares file names
// without regard to letter case; here every fixed name is matched against the
// directory the same way, so that "vxk_temp.txt" and "VXK_TEMP.TXT" name one
// file, and a rename never replaces an existing entry of either spelling.
#include "disk/disk-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "disk/buffered_disk.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace sb {
namespace {

// The kernel's rename that refuses an existing `to`; ENOSYS where the system
// has none.
int KernelRenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

// A rename that fails when `to` exists; rename(2) would silently replace it.
// Where the kernel or the file system cannot refuse by itself, link `to` and
// unlink `from`.
bool RenameNoReplace(const PosixCalls& calls, const char* from, const char* to) {
  if (calls.rename_noreplace(from, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (calls.link(from, to) != 0) return false;
  if (calls.unlink(from) != 0) {
    calls.unlink(to);
    return false;
  }
  return true;
}

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kRegularFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kSpecial;
}

// The entry under which a name is stored: of the entries that match it without
// regard to letter case, the exact spelling, or else the first in strcmp
// order; the name itself when none matches.
class StoredSpelling {
 public:
  explicit StoredSpelling(const char* name) : name_(name) {}

  void See(const char* entry) {
    if (exact_ || strcasecmp(entry, name_) != 0) return;
    exact_ = strcmp(entry, name_) == 0;  // the exact spelling wins over every other
    if (exact_ || found_.empty() || strcmp(entry, found_.c_str()) < 0) found_ = entry;
  }
  std::string Name() const { return found_.empty() ? std::string(name_) : found_; }
  bool Found() const { return !found_.empty(); }

 private:
  const char* name_;
  std::string found_;
  bool exact_ = false;
};

// True when an entry of exactly this spelling exists: then it is the stored
// name, and the directory need not be read.
bool ExistsExactly(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

// Looks up all `count` names in one pass over the current directory: reading
// the directory is among the dearest steps of a typical run.
void LookUp(StoredSpelling* names, size_t count) {
  DIR* dir = opendir(".");
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    for (size_t i = 0; i < count; ++i) names[i].See(entry->d_name);
  }
  closedir(dir);
}

// The stored names of `from` and `to`, from one pass over the directory.
std::pair<std::string, std::string> StoredNames(const char* from, const char* to) {
  if (ExistsExactly(from) && ExistsExactly(to)) return {from, to};
  StoredSpelling names[] = {StoredSpelling(from), StoredSpelling(to)};
  LookUp(names, 2);
  return {names[0].Name(), names[1].Name()};
}

// Opens for reading without blocking on a FIFO or a device, and keeps the
// descriptor only for a regular file, on which O_NONBLOCK changes nothing.
int OpenRegularForReading(const PosixCalls& calls, const char* name) {
  const int fd = calls.open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || KindOf(st) != EntryKind::kRegularFile) {
    calls.close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// True when the entry `name` (not followed if it is a link) is the open file
// `fd`: the same device and inode, and a regular file.
bool NamesOpenFile(const char* name, int fd) {
  struct stat open_file;
  struct stat entry;
  if (fstat(fd, &open_file) != 0 || lstat(name, &entry) != 0) return false;
  return S_ISREG(entry.st_mode) && entry.st_dev == open_file.st_dev &&
         entry.st_ino == open_file.st_ino;
}

class PosixDisk : public BufferedDisk {
 public:
  explicit PosixDisk(PosixCalls calls) : calls_(std::move(calls)) {}

  FileId OpenForReading(const char* name) override {
    return OpenRegularForReading(calls_, StoredName(name).c_str());
  }

  FileId CreateNew(const char* name) override {
    const std::string stored = StoredName(name);
    calls_.unlink(
        stored.c_str());  // nothing there is the usual case; a directory stays and fails below
    return calls_.open(stored.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }

  long Read(FileId f, void* buf, size_t n) override {
    for (;;) {
      const ssize_t got = calls_.read(f, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  }

  bool WriteThrough(FileId f, const void* buf, size_t n) override {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
      const ssize_t put = calls_.write(f, p, n > SSIZE_MAX ? SSIZE_MAX : n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      p += put;
      n -= static_cast<size_t>(put);
    }
    return true;
  }

  bool CloseThrough(FileId f) override { return calls_.close(f) == 0; }

  bool Rename(const char* from, const char* to) override {
    const std::string stored_from = StoredName(from);
    if (strcasecmp(stored_from.c_str(), to) == 0) {
      // Only the letter case changes: the same entry under a new spelling.
      return stored_from == to || RenameNoReplace(calls_, stored_from.c_str(), to);
    }
    StoredSpelling target(to);
    LookUp(&target, 1);
    if (target.Found()) {  // `to` is taken, in this spelling or another
      errno = EEXIST;
      return false;
    }
    return RenameNoReplace(calls_, stored_from.c_str(), to);
  }

  bool Replace(const char* from, const char* to) override {
    const auto [stored_from, stored_to] = StoredNames(from, to);
    return rename(stored_from.c_str(), stored_to.c_str()) == 0;
  }

  bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) override {
    const auto [stored_from, stored_to] = StoredNames(from, to);
    if (!NamesOpenFile(stored_from.c_str(), f)) {
      errno = ESTALE;
      return false;
    }
    return rename(stored_from.c_str(), stored_to.c_str()) == 0;
  }

  // An advisory lock on the folder itself: every run opens the folder, so
  // the lock needs no file of its own, and the system drops it when the
  // process ends however it ends.
  bool LockFolder() override {
    UnlockFolder();
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // a folder that cannot be opened fails the run's own opens
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      close(fd);
      // A file system without advisory locks cannot tell two runs apart;
      // the run goes on as it did before there was a lock.
      return !held;
    }
    folder_lock_ = fd;
    return true;
  }

  void UnlockFolder() override {
    if (folder_lock_ >= 0) close(folder_lock_);
    folder_lock_ = -1;
  }

  EntryKind Kind(const char* name) override {
    struct stat st;
    if (stat(StoredName(name).c_str(), &st) != 0) return EntryKind::kAbsent;
    return KindOf(st);
  }

  // By the permission bits, which hold for every user alike (access(2)
  // would let a privileged user write anything).
  bool ReadOnly(const char* name) override {
    struct stat st;
    if (stat(StoredName(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  }

  int CountMatching(const char* name) override {
    int count = 0;
    DIR* dir = opendir(".");
    if (!dir) return ExistsExactly(name) ? 1 : 0;
    while (const dirent* entry = readdir(dir)) count += strcasecmp(entry->d_name, name) == 0;
    closedir(dir);
    return count;
  }

  std::string StoredName(const char* name) override {
    if (ExistsExactly(name)) return name;
    StoredSpelling spelling(name);
    LookUp(&spelling, 1);
    return spelling.Name();
  }

  bool IgnoresCase() const override { return false; }

  std::string Folder() override {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? path : ".";
  }

 private:
  const PosixCalls calls_;
  int folder_lock_ = -1;
};

}  // namespace

PosixCalls RealPosixCalls() {
  return PosixCalls{
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      ::close,
      ::read,
      ::write,
      ::unlink,
      KernelRenameNoReplace,
      ::link};
}

std::unique_ptr<Disk> NewPosixDisk(PosixCalls calls) {
  return std::make_unique<PosixDisk>(std::move(calls));
}

void PauseMs(unsigned ms) {
  struct timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

Disk& RealDisk() {
  static PosixDisk disk(RealPosixCalls());
  return disk;
}

}  // namespace sb
