// A small FUSE file system for the real-disk tests of the POSIX folder: it
// shows a backing directory at a mount point with one of the quirks of the
// disks users have.
//
//   quirky_fs BACKING MOUNTPOINT --error-at-close=ERRNO
//     every write is taken, and the close of a file that was written fails
//     with ERRNO (a quota or an I/O error on NFS, sshfs, other FUSE file
//     systems);
//   quirky_fs BACKING MOUNTPOINT --ignore-case
//     names are matched without regard to ASCII letter case and entries keep
//     the spelling they were made under; a rename that refuses to replace
//     finds the entry itself under another spelling, there is no exchange
//     and no hard link (a FAT stick, a Windows share);
//   quirky_fs BACKING MOUNTPOINT --as-fat
//     names as with --ignore-case, and renameat2 with any flag fails with
//     EINVAL: neither RENAME_NOREPLACE nor hard links, as fusefat and
//     exfat-fuse (libfuse without rename flags) give;
//   quirky_fs BACKING MOUNTPOINT --numbers-by-path
//     the kernel numbers each name it meets, so that two hard links of one
//     file show two inode numbers (no use_ino), and renameat2 with any flag
//     fails with EINVAL: a file system on the high-level libfuse API that
//     keeps no inode numbers and no rename flags (sshfs, a pass-through in a
//     few lines of Python); and, as such a pass-through does, a file made by
//     create is opened for writing only, whatever the caller asked, so that
//     a read through the creator's descriptor fails with EBADF.
//
// The file system is flat (the tests use its root only) and runs in the
// foreground, single-threaded, until it is unmounted.
#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

std::string backing;
int error_at_close = 0;
bool ignore_case = false;
bool numbers_by_path = false;
bool refuses_rename_flags = false;

bool SameIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The backing path of `path` ("/name"): where the file system ignores case,
// the entry that answers to the name in any spelling.
std::string Backed(const char* path) {
  const std::string exact = backing + path;
  struct stat st;
  if (!ignore_case || path[0] != '/' || lstat(exact.c_str(), &st) == 0) return exact;
  std::string found = exact;
  if (DIR* dir = opendir(backing.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (SameIgnoringCase(entry->d_name, path + 1)) {
        found = backing + "/" + entry->d_name;
        break;
      }
    }
    closedir(dir);
  }
  return found;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int Result(int r) { return r < 0 ? -errno : r; }

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (fi) return Result(fstat(static_cast<int>(fi->fh), st));
  return Result(lstat(Backed(path).c_str(), st));
}

