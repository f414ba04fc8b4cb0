// All file access of the tool goes through one small interface, so that tests
// can swap it (an in-memory folder, or a disk that makes the N-th operation
// fail). The platform's real implementation lives in disk-posix.cc or
// disk-win32.cc; memory_disk.h holds a folder in memory.
#pragma once

#include <cstddef>
#include <string>

namespace sb {

// An open file of a disk, or kNoFile.
using FileId = int;
constexpr FileId kNoFile = -1;

// What stands under a name, seen through a link.
enum class EntryKind { kAbsent, kRegularFile, kDirectory, kSpecial };

class Disk {
 public:
  virtual ~Disk() = default;

  // Opens the regular file `name` for reading, without ever blocking.
  // kNoFile when it is missing or is no regular file (a directory, a FIFO, a
  // device), seen through a link.
  virtual FileId OpenForReading(const char* name) = 0;
  // Creates `name` as a new, empty regular file of the tool's own and opens
  // it for writing: an entry already standing under that name is removed
  // first (a link itself, never its target), then the file is created
  // exclusively, never through a link. kNoFile when it cannot be (a
  // directory stands there, another process raced in, or a link stands there
  // that the system cannot remove without reaching its target).
  virtual FileId CreateNew(const char* name) = 0;
  // Reads up to `n` bytes. Returns the count, 0 at the end, -1 on an error.
  virtual long Read(FileId f, void* buf, size_t n) = 0;
  // Writes all `n` bytes; false when they could not all be written.
  virtual bool Write(FileId f, const void* buf, size_t n) = 0;
  // Closes `f`; false when the data written could not be kept.
  virtual bool Close(FileId f) = 0;
  // Renames `from` to `to`; fails when `to` is already taken. A link at
  // `from` is moved itself, never its target; where the system opens such a
  // link as its target without showing it as one, the rename fails.
  virtual bool Rename(const char* from, const char* to) = 0;
  // Renames `from` to `to`, replacing `to` in one step. A link at `to` is
  // replaced itself; its target is never written.
  virtual bool Replace(const char* from, const char* to) = 0;
  // Hands every byte written to the open file `f` so far to the system and
  // keeps it open; false when they could not all be written.
  virtual bool Flush(FileId f) = 0;
  // Replaces `to` with the entry `from` in one step, as Replace does, but
  // only while `from` still names the open file `f` itself: a regular file,
  // never a link or another file put there since `f` was created. False,
  // with nothing changed, when it names anything else.
  virtual bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) = 0;
  // Takes the folder's hand-over lock, which keeps a second run of the tool
  // out of the folder until UnlockFolder or the end of the process. False
  // when another run holds it. Leaves no entry in the folder.
  virtual bool LockFolder() = 0;
  virtual void UnlockFolder() = 0;
  // What stands under `name`, without blocking on it.
  virtual EntryKind Kind(const char* name) = 0;
  // True when the regular file `name` is marked read-only: no one may write it.
  virtual bool ReadOnly(const char* name) = 0;
  // How many entries answer to `name` without regard to letter case: more
  // than one only where the file system tells letter cases apart.
  virtual int CountMatching(const char* name) = 0;

  // The name under which an entry matching `name` is stored. Names are
  // matched without regard to letter case, as on the host's platform; when
  // no entry matches, `name` itself.
  virtual std::string StoredName(const char* name) = 0;
  // True when the file system itself ignores letter case, so that the host
  // finds its exchange file under any spelling.
  virtual bool IgnoresCase() const = 0;
  // The folder that the names are relative to, for messages.
  virtual std::string Folder() = 0;
  // When the last operation that names a file failed because another
  // program held that file, its name; empty when that operation succeeded or
  // failed for another reason, or when there was none. Only a system with
  // mandatory sharing modes (Windows) has such holds.
  virtual std::string HeldName() { return {}; }
};

// The platform's file system, in the current directory.
Disk& RealDisk();
// Pauses the process for `ms` milliseconds.
void PauseMs(unsigned ms);

}  // namespace sb
