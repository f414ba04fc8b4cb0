// The seam between the tool and the file system: a Folder for what names
// entries (the lock, the one look at the entries, opening, creating,
// renaming, the checked removal, the delivery) and a move-only File for what
// an open file does (read, rewind, write, flush, close, its identity and
// state, and moving itself to a free name). Every operation that can fail
// returns one DiskStatus: what failed, why, and on which name.
//
// The platform's folder lives in posix_folder.cc or win32_folder.cc, with
// its table of system calls (which tests can swap), its lock, its look and
// its open file in the files of the same prefix beside it; memory_folder.h
// holds a folder in memory; waiting_folder.h waits out another program's
// hold.
//
// Names given to a Folder are exact: the spelling an entry is stored under,
// as LookUp found it, or a fixed name of the tool. Matching names without
// regard to letter case is the look's job alone, so that a run reads the
// folder once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/stream.h"

namespace sb {

// What an operation was doing when it failed.
enum class DiskOp {
  kNone,
  kLock,
  kLookUp,
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kFlush,
  kClose,
  kRename,
  kRemove,
  kDeliver,
  kState,  // asking the system for an open file's identity, size and time
};

// Why it failed.
enum class DiskCause {
  kNone,
  kMissing,      // nothing stands under the name
  kTaken,        // the name the operation would make is taken
  kNotAFile,     // a directory, a FIFO, a device, or a link the disk cannot act on by itself
  kDenied,       // the system refuses the access, and no other program causes that: a wait changes
                 // nothing
  kHeld,         // another program holds the file for now; the same operation may succeed later
  kChanged,      // the entry under the name is no longer the file this run made
  kLockedByRun,  // another run of the tool holds the folder's lock
  kNoLock,       // the folder's lock cannot be taken at all
  kUnsupported,  // the file system offers no lock: the caller goes on without one
  kFailed,     // any other failure of the system or the device (an I/O error, a full disk, a quota)
  kUnchecked,  // the delivery moved the file, but what stands under the target could not be
               // checked afterwards
};

// The outcome of one operation: success, or what failed, why, and on which
// name. A result dropped on purpose says so where it is dropped.
struct [[nodiscard]] DiskStatus {
  DiskOp op = DiskOp::kNone;
  DiskCause cause = DiskCause::kNone;
  std::string name;

  static DiskStatus Ok() { return {}; }
  static DiskStatus Failure(DiskOp op, DiskCause cause, std::string name) {
    return DiskStatus{op, cause, std::move(name)};
  }
  bool ok() const { return cause == DiskCause::kNone; }
  // Another program holds the file: a failure worth waiting out.
  bool held() const { return cause == DiskCause::kHeld; }
};

// What tells one file from another under any name: its volume, and its
// number there (device and inode, or volume serial and file index).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t number = 0;
  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && number == other.number;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What tells whether a file changed while it was open: its identity, its
// size, and the time of its last change (nanoseconds since the system's
// epoch, or a disk's own change counter where it keeps no clock).
struct FileState {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileState& other) const {
    return identity == other.identity && size == other.size && modified_ns == other.modified_ns;
  }
  bool operator!=(const FileState& other) const { return !(*this == other); }
};

// An open file's state, or why the system could not tell it.
struct Observed {
  FileState state;
  DiskStatus status;
};

// An open file as a disk implements it; only File calls it.
class OpenFile {
 public:
  // Lets a handle still open go; nothing is reported.
  virtual ~OpenFile() = default;
  // Reads up to `n` bytes: the count, 0 at the end, -1 on an error.
  virtual long Read(void* buf, size_t n) = 0;
  // Writes all `n` bytes; false when they could not all be written.
  virtual bool Write(const void* buf, size_t n) = 0;
  // Asks the system to keep every byte written so far on the device.
  virtual DiskCause Flush() = 0;
  // Closes the handle, once; a failure means that bytes written may be lost.
  virtual DiskCause Close() = 0;
  // The identity of the open file, kept after Close.
  virtual FileIdentity Identity() = 0;
  // The open file's state as the system sees it now.
  virtual DiskCause State(FileState& state) = 0;
  // Goes back to the first byte, so that the same open file is read again.
  virtual DiskCause Rewind() = 0;
  // Moves this file from its name `own_name` to the free name `target`, as
  // Folder::Deliver describes; closes the handle unless the result is kHeld.
  virtual DiskStatus MoveTo(const std::string& own_name, const std::string& target) = 0;
};