int ReadDir(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = opendir(backing.c_str());
  if (!dir) return -errno;
  while (const dirent* entry = readdir(dir))
    fill(buf, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
  closedir(dir);
  return 0;
}

// The descriptors of the backing files written since they were opened.
std::set<int> written;

int Fd(const fuse_file_info* fi) { return static_cast<int>(fi->fh); }

int Open(const char* path, fuse_file_info* fi) {
  const int fd = open(Backed(path).c_str(), fi->flags);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  const int flags = numbers_by_path ? (fi->flags & ~O_ACCMODE) | O_WRONLY : fi->flags;
  const int fd = open(Backed(path).c_str(), flags | O_CREAT, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int Read(const char*, char* buf, size_t n, off_t at, fuse_file_info* fi) {
  return Result(static_cast<int>(pread(Fd(fi), buf, n, at)));
}

int Write(const char*, const char* buf, size_t n, off_t at, fuse_file_info* fi) {
  written.insert(Fd(fi));
  return Result(static_cast<int>(pwrite(Fd(fi), buf, n, at)));
}

// close(2) gets what the flush returns.
int Flush(const char*, fuse_file_info* fi) {
  return error_at_close != 0 && written.count(Fd(fi)) ? -error_at_close : 0;
}

int Release(const char*, fuse_file_info* fi) {
  written.erase(Fd(fi));
  close(Fd(fi));
  return 0;
}

int Fsync(const char*, int, fuse_file_info* fi) { return Result(fsync(Fd(fi))); }

int Unlink(const char* path) { return Result(unlink(Backed(path).c_str())); }
int MkDir(const char* path, mode_t mode) { return Result(mkdir(Backed(path).c_str(), mode)); }
int MkNod(const char* path, mode_t mode, dev_t device) {
  return Result(mknod(Backed(path).c_str(), mode, device));
}
int RmDir(const char* path) { return Result(rmdir(Backed(path).c_str())); }
int Chmod(const char* path, mode_t mode, fuse_file_info*) {
  return Result(chmod(Backed(path).c_str(), mode));
}

int Utimens(const char* path, const struct timespec times[2], fuse_file_info* fi) {
  if (fi) return Result(futimens(Fd(fi), times));
  return Result(utimensat(AT_FDCWD, Backed(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Symlink(const char* target, const char* path) {
  return Result(symlink(target, Backed(path).c_str()));
}

int ReadLink(const char* path, char* buf, size_t size) {
  const ssize_t n = readlink(Backed(path).c_str(), buf, size - 1);
  if (n < 0) return -errno;
  buf[n] = '\0';
  return 0;
}

int Link(const char* from, const char* to) {
  if (ignore_case) return -EPERM;
  return Result(link(Backed(from).c_str(), Backed(to).c_str()));
}

int Rename(const char* from, const char* to, unsigned flags) {
  const std::string source = Backed(from);
  const std::string target = Backed(to);
  if (refuses_rename_flags && flags != 0) return -EINVAL;
  if (!ignore_case)
    return Result(renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), flags));
  if (flags & RENAME_EXCHANGE) return -EINVAL;
  if ((flags & RENAME_NOREPLACE) && Exists(target)) return -EEXIST;
  // A new spelling of the same entry takes it; another entry is replaced
  // under its own spelling.
  const bool same = source == target || !Exists(target);
  return Result(rename(source.c_str(), same ? (backing + to).c_str() : target.c_str()));
}

void* Init(fuse_conn_info*, fuse_config* config) {
  // The backing inodes, so that two spellings show one entry; or none, so
  // that the kernel numbers each name it is given.
  config->use_ino = numbers_by_path ? 0 : 1;
  config->hard_remove = 1;  // no hidden names for removed open files
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr,
            "usage: quirky_fs BACKING MOUNTPOINT "
            "--error-at-close=ERRNO|--ignore-case|--as-fat|--numbers-by-path\n");
    return 2;
  }
  char resolved[PATH_MAX];
  if (!realpath(argv[1], resolved)) {
    perror(argv[1]);
    return 2;
  }
  backing = resolved;
  const std::string quirk = argv[3];
  if (quirk.rfind("--error-at-close=", 0) == 0) {
    error_at_close = atoi(quirk.c_str() + strlen("--error-at-close="));
  } else if (quirk == "--ignore-case") {
    ignore_case = true;
  } else if (quirk == "--as-fat") {
    ignore_case = true;
    refuses_rename_flags = true;
  } else if (quirk == "--numbers-by-path") {
    numbers_by_path = true;
    refuses_rename_flags = true;
  } else {
    fprintf(stderr, "quirky_fs: unknown quirk %s\n", argv[3]);
    return 2;
  }
  fuse_operations ops = {};
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.create = Create;
  ops.read = Read;
  ops.write = Write;
  ops.flush = Flush;
  ops.release = Release;
  ops.fsync = Fsync;
  ops.unlink = Unlink;
  ops.mkdir = MkDir;
  ops.mknod = MkNod;
  ops.rmdir = RmDir;
  ops.chmod = Chmod;
  ops.utimens = Utimens;
  ops.symlink = Symlink;
  ops.readlink = ReadLink;
  ops.link = Link;
  ops.rename = Rename;
  ops.init = Init;
  char* fuse_argv[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s"), nullptr};
  return fuse_main(4, fuse_argv, &ops, nullptr);
}
