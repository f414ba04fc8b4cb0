// Another run's hold on the folder's lock, for the POSIX tests: the lock
// file's byte locked through an open file description lock (F_OFD_SETLK).
// The folder's own record locks belong to the process, so a second folder
// in the same test process would not be kept out by them; an open file
// description lock conflicts with them even there, as a lock of another
// process does.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "disk/disk.h"
#include "disk/file_names.h"

namespace sb {

// Locks the byte of the lock file in `folder`, creating the file where none
// stands; the descriptor that holds it (close it to let go), or -1.
inline int HoldLockAsAnotherRun(const std::string& folder) {
  const std::string path = folder + "/" + kLockName;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct flock byte = {};
  byte.l_type = F_WRLCK;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(kLockByteOffset);
  byte.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &byte) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when some run holds the byte of the lock file in `folder`, this
// process included: asked from a child process, since a close of the file
// in this process would let this process's own record lock go.
inline bool LockFileHeld(const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string path = folder + "/" + kLockName;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock byte = {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = static_cast<off_t>(kLockByteOffset);
    byte.l_len = 1;
    _exit(fd >= 0 && fcntl(fd, F_GETLK, &byte) == 0 && byte.l_type != F_UNLCK ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace sb