// The folder's lock: an exclusive lock on one byte of the lock file
// kLockName (disk/file_names.h), a POSIX record lock (fcntl: of the open
// file itself, F_OFD_SETLK, where the system has it; F_SETLK elsewhere) or
// a Windows byte-range lock (LockFileEx). Such a lock is kept by the file system itself (by the
// kernel, an NFS or SMB server), not by a session or a Wine server, and Wine
// maps a Windows byte-range lock onto a POSIX record lock of the same byte;
// so a native run, a run in any Wine prefix, in another session or on
// another machine sharing the folder all meet on that byte. No look of the
// exchange matches the file's name. The byte is the same everywhere, at an
// offset every implementation takes: below 2^31, so that a 32-bit file
// offset holds it, and far below the largest Unix offset, beyond which Wine
// leaves a lock on Windows' side alone.
//
// The file stands only while a run holds the lock; a run killed at any point
// may leave it, unlocked, since the system drops a dead process's locks.
// Each step is safe against a second run:
//   1. Open the name, creating the file where none stands (never through a
//      link, and never a file with a second name: a hard link to the
//      exchange file, say, would be locked, held and removed as the lock).
//      Any number of runs may hold the same file open; opening takes nothing
//      from a run that holds the lock.
//   2. Lock the byte, failing at once when it is taken: only one run holds
//      the byte of one file; the others are told another run holds it.
//   3. Check that the name still names the very file locked (POSIX: the open
//      file's device and inode are those of the entry under the name;
//      Windows: the file is not pending deletion and the name opened again
//      gives the same file ID). A holder takes the name from its file before
//      it lets the lock go (step 4), so a run that opened the file just
//      before may lock a file no longer named: it closes it and starts again
//      at step 1, a few times, with the file under the name now. After the
//      check the lock holds the one file under the name, which no other run
//      can then remove, move or replace: that needs the lock.
//   4. To let go, take the name from the file while still holding the byte,
//      then unlock and close. POSIX removes the name (unlink takes it at
//      once). No Windows removal takes a name before a close: with POSIX
//      semantics (NTFS) the name goes when the deleting handle closes, and
//      elsewhere (Wine, which refuses POSIX semantics, a share, FAT) with
//      the file's last handle, both after the unlock; so the file first
//      moves through its own handle to a name of the run's own,
//      "VXK_TEMP.LCK~" and the process id, which no run opens as the lock,
//      and is marked for removal there. A run that opened the file before
//      the name went fails at step 2 or step 3; one that opens the name
//      after it makes a new file. A left-over file of a killed run is locked
//      and later removed like a new one (one killed between the move and the
//      removal on Windows leaves its own name, which stops no run).
// Where POSIX has only the process's record locks (F_SETLK), they go with
// any close of the file, so the folder never opens the lock file a second
// time (the check of step 3 uses lstat).
constexpr uint64_t kLockByteOffset = 0;

// A file a Folder opened or created, under the name it was opened by (the
// name it was moved to, after MoveTo). It owns its handle: moving it moves
// the handle, and it closes a handle still open when it goes (what it held
// then counts as lost).
class File final : public ByteSource, public ByteSink {
 public:
  File() = default;
  File(std::unique_ptr<OpenFile> open, std::string name)
      : open_(std::move(open)), name_(std::move(name)) {}
  File(File&&) noexcept = default;
  File& operator=(File&&) noexcept = default;

  bool is_open() const { return open_ != nullptr && !closed_; }
  const std::string& name() const { return name_; }

  long Read(void* buf, size_t n) override { return is_open() ? open_->Read(buf, n) : -1; }
  bool Write(const void* buf, size_t n) override { return is_open() && open_->Write(buf, n); }
  DiskStatus Flush() {
    return Did(DiskOp::kFlush, is_open() ? open_->Flush() : DiskCause::kFailed);
  }
  // Closes the file; a second close fails.
  DiskStatus Close() {
    if (!is_open()) return Did(DiskOp::kClose, DiskCause::kFailed);
    closed_ = true;
    return Did(DiskOp::kClose, open_->Close());
  }
  // The same before and after Close; zero for a file never opened.
  FileIdentity Identity() const { return open_ ? open_->Identity() : FileIdentity{}; }

