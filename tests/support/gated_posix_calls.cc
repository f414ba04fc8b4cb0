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

// A name in the folder, as the exchange's are; not a path elsewhere (the
// open file's /proc path, which the delivery looks at).
bool InTheFolder(const char* path) { return std::string(path).find('/') == std::string::npos; }

std::string KindText(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISLNK(st.st_mode)) return "a link";
  return "a special entry";
}

// One type for each call of the table, to pick what the gate notes of it.
namespace call {
#define SB_CALL_TYPE(name, result, parameters, failed, reach) \
  struct name {};
SB_POSIX_CALLS(SB_CALL_TYPE)
#undef SB_CALL_TYPE
}  // namespace call

// What the gate notes of one call made in a run's turn.
struct Note {
  std::string text;  // the call and its outcome, as a schedule's trace shows them
  bool changes;      // whether the call, when it succeeds, changed the folder
  // False for a call that only lets go of something (a close), and for the
  // lock's looks at its own file and its removal: the folder of the
  // exchange as the run last saw or left it is the one before them.
  bool pictured = true;
};

// One NoteOf for each call the table marks as reaching an entry or a lock:
// a call marked so without one fails to compile.
Note NoteOf(call::open, int r, int e, const char* path, int flags, mode_t) {
  return {OpenText(path, flags) + ": " + OutcomeText(r, e),
          (flags & O_CREAT) != 0 && !IsTheLocksFile(path)};
}
Note NoteOf(call::close, int r, int e, int) {
  return {"close: " + OutcomeText(r, e), false, false};
}
Note NoteOf(call::unlink, int r, int e, const char* path) {
  return {std::string("unlink ") + path + ": " + OutcomeText(r, e), !IsTheLocksFile(path),
          !IsTheLocksFile(path)};
}
Note NoteOf(call::renameat2, int r, int e, const char* from, const char* to, unsigned flags) {
  return {RenameText("renameat2", from, to, flags) + ": " + OutcomeText(r, e), true};
}
Note NoteOf(call::link, int r, int e, const char* from, const char* to) {
  return {RenameText("link", from, to, 0) + ": " + OutcomeText(r, e), true};
}
Note NoteOf(call::linkat, int r, int e, int, const char* from, int, const char* to, int) {
  const std::string what = *from ? "the open file by its path" : "the open file itself";
  return {"linkat " + what + " -> " + to + ": " + OutcomeText(r, e), true};
}
Note NoteOf(call::rename, int r, int e, const char* from, const char* to) {
  return {RenameText("rename", from, to, 0) + ": " + OutcomeText(r, e), true};
}
Note NoteOf(call::stat, int r, int e, const char* path, struct stat* st) {
  return {std::string("stat ") + path + ": " + (r == 0 ? KindText(*st) : ErrorText(e)), false};
}
Note NoteOf(call::lstat, int r, int e, const char* path, struct stat* st) {
  return {std::string("lstat ") + path + ": " + (r == 0 ? KindText(*st) : ErrorText(e)), false,
          !IsTheLocksFile(path)};
}
Note NoteOf(call::fcntl, int r, int e, int, int, struct flock*) {
  return {"fcntl: " + OutcomeText(r, e), false};
}
Note NoteOf(call::opendir, DIR* d, int e, const char* path) {
  return {std::string("opendir ") + path + ": " + (d ? "ok" : ErrorText(e)), false};
}

// Whether the call looks at the exchange's names, for the run's look: a
// stat of one of them, or the folder's listing.
template <typename Call, typename... A>
bool Looks(Call, A...) {
  return false;
}
bool Looks(call::stat, const char* path, struct stat*) {
  return !IsTheLocksFile(path) && InTheFolder(path);
}
bool Looks(call::lstat, const char* path, struct stat*) {
  return !IsTheLocksFile(path) && InTheFolder(path);
}
bool Looks(call::opendir, const char*) { return true; }

// `real` made in the run's turn and noted with its outcome, keeping the
// call's errno; it fails with EIO once the schedule is cut off.
template <typename Call, typename R, typename... A>
std::function<R(A...)> InTurn(std::function<R(A...)> real, RunGate* gate,
                              typename std::function<R(A...)>::result_type failed) {
  return [real = std::move(real), gate, failed](A... args) -> R {
    if (!gate->Begin()) {
      errno = EIO;
      return failed;
    }
    if (Looks(Call{}, args...)) gate->Looked();
    const R result = real(args...);
    const int error = errno;
    const Note note = NoteOf(Call{}, result, error, args...);
    gate->Made(note.text, note.changes && result != failed, note.pictured);
    errno = error;
    return result;
  };
}

// `real` in the run's turn where it reaches an entry or a lock; as it is
// where it reaches only what the run holds itself.
template <Reach reach, typename Call, typename R, typename... A>
std::function<R(A...)> Gated(std::function<R(A...)> real, RunGate* gate,
                             typename std::function<R(A...)>::result_type failed) {
  if constexpr (reach == Reach::kOwn) {
    return real;
  } else {
    return InTurn<Call>(std::move(real), gate, failed);
  }
}

}  // namespace

PosixCalls GatedCalls(PosixCalls real, RunGate& gate) {
#define SB_GATED(name, result, parameters, failed, reach) \
  real.name = Gated<Reach::reach, call::name>(std::move(real.name), &gate, failed);
  SB_POSIX_CALLS(SB_GATED)
#undef SB_GATED
  return real;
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
