#include "tests/support/gated_posix_calls.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "disk/file_names.h"

namespace sb {
namespace {

std::string ErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "ENOENT";
    case EEXIST:
      return "EEXIST";
    case EWOULDBLOCK:
      return "EWOULDBLOCK";
    case ENOLCK:
      return "ENOLCK";
    case EINVAL:
      return "EINVAL";
    case EIO:
      return "EIO";
    default:
      return std::string("errno ") + std::to_string(error);
  }
}

std::string OutcomeText(long result, int error) { return result < 0 ? ErrorText(error) : "ok"; }

std::string OpenText(const char* path, int flags) {
  std::string text = std::string("open ") + path;
  if (flags & O_DIRECTORY) text += " (folder)";
  if (flags & O_CREAT) text += (flags & O_EXCL) ? " (create, exclusive)" : " (create)";
  if ((flags & O_ACCMODE) != O_RDONLY) text += " (write)";
  return text;
}

std::string RenameText(const char* call, const char* from, const char* to, unsigned flags) {
  std::string text = std::string(call) + " " + from + " -> " + to;
  if (flags & kRenameNoReplace) text += " (no replace)";
  return text;
}

// The lock's own file: making and removing it changes nothing of the
// exchange.
bool IsTheLocksFile(const char* path) { return std::string(path) == kLockName; }

std::string KindText(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISLNK(st.st_mode)) return "a link";
  return "a special entry";
}

// Makes `call` in the run's turn and notes it as `what` with its outcome,
// keeping the call's errno; fails with EIO once the schedule is cut off.
// `changes` tells whether the call, when it succeeds, changed the folder;
// `pictured` whether it does more than let go of a handle.
template <typename Result, typename Call, typename Describe>
Result Gated(RunGate& gate, const Call& call, const Describe& describe, bool changes,
             Result failed = -1, bool pictured = true) {
  if (!gate.Begin()) {
    errno = EIO;
    return failed;
  }
  const Result result = call();
  const int error = errno;
  gate.Made(describe(result, error), changes && result != failed, pictured);
  errno = error;
  return result;
}

}  // namespace

PosixCalls GatedCalls(PosixCalls real, RunGate& gate) {
  const auto calls = std::make_shared<const PosixCalls>(std::move(real));
  PosixCalls gated = *calls;
  RunGate* g = &gate;
  gated.open = [calls, g](const char* path, int flags, mode_t mode) {
    return Gated<int>(
        *g, [&] { return calls->open(path, flags, mode); },
        [&](int r, int e) { return OpenText(path, flags) + ": " + OutcomeText(r, e); },
        (flags & O_CREAT) != 0 && !IsTheLocksFile(path));
  };
  gated.close = [calls, g](int fd) {
    return Gated<int>(
        *g, [&] { return calls->close(fd); },
        [&](int r, int e) { return "close: " + OutcomeText(r, e); }, false, -1, false);
  };
  gated.unlink = [calls, g](const char* path) {
    return Gated<int>(
        *g, [&] { return calls->unlink(path); },
        [&](int r, int e) { return std::string("unlink ") + path + ": " + OutcomeText(r, e); },
        !IsTheLocksFile(path));
  };
  gated.renameat2 = [calls, g](const char* from, const char* to, unsigned flags) {
    return Gated<int>(
        *g, [&] { return calls->renameat2(from, to, flags); },
        [&](int r, int e) {
          return RenameText("renameat2", from, to, flags) + ": " + OutcomeText(r, e);
        },
        true);
  };
  gated.link = [calls, g](const char* from, const char* to) {
    return Gated<int>(
        *g, [&] { return calls->link(from, to); },
        [&](int r, int e) { return RenameText("link", from, to, 0) + ": " + OutcomeText(r, e); },
        true);
  };
  for (auto* look : {&gated.stat, &gated.lstat}) {
    const bool links = look == &gated.lstat;
    const auto real_look = links ? calls->lstat : calls->stat;
    *look = [real_look, links, g](const char* path, struct stat* st) {
      return Gated<int>(
          *g,
          [&] {
            if (!IsTheLocksFile(path)) g->Looked();  // a look at the exchange's names
            return real_look(path, st);
          },
          [&](int r, int e) {
            return std::string(links ? "lstat " : "stat ") + path + ": " +
                   (r == 0 ? KindText(*st) : ErrorText(e));
          },
          false);
    };
  }
  gated.fcntl = [calls, g](int fd, int command, struct flock* lock) {
    return Gated<int>(
        *g, [&] { return calls->fcntl(fd, command, lock); },
        [&](int r, int e) { return "fcntl: " + OutcomeText(r, e); }, false);
  };
  gated.opendir = [calls, g](const char* path) {
    return Gated<DIR*>(
        *g,
        [&] {
          g->Looked();
          return calls->opendir(path);
        },
        [&](DIR* d, int e) {
          return std::string("opendir ") + path + ": " + (d ? "ok" : ErrorText(e));
        },
        false, nullptr);
  };
  return gated;
}

std::map<std::string, std::string> CurrentFolderFiles() {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == kLockName) continue;  // the lock's own file, which holds nothing of a run
    if (!entry.is_regular_file() || entry.is_symlink()) {
      files[name] = "<not a file>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

}  // namespace sb