  // The open file's identity, size and time of change, as they are now.
  Observed State() const {
    Observed observed;
    const DiskCause cause = is_open() ? open_->State(observed.state) : DiskCause::kFailed;
    observed.status = Did(DiskOp::kState, cause);
    return observed;
  }
  // Back to the first byte, to read the same open file again.
  DiskStatus Rewind() {
    return Did(DiskOp::kRead, is_open() ? open_->Rewind() : DiskCause::kFailed);
  }
  // Moves the file from its name to the free name `target`, as
  // Folder::Deliver describes; the file is closed afterwards unless the
  // result is kHeld, and named `target` when it moved.
  DiskStatus MoveTo(const std::string& target) {
    if (!is_open()) return Did(DiskOp::kDeliver, DiskCause::kFailed);
    DiskStatus moved = open_->MoveTo(name_, target);
    if (!moved.held()) closed_ = true;
    if (moved.ok() || moved.cause == DiskCause::kUnchecked) name_ = target;
    return moved;
  }

 private:
  DiskStatus Did(DiskOp op, DiskCause cause) const {
    return cause == DiskCause::kNone ? DiskStatus::Ok() : DiskStatus::Failure(op, cause, name_);
  }

  std::unique_ptr<OpenFile> open_;
  std::string name_;
  bool closed_ = false;
};

// A file opened or created, or why not (the file is then not open).
struct Opened {
  File file;
  DiskStatus status;
};

// What stands under a name, seen through a link.
enum class EntryKind { kAbsent, kRegularFile, kDirectory, kSpecial };

// One entry of the folder, as a look found it.
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kAbsent;
  bool read_only = false;  // a regular file that no one may write
  // The file the name reaches, seen through a link; zero when nothing
  // stands there or a link dangles.
  FileIdentity identity;
};

// What one look at the folder found for the names a run asked about.
struct FolderLook {
  // Every entry whose name matches one of the names asked for without
  // regard to letter case, in strcmp order of the names.
  std::vector<FolderEntry> entries;
  // True where two names that differ only in letter case are two entries
  // (most POSIX file systems); false where they name one entry (Windows, a
  // FAT stick, a Windows share mounted on Linux).
  bool tells_case_apart = true;
  // True where the folder keeps two spellings apart as entries, yet finds a
  // name that no entry has in exactly its spelling under any other spelling
  // (Windows programs on a Linux folder under Wine): there no spelling of a
  // name can be made while another spelling stands.
  bool finds_any_spelling = false;
  // Not ok when the folder could not be read; the entries are then empty.
  DiskStatus status;
  // False for a quick look (Folder::Probe), which saw only the spellings it
  // was given, and nothing of the folder's other entries.
  bool complete = true;

  // The entries that answer to `name` without regard to letter case, the
  // exact spelling first, then in strcmp order.
  std::vector<FolderEntry> Matching(const std::string& name) const;
};

class Folder {
 public:
  virtual ~Folder() = default;

  // Takes the folder's lock for runs of the tool, which keeps a second run
  // out until Unlock or the end of the process, however it ends. The lock is
  // a byte of the lock file kLockName in the folder, which stands while
  // a run holds it: a lock that every run reaching the folder sees, from
  // another session, another machine on a share or another Wine prefix.
  // kLockedByRun when another run holds it; kUnsupported where the file
  // system has no locks, or the folder lets this run make no file at all
  // (it can then change nothing another run relies on), and the run goes on
  // without one; kNoLock when the lock file cannot be opened (another user's,
  // a link, a directory).
  virtual DiskStatus Lock() = 0;
  // Lets the lock go and removes the lock file, while it still holds it.
  virtual void Unlock() = 0;

  // One look at the folder: the entries that answer to any of `names`
  // without regard to letter case (each with the identity of the file it
  // reaches), and whether the folder tells letter cases apart.
  virtual FolderLook LookUp(const std::vector<std::string>& names) = 0;
  // A quick look at exactly the spellings given, where the folder can take
  // it without reading its whole listing: the entries that stand under them,
  // as LookUp describes them, and whether the folder tells letter cases
  // apart as far as those entries show (two of the spellings that name one
  // entry show that it does not). By default the whole look.
  virtual FolderLook Probe(const std::vector<std::string>& spellings) { return LookUp(spellings); }

