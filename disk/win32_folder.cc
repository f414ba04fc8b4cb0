// The folder on Windows: opening, creating, renaming and removing entries,
// with the lock (win32_lock.h), the look (win32_look.h), the open file with
// its delivery (win32_file.h) and the hold detection (win32_hold.h) beside
// it. Files are Win32 handles opened by wide-character names; every call
// goes through the Win32Calls table. Renames and removals go through a
// handle of the entry itself, checked to be that entry, so that they never
// reach through a link: the system renames or removes the file a handle
// names, and under Wine a Unix link opens as its target.
#include "disk/win32_folder.h"

#include <string>
#include <utility>
#include <vector>

#include "disk/win32_entry.h"
#include "disk/win32_file.h"
#include "disk/win32_hold.h"
#include "disk/win32_lock.h"
#include "disk/win32_look.h"
#include "format/ascii.h"

namespace sb {
namespace {

class Win32Folder final : public Folder {
 public:
  explicit Win32Folder(Win32Calls calls)
      : calls_(std::make_shared<const Win32Calls>(std::move(calls))),
        c_(*calls_),
        holds_(c_),
        lock_(c_, holds_) {}

  DiskStatus Lock() override;
  void Unlock() override { lock_.LetGo(); }
  FolderLook LookUp(const std::vector<std::string>& names) override {
    return Win32LookUp(c_, names);
  }
  Opened OpenForReading(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override;
  std::string Path() override { return FolderPath(c_); }

 private:
  // The spelling under which the folder lists the entry that answers to
  // `name`; empty when it lists none.
  std::string StoredSpelling(const std::string& name);
  // True when the entry `name` itself is still the file open as `h`: a
  // rename that the system took for one onto the file itself changed
  // nothing (Wine, where the new name is a hard link of the same file).
  bool StillUnder(const std::string& name, HANDLE h);
  // False when the name `name` no longer reaches the file `identity`:
  // nothing answers to it, or another entry does (where the folder finds a
  // name in any spelling, as Wine does on a Linux folder, another spelling).
  // A name that cannot be opened at all is left to HoldOrDenial.
  bool StillReaches(const std::string& name, const FileIdentity& identity);
  DWORD RespellThroughTransit(HANDLE h, const std::string& from, const std::string& to);
  // True when the entry open as `h` is the regular file `identity`, or a
  // link whose target is; the entry itself is identified on the handle.
  bool EntryReaches(HANDLE h, const std::string& name, const FileIdentity& identity);

  Opened Keep(HANDLE h, const std::string& name);

  std::shared_ptr<const Win32Calls> calls_;
  const Win32Calls& c_;
  Win32Holds holds_;
  Win32Lock lock_;
};

DiskStatus Win32Folder::Lock() {
  const DiskCause taken = lock_.Take();
  if (taken == DiskCause::kNone) return DiskStatus::Ok();
  return DiskStatus::Failure(DiskOp::kLock, taken, Path());
}

Opened Win32Folder::OpenForReading(const std::string& name) {
  const HANDLE h =
      c_.CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = c_.GetLastError();
    const DWORD attributes = c_.GetFileAttributesW(Wide(name).c_str());
    const DiskCause cause =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
            ? DiskCause::kNotAFile
            : holds_.CauseOf(error, name);
    return Opened{File(), DiskStatus::Failure(DiskOp::kOpen, cause, name)};
  }
  if (c_.GetFileType(h) != FILE_TYPE_DISK) {  // a device or a pipe, never a file's records
    c_.CloseHandle(h);
    return Opened{File(), DiskStatus::Failure(DiskOp::kOpen, DiskCause::kNotAFile, name)};
  }
  return Keep(h, name);
}

Opened Win32Folder::CreateNew(const std::string& name) {
  // DELETE access lets the delivery rename the file through this handle.
  const HANDLE h = c_.CreateFileW(Wide(name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (h != INVALID_HANDLE_VALUE) return Keep(h, name);
  const DWORD error = c_.GetLastError();
  DiskCause cause = holds_.CauseOf(error, name);
  if (cause == DiskCause::kDenied &&
      c_.GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES) {
    cause = DiskCause::kTaken;  // a directory or a read-only file stands there
  }
  // A name taken is named as the folder stores what took it: where the
  // folder lists letter cases apart but finds a name in any spelling (a
  // Linux folder under Wine), another spelling of the name.
  const std::string stored = cause == DiskCause::kTaken ? StoredSpelling(name) : "";
  return Opened{File(),
                DiskStatus::Failure(DiskOp::kCreate, cause, stored.empty() ? name : stored)};
}

DiskStatus Win32Folder::Rename(const std::string& from, const std::string& to) {
  DWORD error = 0;
  Handle h(c_, OpenEntryItself(c_, from, DELETE | SYNCHRONIZE, &error));
  if (!h.ok()) return DiskStatus::Failure(DiskOp::kRename, holds_.CauseOf(error, from), from);
  error = RenameHandle(c_, h.get(), to);
  if (error == ERROR_SUCCESS && from != to && SameNameIgnoringCase(from, to) &&
      StoredSpelling(to) != to) {
    error = RespellThroughTransit(h.get(), from, to);
  }
  if (error == ERROR_SUCCESS && !SameNameIgnoringCase(from, to) && StillUnder(from, h.get())) {
    error = ERROR_ALREADY_EXISTS;  // `to` is a second name of the same file
  }
  if (error == ERROR_SUCCESS) return DiskStatus::Ok();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
      (error == ERROR_ACCESS_DENIED &&
       c_.GetFileAttributesW(Wide(to).c_str()) != INVALID_FILE_ATTRIBUTES)) {
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
  }
  return DiskStatus::Failure(DiskOp::kRename, holds_.CauseOf(error, from), from);
}

// Removes the entry with POSIX semantics where the system offers them: the
// name goes at once, even while another program (a scanner that shares
// delete) keeps the file open. Elsewhere the name stays until that program
// closes the file: a hold, which a later RemoveIfIs of the name sees end.
// The entry is opened itself, compared on its handle and removed through
// it, so that a removal tried again never reaches another spelling or
// another file.
DiskStatus Win32Folder::RemoveIfIs(const std::string& name, const FileIdentity& identity) {
  const bool remembered = holds_.LeftPending(name, identity);
  DWORD error = 0;
  Handle h(c_, OpenEntryItself(c_, name, DELETE | FILE_READ_ATTRIBUTES, &error));
  if (!h.ok()) {
    const DiskCause cause = holds_.CauseOf(error, name);
    if (cause == DiskCause::kMissing && remembered) {
      holds_.Forget(name, identity);  // the removal this folder began is done
      return DiskStatus::Ok();
    }
    return DiskStatus::Failure(DiskOp::kRemove, cause, name);
  }
  if (!EntryReaches(h.get(), name, identity)) {
    return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kChanged, name);
  }
  DWORD flags = kDispositionDelete | kDispositionPosixSemantics;
  if (c_.SetFileInformationByHandle(h.get(), kDispositionInfoEx, &flags, sizeof flags)) {
    return DiskStatus::Ok();
  }
  error = c_.GetLastError();
  if (!NotOffered(error)) {
    return DiskStatus::Failure(DiskOp::kRemove, holds_.CauseOf(error, name), name);
  }
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!c_.SetFileInformationByHandle(h.get(), FileDispositionInfo, &remove, sizeof remove)) {
    return DiskStatus::Failure(DiskOp::kRemove, holds_.CauseOf(c_.GetLastError(), name), name);
  }
  h.Close();  // the entry goes with its last handle
  if (!StillReaches(name, identity)) return DiskStatus::Ok();
  const DiskCause why = holds_.HoldOrDenial(name);
  if (why == DiskCause::kMissing) return DiskStatus::Ok();
  if (why != DiskCause::kHeld) return DiskStatus::Failure(DiskOp::kRemove, why, name);
  if (!remembered) holds_.Remember(name, identity);
  return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kHeld, name);
}

