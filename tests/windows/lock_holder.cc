// Holds the folder's lock as a run of the tool would, through the tool's own
// folder, for the lock's tests across Wine prefixes and the native build.
//
//   lock_holder MILLISECONDS [SECONDS]
//     Takes the lock of the current folder, says "held" on standard output
//     once it holds it (or "refused" and the cause), keeps it for
//     MILLISECONDS, and lets it go as a run does, removing the lock file.
//     With SECONDS, a lock that another run holds is asked for again and
//     again, as fast as the folder answers, for up to SECONDS: a racer that
//     takes the lock at the moment its holder lets it go.
//
// Exit status 0 after the hold, 1 when the lock was refused, 2 when the
// arguments are wrong. Built natively and for Windows.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "disk/disk.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: lock_holder MILLISECONDS [SECONDS]\n", stderr);
    return 2;
  }
  const unsigned ms = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::seconds(argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 0);
  sb::Folder& folder = sb::RealFolder();
  sb::DiskStatus locked = folder.Lock();
  while (locked.cause == sb::DiskCause::kLockedByRun && std::chrono::steady_clock::now() < until) {
    locked = folder.Lock();
  }
  if (!locked.ok()) {
    std::printf("refused %d\n", static_cast<int>(locked.cause));
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  sb::PauseMs(ms);
  folder.Unlock();
  return 0;
}