  // Opens the regular file `name` for reading, seen through a link, without
  // ever blocking: kMissing, kNotAFile (a directory, a FIFO, a device),
  // kDenied or kHeld otherwise.
  virtual Opened OpenForReading(const std::string& name) = 0;
  // Creates `name` as a new, empty regular file of the run's own and opens it
  // for writing, exclusively and never through a link: kTaken when any entry
  // stands under the name (named as the folder stores it, where the system
  // tells that: another spelling, on a folder that finds a name in any).
  virtual Opened CreateNew(const std::string& name) = 0;
  // Renames the entry `from` (a link itself, never its target) to `to`. Never
  // replaces another entry: kTaken when `to` is taken. Where the folder
  // ignores letter case, a `to` that differs from `from` only in letter case
  // gives the same entry that spelling. kNotAFile where the system would
  // reach through a link at `from` to its target.
  virtual DiskStatus Rename(const std::string& from, const std::string& to) = 0;
  // Removes the entry `name` itself (a link itself, never its target), and
  // only when it is the regular file `identity` or a link that reaches it:
  // kChanged, with nothing removed, when another entry stands there (another
  // file, a directory, a link elsewhere); kMissing when nothing does. The
  // check and the removal are made on the one entry, so that a removal
  // tried again never reaches another spelling or another file.
  virtual DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) = 0;

  // Delivers the run's own file `work`: moves it from its name to `target`,
  // which must be free. It never replaces an entry: kTaken, with nothing
  // moved, when anything stands under `target`. It delivers `work` itself,
  // never another entry that stands under work's name by then: where the
  // system links the open file itself, the file reaches `target` from
  // wherever it stands (kChanged, with nothing moved, when no name reaches
  // it any more); where it moves the file by name, kChanged, with nothing
  // moved, when another entry stands under work's name (and where it can
  // check only before it moves, the entry under `target` is checked after
  // the move; what stands there is left, since another run may already have
  // claimed it, and the delivery fails with kChanged). The work name is
  // removed after a link only while it is still the run's file. kUnchecked
  // when the move was made but the check after it could not be (the system
  // failed to tell what stands under `target`).
  //
  // Which folders take which path (m: measured on this project's machines,
  // d: as the systems document it):
  //   Linux, /proc mounted (ext4, tmpfs, overlayfs m; NFS, FUSE with hard
  //     links d; FUSE pass-throughs with and without use_ino m): the close,
  //     then linkat of /proc/self/fd/N with AT_SYMLINK_FOLLOW, checked by
  //     identity; where a FUSE server numbers names and not files (the
  //     high-level libfuse API without use_ino: sshfs, fusepy), by the bytes
  //     of the file read back, since each name shows a number of its own
  //     and such a server links by path (a swap made behind the server is
  //     linked, and the check refuses it, m).
  //   Linux without /proc (a chroot), 6.10 or later: linkat of the
  //     descriptor itself with AT_EMPTY_PATH, which the file's opener may
  //     make (m); older kernels and other POSIX systems go by name.
  //   No link of the open file, or a file system without hard links: by
  //     name, the work name checked, then renameat2 with RENAME_NOREPLACE
  //     (a FAT stick or a share through the kernel, d; quirky_fs
  //     --ignore-case, m), or where the flag is refused a link under the
  //     target and the work name's removal (NFS, older kernels, d), each
  //     checked after the move as above.
  //   Neither RENAME_NOREPLACE nor hard links (fusefat, exfat-fuse, m): a
  //     check that `target` is free and rename(2), only while the run holds
  //     the folder's lock, and refused without it (posix_entry.h says why
  //     that is sound).
  //   Windows (NTFS, a share, d; Wine, m): the flush, then a rename through
  //     the work file's own handle with ReplaceIfExists FALSE; that handle
  //     shares no deletion, so no other program can move or remove the
  //     work file while the run has it open (Wine keeps that among Windows
  //     programs only).
  //
  // The flush rule: every byte written reaches the system before any name
  // changes, and a failure to keep them (at the flush or the close) changes
  // no name. On Windows, where the tool's users run it, the delivery also
  // makes the bytes durable on the device (FlushFileBuffers) first: after
  // the delivery the run removes its input, and a machine that goes down
  // must come back with one of the two files whole. On POSIX the delivery
  // closes the file, which is where NFS and FUSE file systems report a
  // quota or an I/O error, and leaves the writing back to the file system:
  // there an fsync would cost more than the typical run's target allows
  // (bench/README.md gives the figures), the Linux build serves its
  // developers and tests, and a crash within the file system's writeback
  // delay is the one window in which the exchange file of that run could be
  // lost.
  //
  // Closes `work` unless the failure is kHeld, which leaves it open for a
  // second try. By default the file moves itself; a folder that stands
  // between (one that waits, one for tests) passes the delivery on.
  virtual DiskStatus Deliver(File& work, const std::string& target) { return work.MoveTo(target); }

  // The folder's path, for messages.
  virtual std::string Path() = 0;
};

// The platform's file system, in the current directory, with the system's
// own calls.
Folder& RealFolder();
// Pauses the process for `ms` milliseconds.
void PauseMs(unsigned ms);

}  // namespace sb