bool Win32Folder::EntryReaches(HANDLE h, const std::string& name, const FileIdentity& identity) {
  FileIdentity itself;
  DWORD attributes = 0;
  if (!Identify(c_, h, &itself, &attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return itself == identity;
  Handle target(c_, c_.CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  FileIdentity reached;
  return target.ok() && Identify(c_, target.get(), &reached, &attributes) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY) && reached == identity;
}

bool Win32Folder::StillUnder(const std::string& name, HANDLE h) {
  FileIdentity moved;
  FileIdentity under;
  DWORD attributes = 0;
  return Identify(c_, h, &moved, &attributes) && IdentityUnder(c_, name, &under) && under == moved;
}

bool Win32Folder::StillReaches(const std::string& name, const FileIdentity& identity) {
  Handle entry(c_, c_.CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                  OPEN_EXISTING, kEntryItself));
  if (!entry.ok()) return holds_.CauseOf(c_.GetLastError(), name) != DiskCause::kMissing;
  FileIdentity now;
  DWORD attributes = 0;
  return !Identify(c_, entry.get(), &now, &attributes) || now == identity;
}

std::string Win32Folder::StoredSpelling(const std::string& name) {
  WIN32_FIND_DATAW found;
  const HANDLE search = c_.FindFirstFileW(Wide(name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return "";
  c_.FindClose(search);
  std::string stored;
  return AsciiName(found.cFileName, &stored) ? stored : "";
}

// Wine takes a rename to a spelling that differs in letter case alone for a
// rename of the file onto itself, and changes nothing: the file then moves
// to its new spelling through a transit name of its own, and back to `from`
// when the second step fails.
DWORD Win32Folder::RespellThroughTransit(HANDLE h, const std::string& from, const std::string& to) {
  const std::string transit = to + ".~respelt";
  DWORD error = RenameHandle(c_, h, transit);
  if (error != ERROR_SUCCESS) return error;
  error = RenameHandle(c_, h, to);
  if (error != ERROR_SUCCESS) RenameHandle(c_, h, from);
  return error;
}

Opened Win32Folder::Keep(HANDLE h, const std::string& name) {
  FileIdentity identity;
  DWORD attributes = 0;
  Identify(c_, h, &identity, &attributes);
  return Opened{File(std::make_unique<Win32OpenFile>(holds_, calls_, h, identity), name),
                DiskStatus::Ok()};
}

}  // namespace

std::unique_ptr<Folder> NewWin32Folder(Win32Calls calls) {
  return std::make_unique<Win32Folder>(std::move(calls));
}

Folder& RealFolder() {
  static const std::unique_ptr<Folder> folder = NewWin32Folder(RealWin32Calls());
  return *folder;
}

void PauseMs(unsigned ms) { Sleep(ms); }

}  // namespace sb
