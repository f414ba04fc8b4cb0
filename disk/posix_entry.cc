/*
 * Sorts errno values into the folder's causes and tells by device and inode whether a name still
 * stands for a given file, with system calls made through the table.
 */
#include "disk/posix_entry.h"

#include <cerrno>
#include <climits>

namespace sb {

DiskCause CauseOf(int error) {
  switch (error) {
    case ENOENT:
      return DiskCause::kMissing;
    case EEXIST:
    case ENOTEMPTY:
      return DiskCause::kTaken;
    // An open with O_NOFOLLOW meets a symbolic link with ELOOP, so these errors tell of the
    // entry's kind.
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

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int EntryIs(const PosixCalls& calls, const std::string& name, const FileIdentity& identity) {
  struct stat st;
  // Errno values are positive, so -1 stays distinct from a failed look.
  if (calls.lstat(name.c_str(), &st) != 0) return errno == ENOENT ? -1 : errno;
  return S_ISREG(st.st_mode) && IdentityOf(st) == identity ? 0 : -1;
}

bool MakesNoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP; }

int RenameIntoCheckedName(const PosixCalls& calls, bool locked, int refusal,
                          const std::string& from, const std::string& to) {
  // Unlocked, an EPERM from link comes back unchanged and CauseOf makes it kDenied.
  if (!locked) return refusal;
  struct stat st;
  // With lstat, even a dangling symbolic link counts as taken.
  if (calls.lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return calls.rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string FolderPath(const PosixCalls& calls) {
  char path[PATH_MAX];
  return calls.getcwd(path, sizeof path) ? path : ".";
}

}  // namespace sb
