/*
 * Runs a FUSE server as a child process over two directories inside a scratch directory and keeps
 * it mounted while the object lives. The constructor waits until the mount shows or leaves a
 * reason in `unavailable`; the destructor detaches the mount, then reaps the server.
 */
#include "tests/support/quirky_mount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sb {

QuirkyMount::QuirkyMount(const std::string& quirk) {
#ifndef SHADOWBOX_QUIRKY_FS
  (void)quirk;
  unavailable = "the FUSE fixture tests/disk/quirky_fs.cc was not built (libfuse3-dev is missing)";
#else
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    unavailable = std::string("/dev/fuse cannot be opened: ") + strerror(errno);
    return;
  }
  mkdir(backing().c_str(), 0755);
  mkdir(path().c_str(), 0755);
  struct stat outside;
  // Until something is mounted there, the mount point has this same device number, so a different
  // one in the loop below means the mount is up.
  stat(dir_.path().c_str(), &outside);
  server_ = fork();
  if (server_ == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(SHADOWBOX_QUIRKY_FS, "quirky_fs", backing().c_str(), path().c_str(), quirk.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when the exec fails. The parent prints the raw wait status, so 127 appears
    // there as 32512.
    _exit(127);
  }
  if (server_ < 0) {
    unavailable = std::string("fork: ") + strerror(errno);
    return;
  }
  for (int tries = 0; tries < 100; ++tries) {  // 5 s at most
    struct stat inside;
    if (stat(path().c_str(), &inside) == 0 && inside.st_dev != outside.st_dev) return;
    int status;
    if (waitpid(server_, &status, WNOHANG) == server_) {
      // The child is reaped already, and its id may be reused, so the destructor must not signal
      // it.
      server_ = -1;
      unavailable = "quirky_fs ended without mounting (status " + std::to_string(status) + ")";
      return;
    }
    usleep(50000);
  }
  unavailable = "quirky_fs did not mount within 5 s";
#endif
}

QuirkyMount::~QuirkyMount() {
  if (server_ <= 0) return;
  if (umount2(path().c_str(), MNT_DETACH) != 0) {
    if (const pid_t unmount = fork(); unmount == 0) {
      execlp("fusermount3", "fusermount3", "-u", "-z", path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    } else if (unmount > 0) {
      waitpid(unmount, nullptr, 0);
    }
  }
  for (int tries = 0; tries < 40; ++tries) {  // 2 s, then it is ended
    if (waitpid(server_, nullptr, WNOHANG) == server_) return;
    usleep(50000);
  }
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
}

}  // namespace sb
