// The folder on Windows. Files are Win32 handles opened by wide-character
// names; every call goes through the Win32Calls table. Renames and removals
// go through a handle of the entry itself, checked to be that entry, so that
// they never reach through a link: the system renames or removes the file a
// handle names, and under Wine a Unix link opens as its target.
#include "disk/win32_folder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "disk/file_names.h"
#include "format/ascii.h"

namespace sb {
namespace {

// Classes and flags of Windows 10 that the headers offer only to programs
// built for it; older systems and Wine refuse them, and the folder then falls
// back to the classes every system has.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr auto kCaseSensitiveInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(23);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;
constexpr ULONG kCaseSensitiveDirectory = 0x1;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Opens the entry itself: a link as the link, and a directory as well.
constexpr DWORD kEntryItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// The tool's file names are ASCII.
std::wstring Wide(const std::string& name) { return std::wstring(name.begin(), name.end()); }

// The ASCII name `wide` as the tool's name; false for a name with any other
// character, which no name of the tool matches.
bool AsciiName(const wchar_t* wide, std::string* name) {
  name->clear();
  for (const wchar_t* c = wide; *c != L'\0'; ++c) {
    if (*c > 0x7f) return false;
    name->push_back(static_cast<char>(*c));
  }
  return true;
}

// True when `error` says that the system does not offer an information
// class or one of its flags (older Windows, a FAT volume, Wine).
bool NotOffered(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A handle the folder closes when it goes.
class Handle {
 public:
  Handle(const Win32Calls& calls, HANDLE h) : calls_(calls), h_(h) {}
  ~Handle() {
    if (ok()) calls_.CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  void Close() {
    if (ok()) calls_.CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  const Win32Calls& calls_;
  HANDLE h_;
};

class Win32Folder;

class Win32OpenFile final : public OpenFile {
 public:
  Win32OpenFile(Win32Folder& folder, std::shared_ptr<const Win32Calls> calls, HANDLE h,
                FileIdentity identity)
      : folder_(folder), calls_(std::move(calls)), h_(h), identity_(identity) {}
  ~Win32OpenFile() override {
    if (h_ != INVALID_HANDLE_VALUE) calls_->CloseHandle(h_);
  }

  long Read(void* buf, size_t n) override {
    DWORD got = 0;
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (h_ == INVALID_HANDLE_VALUE || !calls_->ReadFile(h_, buf, want, &got)) return -1;
    return static_cast<long>(got);
  }

  bool Write(const void* buf, size_t n) override {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
      DWORD put = 0;
      const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
      if (h_ == INVALID_HANDLE_VALUE || !calls_->WriteFile(h_, p, want, &put) || put == 0) {
        return false;
      }
      p += put;
      n -= put;
    }
    return true;
  }

  DiskCause Flush() override {
    return h_ != INVALID_HANDLE_VALUE && calls_->FlushFileBuffers(h_) ? DiskCause::kNone
                                                                      : DiskCause::kFailed;
  }

  DiskCause Close() override {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h != INVALID_HANDLE_VALUE && calls_->CloseHandle(h) ? DiskCause::kNone
                                                               : DiskCause::kFailed;
  }

  FileIdentity Identity() override { return identity_; }

  DiskCause State(FileState& state) override {
    BY_HANDLE_FILE_INFORMATION info;
    if (h_ == INVALID_HANDLE_VALUE || !calls_->GetFileInformationByHandle(h_, &info)) {
      return DiskCause::kFailed;
    }
    const uint64_t written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                             info.ftLastWriteTime.dwLowDateTime;
    state = FileState{IdentityOf(info),
                      (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                      static_cast<int64_t>(written) * 100};  // 100 ns steps since 1601
    return DiskCause::kNone;
  }

  DiskCause Rewind() override {
    LARGE_INTEGER start;
    start.QuadPart = 0;
    return h_ != INVALID_HANDLE_VALUE && calls_->SetFilePointerEx(h_, start, nullptr, FILE_BEGIN)
               ? DiskCause::kNone
               : DiskCause::kFailed;
  }

  DiskStatus MoveTo(const std::string& own_name, const std::string& target) override;

  HANDLE handle() const { return h_; }

 private:
  Win32Folder& folder_;
  std::shared_ptr<const Win32Calls> calls_;
  HANDLE h_;
  FileIdentity identity_;
};

class Win32Folder final : public Folder {
 public:
  explicit Win32Folder(Win32Calls calls)
      : calls_(std::make_shared<const Win32Calls>(std::move(calls))), c_(*calls_) {}
  ~Win32Folder() override { Unlock(); }

  DiskStatus Lock() override;
  void Unlock() override;
  FolderLook LookUp(const std::vector<std::string>& names) override;
  Opened OpenForReading(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override;
  std::string Path() override;

  // The delivery of `file`, open under `own_name`, to the free name `target`.
  DiskStatus MoveOpenFile(Win32OpenFile& file, const std::string& own_name,
                          const std::string& target);

 private:
  // A handle on the current folder itself, for its identity and its flags.
  HANDLE OpenCurrentFolder() {
    return c_.CreateFileW(L".", FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS);
  }
  // The path the system gives the open handle `h`; empty when it cannot say.
  std::wstring FinalPath(HANDLE h);
  bool IsEntryItself(HANDLE h, const std::string& name);
  // Opens the entry `name` itself with `access`, sharing everything so that
  // the open holds no one else up; INVALID_HANDLE_VALUE with `*error` set
  // when it cannot be opened, ERROR_CANT_ACCESS_FILE when the handle would
  // reach another entry than `name` (a link that the system opened as its
  // target).
  HANDLE OpenEntryItself(const std::string& name, DWORD access, DWORD* error);
  bool Identify(HANDLE h, FileIdentity* identity, DWORD* attributes);
  // The spelling under which the folder lists the entry that answers to
  // `name`; empty when it lists none.
  std::string StoredSpelling(const std::string& name);
  DWORD RespellThroughTransit(HANDLE h, const std::string& from, const std::string& to);
  // The identity of the entry `name` itself; false when it cannot be opened.
  bool IdentityUnder(const std::string& name, FileIdentity* identity);
  DWORD RenameHandle(HANDLE h, const std::string& to, bool replace);

  // Why an operation on `name` failed with the system's `error`.
  DiskCause CauseOf(DWORD error, const std::string& name);
  bool IsDeletePending(const std::string& name);
  DiskCause HoldOrDenial(const std::string& name);
  DiskStatus DeliveryFailure(DWORD error, const std::string& work_name, const std::string& target);
  // True when the entry open as `h` is the regular file `identity`, or a
  // link whose target is; the entry itself is identified on the handle.
  bool EntryReaches(HANDLE h, const std::string& name, const FileIdentity& identity);

  Opened Keep(HANDLE h, const std::string& name);

  static constexpr int kLockAttempts = 8;
  DiskStatus LockStatus(DiskCause cause);
  static OVERLAPPED LockByte();
  HANDLE OpenLockFile(bool* created, DWORD* error);
  DiskCause LockTheByte(HANDLE h);
  bool NamesTheFile(const std::string& name, HANDLE h);
  void RemoveByHandle(HANDLE h);

  std::shared_ptr<const Win32Calls> calls_;
  const Win32Calls& c_;
  HANDLE lock_ = INVALID_HANDLE_VALUE;
  // Files this folder marked for removal whose names stayed behind, pending
  // until another program closes its handle: the system removes the name
  // only then, unless it removes with POSIX semantics. Wine does not tell a
  // pending name from any other, so the folder remembers them.
  std::vector<std::pair<std::string, FileIdentity>> pending_;
};

// The lock of disk.h: a byte-range lock on the lock file, which a file
// server enforces for every session and machine that reaches the folder,
// and Wine for every prefix (on the Unix file's record lock).
DiskStatus Win32Folder::Lock() {
  Unlock();
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    bool created = false;
    DWORD error = ERROR_SUCCESS;
    const HANDLE h = OpenLockFile(&created, &error);
    if (h == INVALID_HANDLE_VALUE) {
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_DELETE_PENDING ||
          (error == ERROR_ACCESS_DENIED && IsDeletePending(kLockName))) {
        PauseMs(1u << attempt);  // its holder is letting it go: a new one follows
        continue;
      }
      const bool no_file_may_be_made =
          (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) &&
          c_.GetFileAttributesW(Wide(kLockName).c_str()) == INVALID_FILE_ATTRIBUTES;
      return LockStatus(no_file_may_be_made ? DiskCause::kUnsupported : DiskCause::kNoLock);
    }
    const DiskCause taken = LockTheByte(h);
    if (taken == DiskCause::kNone) return DiskStatus::Ok();
    // A file this run made and could not lock goes again; not one that
    // another run may hold, nor one no longer under the name, which is no
    // longer this run's to remove.
    if (created && (taken == DiskCause::kUnsupported || taken == DiskCause::kNoLock)) {
      RemoveByHandle(h);
    }
    c_.CloseHandle(h);
    if (taken != DiskCause::kChanged) return LockStatus(taken);
  }
  return LockStatus(DiskCause::kLockedByRun);
}

// Removes the lock file while the byte is still held, then lets both go.
void Win32Folder::Unlock() {
  if (lock_ == INVALID_HANDLE_VALUE) return;
  RemoveByHandle(lock_);
  OVERLAPPED at = LockByte();
  c_.UnlockFileEx(lock_, 1, 0, &at);
  c_.CloseHandle(lock_);
  lock_ = INVALID_HANDLE_VALUE;
}

DiskStatus Win32Folder::LockStatus(DiskCause cause) {
  return DiskStatus::Failure(DiskOp::kLock, cause, Path());
}

OVERLAPPED Win32Folder::LockByte() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockByteOffset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(kLockByteOffset >> 32);
  return at;
}

// Creates the lock file, or opens the one that stands; never a link's
// target. INVALID_HANDLE_VALUE with `*error` set when neither can be done
// (ERROR_FILE_NOT_FOUND: it went between the two tries).
HANDLE Win32Folder::OpenLockFile(bool* created, DWORD* error) {
  const std::wstring name = Wide(kLockName);
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  HANDLE h = c_.CreateFileW(name.c_str(), kAccess, kShareAll, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (h != INVALID_HANDLE_VALUE) {
    *created = true;
    return h;
  }
  *error = c_.GetLastError();
  if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return h;
  h = c_.CreateFileW(name.c_str(), kAccess, kShareAll, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (h == INVALID_HANDLE_VALUE) {
    *error = c_.GetLastError();
    return h;
  }
  FileIdentity identity;
  DWORD attributes = 0;
  const bool plain_file =
      Identify(h, &identity, &attributes) &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      IsEntryItself(h, kLockName);
  if (plain_file) return h;
  c_.CloseHandle(h);
  *error = ERROR_CANT_ACCESS_FILE;  // a link or a directory under the name
  return INVALID_HANDLE_VALUE;
}

// Locks the byte of the open lock file `h`, and keeps `h` as the lock when
// the file is not pending deletion and the name opened again reaches it.
// kChanged when not (its holder removed it after this run opened it).
DiskCause Win32Folder::LockTheByte(HANDLE h) {
  OVERLAPPED at = LockByte();
  if (!c_.LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 1, 0, &at)) {
    switch (c_.GetLastError()) {
      case ERROR_LOCK_VIOLATION:
      case ERROR_SHARING_VIOLATION:
      case ERROR_IO_PENDING:
        return DiskCause::kLockedByRun;
      case ERROR_NOT_SUPPORTED:
      case ERROR_INVALID_FUNCTION:
        return DiskCause::kUnsupported;
      default:
        return DiskCause::kNoLock;
    }
  }
  FILE_STANDARD_INFO standard{};
  const bool still_named =
      c_.GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
      !standard.DeletePending && NamesTheFile(kLockName, h);
  if (!still_named) {
    c_.UnlockFileEx(h, 1, 0, &at);
    return DiskCause::kChanged;
  }
  lock_ = h;
  return DiskCause::kNone;
}

// True when the entry `name` itself is the file open as `h`: the same
// 128-bit file ID where the system gives one (ReFS numbers files beyond 64
// bits), else the same volume serial number and file index.
bool Win32Folder::NamesTheFile(const std::string& name, HANDLE h) {
  DWORD error = 0;
  Handle entry(c_, OpenEntryItself(name, FILE_READ_ATTRIBUTES, &error));
  if (!entry.ok()) return false;
  FILE_ID_INFO named{};
  FILE_ID_INFO held{};
  if (c_.GetFileInformationByHandleEx(entry.get(), FileIdInfo, &named, sizeof named) &&
      c_.GetFileInformationByHandleEx(h, FileIdInfo, &held, sizeof held)) {
    return named.VolumeSerialNumber == held.VolumeSerialNumber &&
           memcmp(&named.FileId, &held.FileId, sizeof named.FileId) == 0;
  }
  FileIdentity of_name;
  FileIdentity of_handle;
  DWORD attributes = 0;
  return Identify(entry.get(), &of_name, &attributes) && Identify(h, &of_handle, &attributes) &&
         of_name == of_handle;
}

// Marks the file open as `h` for removal, with POSIX semantics where the
// system offers them (the name goes at once); elsewhere the name goes with
// the file's last handle.
void Win32Folder::RemoveByHandle(HANDLE h) {
  DWORD flags = kDispositionDelete | kDispositionPosixSemantics;
  if (c_.SetFileInformationByHandle(h, kDispositionInfoEx, &flags, sizeof flags)) return;
  FILE_DISPOSITION_INFO remove{TRUE};
  c_.SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
}

FolderLook Win32Folder::LookUp(const std::vector<std::string>& names) {
  FolderLook look;
  look.tells_case_apart = false;
  WIN32_FIND_DATAW found;
  const HANDLE search = c_.FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = c_.GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return look;  // the empty root of a drive
    look.status = DiskStatus::Failure(
        DiskOp::kLookUp, error == ERROR_ACCESS_DENIED ? DiskCause::kDenied : DiskCause::kFailed,
        Path());
    return look;
  }
  std::string name;
  do {
    if (!AsciiName(found.cFileName, &name) || name == "." || name == "..") continue;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& asked) { return SameNameIgnoringCase(asked, name); })) {
      continue;
    }
    FolderEntry entry{name, EntryKind::kRegularFile, false, {}};
    DWORD attributes = found.dwFileAttributes;
    {
      // What the name reaches, a link seen through to its target; a link
      // that reaches nothing is absent. Another entry that cannot be opened
      // for its attributes (a name pending removal) keeps a zero identity.
      Handle reached(c_, c_.CreateFileW(found.cFileName, FILE_READ_ATTRIBUTES, kShareAll,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
      DWORD seen = attributes;
      const bool identified = reached.ok() && Identify(reached.get(), &entry.identity, &seen);
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (identified) {
          attributes = seen;
        } else {
          entry.kind = EntryKind::kAbsent;
        }
      }
    }
    if (entry.kind != EntryKind::kAbsent) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = EntryKind::kDirectory;
      } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
        entry.kind = EntryKind::kSpecial;
      } else {
        entry.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
      }
    }
    look.entries.push_back(entry);
  } while (c_.FindNextFileW(search, &found));
  c_.FindClose(search);
  std::sort(look.entries.begin(), look.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });

  // Two entries that differ only in letter case show a folder that tells
  // them apart (a Linux folder under Wine); so does the flag of a folder
  // made case-sensitive (WSL), where the system reports it.
  for (size_t i = 0; i < look.entries.size(); ++i) {
    for (size_t j = i + 1; j < look.entries.size(); ++j) {
      if (SameNameIgnoringCase(look.entries[i].name, look.entries[j].name)) {
        look.tells_case_apart = true;
      }
    }
  }
  if (!look.tells_case_apart) {
    Handle folder(c_, OpenCurrentFolder());
    FILE_CASE_SENSITIVE_INFO info{0};
    look.tells_case_apart =
        folder.ok() &&
        c_.GetFileInformationByHandleEx(folder.get(), kCaseSensitiveInfo, &info, sizeof info) &&
        (info.Flags & kCaseSensitiveDirectory) != 0;
  }
  return look;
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
            : CauseOf(error, name);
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
  DiskCause cause = CauseOf(error, name);
  if (cause == DiskCause::kDenied &&
      c_.GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES) {
    cause = DiskCause::kTaken;  // a directory or a read-only file stands there
  }
  return Opened{File(), DiskStatus::Failure(DiskOp::kCreate, cause, name)};
}

DiskStatus Win32Folder::Rename(const std::string& from, const std::string& to) {
  DWORD error = 0;
  Handle h(c_, OpenEntryItself(from, DELETE | SYNCHRONIZE, &error));
  if (!h.ok()) return DiskStatus::Failure(DiskOp::kRename, CauseOf(error, from), from);
  error = RenameHandle(h.get(), to, false);
  if (error == ERROR_SUCCESS && from != to && SameNameIgnoringCase(from, to) &&
      StoredSpelling(to) != to) {
    error = RespellThroughTransit(h.get(), from, to);
  }
  if (error == ERROR_SUCCESS) return DiskStatus::Ok();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
      (error == ERROR_ACCESS_DENIED &&
       c_.GetFileAttributesW(Wide(to).c_str()) != INVALID_FILE_ATTRIBUTES)) {
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
  }
  return DiskStatus::Failure(DiskOp::kRename, CauseOf(error, from), from);
}

// Removes the entry with POSIX semantics where the system offers them: the
// name goes at once, even while another program (a scanner that shares
// delete) keeps the file open. Elsewhere the name stays until that program
// closes the file: a hold, which a later RemoveIfIs of the name sees end.
// The entry is opened itself, compared on its handle and removed through
// it, so that a removal tried again never reaches another spelling or
// another file.
DiskStatus Win32Folder::RemoveIfIs(const std::string& name, const FileIdentity& identity) {
  const auto remembered = std::find_if(pending_.begin(), pending_.end(),
                                       [&](const std::pair<std::string, FileIdentity>& p) {
                                         return p.first == name && p.second == identity;
                                       });
  DWORD error = 0;
  Handle h(c_, OpenEntryItself(name, DELETE | FILE_READ_ATTRIBUTES, &error));
  if (!h.ok()) {
    const DiskCause cause = CauseOf(error, name);
    if (cause == DiskCause::kMissing && remembered != pending_.end()) {
      pending_.erase(remembered);  // the removal this folder began is done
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
  if (!NotOffered(error)) return DiskStatus::Failure(DiskOp::kRemove, CauseOf(error, name), name);
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!c_.SetFileInformationByHandle(h.get(), FileDispositionInfo, &remove, sizeof remove)) {
    return DiskStatus::Failure(DiskOp::kRemove, CauseOf(c_.GetLastError(), name), name);
  }
  h.Close();  // the entry goes with its last handle
  if (c_.GetFileAttributesW(Wide(name).c_str()) == INVALID_FILE_ATTRIBUTES &&
      CauseOf(c_.GetLastError(), name) == DiskCause::kMissing) {
    return DiskStatus::Ok();
  }
  const DiskCause why = HoldOrDenial(name);
  if (why == DiskCause::kMissing) return DiskStatus::Ok();
  if (why != DiskCause::kHeld) return DiskStatus::Failure(DiskOp::kRemove, why, name);
  if (remembered == pending_.end()) pending_.emplace_back(name, identity);
  return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kHeld, name);
}

bool Win32Folder::EntryReaches(HANDLE h, const std::string& name, const FileIdentity& identity) {
  FileIdentity itself;
  DWORD attributes = 0;
  if (!Identify(h, &itself, &attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return itself == identity;
  Handle target(c_, c_.CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  FileIdentity reached;
  return target.ok() && Identify(target.get(), &reached, &attributes) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY) && reached == identity;
}

// The flush rule of Folder::Deliver: FlushFileBuffers before the name
// changes, and a failed flush changes none. The rename goes through the
// work file's own handle, so it moves that file object and no entry another
// program put under its name; ReplaceIfExists is FALSE, so it never
// replaces. The handle closes afterwards: the bytes are on the device
// since the flush, so a failing close loses none.
DiskStatus Win32Folder::MoveOpenFile(Win32OpenFile& file, const std::string& own_name,
                                     const std::string& target) {
  if (!c_.FlushFileBuffers(file.handle())) {
    DiskStatus failure = DiskStatus::Failure(DiskOp::kFlush, DiskCause::kFailed, own_name);
    (void)file.Close();  // the flush failure is the one to report
    return failure;
  }
  FileIdentity under_own_name;
  if (!IdentityUnder(own_name, &under_own_name) || under_own_name != file.Identity()) {
    (void)file.Close();  // nothing moved; the changed name is what is reported
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
  }
  const DWORD error = RenameHandle(file.handle(), target, false);
  if (error != ERROR_SUCCESS) {
    DiskStatus failure = DeliveryFailure(error, own_name, target);
    if (!failure.held()) (void)file.Close();  // nothing moved; the failure is reported
    return failure;
  }
  (void)file.Close();  // the bytes are on the device since the flush
  return DiskStatus::Ok();
}

DiskStatus Win32OpenFile::MoveTo(const std::string& own_name, const std::string& target) {
  if (h_ == INVALID_HANDLE_VALUE) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, own_name);
  }
  return folder_.MoveOpenFile(*this, own_name, target);
}

std::string Win32Folder::Path() {
  wchar_t path[MAX_PATH];
  const DWORD n = c_.GetCurrentDirectoryW(MAX_PATH, path);
  if (n == 0 || n >= MAX_PATH) return ".";
  // For messages: the path in the ANSI code page, as the console shows it.
  char narrow[4 * MAX_PATH];
  const int m = WideCharToMultiByte(CP_ACP, 0, path, static_cast<int>(n), narrow, sizeof narrow,
                                    nullptr, nullptr);
  return m > 0 ? std::string(narrow, static_cast<size_t>(m)) : std::string(".");
}

std::wstring Win32Folder::FinalPath(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = c_.GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) return path.substr(0, n);
    path.resize(n);  // too short: n is the length needed, the terminator included
  }
}

// True when the open handle `h` is the entry `name` of the current folder
// itself. A system that opens a link it does not show as one (Wine, for a
// Unix symbolic link) gives the handle of the link's target, whose path then
// names another entry. Where the system cannot name the handle or the
// folder, the handle is taken as opened: the link itself, on a system that
// shows its links as reparse points.
bool Win32Folder::IsEntryItself(HANDLE h, const std::string& name) {
  std::wstring expected;
  {
    Handle folder(c_, OpenCurrentFolder());
    if (!folder.ok()) return true;
    expected = FinalPath(folder.get());
  }
  const std::wstring entry = FinalPath(h);
  if (expected.empty() || entry.empty()) return true;
  if (expected.back() != L'\\') expected += L'\\';
  if (entry.size() != expected.size() + name.size() ||
      entry.compare(0, expected.size(), expected) != 0) {
    return false;
  }
  // The stored spelling may differ from `name` in letter case alone.
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = entry[expected.size() + i];
    if (c > 0x7f || AsciiUpper(static_cast<char>(c)) != AsciiUpper(name[i])) return false;
  }
  return true;
}

HANDLE Win32Folder::OpenEntryItself(const std::string& name, DWORD access, DWORD* error) {
  const HANDLE h =
      c_.CreateFileW(Wide(name).c_str(), access, kShareAll, OPEN_EXISTING, kEntryItself);
  if (h == INVALID_HANDLE_VALUE) {
    *error = c_.GetLastError();
    return h;
  }
  if (IsEntryItself(h, name)) return h;
  c_.CloseHandle(h);
  *error = ERROR_CANT_ACCESS_FILE;
  return INVALID_HANDLE_VALUE;
}

bool Win32Folder::Identify(HANDLE h, FileIdentity* identity, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!c_.GetFileInformationByHandle(h, &info)) return false;
  *identity = IdentityOf(info);
  *attributes = info.dwFileAttributes;
  return true;
}

bool Win32Folder::IdentityUnder(const std::string& name, FileIdentity* identity) {
  DWORD error = 0;
  Handle entry(c_, OpenEntryItself(name, FILE_READ_ATTRIBUTES, &error));
  DWORD attributes = 0;
  return entry.ok() && Identify(entry.get(), identity, &attributes);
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
  DWORD error = RenameHandle(h, transit, false);
  if (error != ERROR_SUCCESS) return error;
  error = RenameHandle(h, to, false);
  if (error != ERROR_SUCCESS) RenameHandle(h, from, false);
  return error;
}

// Renames the file open as `h` to `to` in its folder; replacing an entry
// there (a link itself) when `replace`, with POSIX semantics where the
// system offers them, so that another program's handle on the target, shared
// for deletion, does not keep the delivery out. The system's error, or
// ERROR_SUCCESS.
DWORD Win32Folder::RenameHandle(HANDLE h, const std::string& to, bool replace) {
  const std::wstring target = Wide(to);
  std::vector<char> storage(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  memcpy(info->FileName, target.c_str(), info->FileNameLength);
  const DWORD size = static_cast<DWORD>(storage.size());
  if (replace) {
    // The flags take the place of ReplaceIfExists, as the first four bytes.
    const DWORD flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    memcpy(storage.data(), &flags, sizeof flags);
    if (c_.SetFileInformationByHandle(h, kRenameInfoEx, info, size)) return ERROR_SUCCESS;
    const DWORD error = c_.GetLastError();
    if (!NotOffered(error)) return error;
    memset(storage.data(), 0, sizeof flags);
  }
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  if (c_.SetFileInformationByHandle(h, FileRenameInfo, info, size)) return ERROR_SUCCESS;
  return c_.GetLastError();
}

DiskCause Win32Folder::CauseOf(DWORD error, const std::string& name) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return DiskCause::kMissing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
      return DiskCause::kHeld;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return IsDeletePending(name) ? DiskCause::kHeld : DiskCause::kTaken;
    case ERROR_ACCESS_DENIED:
      return IsDeletePending(name) ? DiskCause::kHeld : DiskCause::kDenied;
    case ERROR_WRITE_PROTECT:
      return DiskCause::kDenied;
    case ERROR_CANT_ACCESS_FILE:
      return DiskCause::kNotAFile;
    default:
      return DiskCause::kFailed;
  }
}

// True when `name` stands only until another program closes its handle on
// the file. Windows refuses every open of such a name, even for its
// attributes, while it still lists it; Wine opens and lists it as before, so
// only the removals this folder made are known there.
bool Win32Folder::IsDeletePending(const std::string& name) {
  const std::wstring wide = Wide(name);
  const auto remembered =
      std::find_if(pending_.begin(), pending_.end(),
                   [&](const std::pair<std::string, FileIdentity>& p) { return p.first == name; });
  if (remembered != pending_.end()) {
    Handle entry(c_, c_.CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                                    kEntryItself));
    if (!entry.ok()) return c_.GetLastError() == ERROR_ACCESS_DENIED;
    FileIdentity identity;
    DWORD attributes = 0;
    return Identify(entry.get(), &identity, &attributes) && identity == remembered->second;
  }
  if (c_.GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ||
      c_.GetLastError() != ERROR_ACCESS_DENIED) {
    return false;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = c_.FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  c_.FindClose(search);
  return true;
}

// Whether another program keeps `name` as it stands, or the system does:
// an open that shares nothing fails while any other program has the file
// open (kHeld), as it does on a name pending deletion, and succeeds where
// none has (kDenied: the system itself refused the change, as Wine does in
// a sticky or read-only folder, accepting a removal that then fails at the
// close); kMissing when the name is gone.
DiskCause Win32Folder::HoldOrDenial(const std::string& name) {
  const HANDLE h = c_.CreateFileW(Wide(name).c_str(), DELETE, 0, OPEN_EXISTING, kEntryItself);
  if (h != INVALID_HANDLE_VALUE) {
    c_.CloseHandle(h);
    return DiskCause::kDenied;
  }
  const DWORD error = c_.GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return DiskCause::kMissing;
  if (error == ERROR_ACCESS_DENIED) {
    return IsDeletePending(name) ? DiskCause::kHeld : DiskCause::kDenied;
  }
  return CauseOf(error, name);
}

// What kept the delivery out, and on which name: the target when an entry
// stands under it (taken, or held while its removal is pending), or else
// the work file.
DiskStatus Win32Folder::DeliveryFailure(DWORD error, const std::string& work_name,
                                        const std::string& target) {
  const bool exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
                      c_.GetFileAttributesW(Wide(target).c_str()) != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    const DiskCause cause = CauseOf(ERROR_ALREADY_EXISTS, target);
    return DiskStatus::Failure(DiskOp::kDeliver, cause, target);
  }
  if (error == ERROR_ACCESS_DENIED && IsDeletePending(target)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kHeld, target);
  }
  return DiskStatus::Failure(DiskOp::kDeliver, CauseOf(error, work_name), work_name);
}

Opened Win32Folder::Keep(HANDLE h, const std::string& name) {
  FileIdentity identity;
  DWORD attributes = 0;
  Identify(h, &identity, &attributes);
  return Opened{File(std::make_unique<Win32OpenFile>(*this, calls_, h, identity), name),
                DiskStatus::Ok()};
}

// The calls whose table form leaves out what the folder never passes.
HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return ::CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}
BOOL ReadFile(HANDLE h, void* buf, DWORD n, DWORD* got) {
  return ::ReadFile(h, buf, n, got, nullptr);
}
BOOL WriteFile(HANDLE h, const void* buf, DWORD n, DWORD* put) {
  return ::WriteFile(h, buf, n, put, nullptr);
}
BOOL LockFileEx(HANDLE h, DWORD flags, DWORD length_low, DWORD length_high, OVERLAPPED* at) {
  return ::LockFileEx(h, flags, 0, length_low, length_high, at);
}
BOOL UnlockFileEx(HANDLE h, DWORD length_low, DWORD length_high, OVERLAPPED* at) {
  return ::UnlockFileEx(h, 0, length_low, length_high, at);
}

}  // namespace

Win32Calls RealWin32Calls() {
  Win32Calls calls;
  // Each entry calls the system's function of its name; the few whose table
  // form leaves out a parameter have this file's own version above.
#define SB_REAL_WIN32_CALL(name, result, parameters, failed) \
  calls.name = [](auto... args) -> result { return name(args...); };
  SB_WIN32_CALLS(SB_REAL_WIN32_CALL)
#undef SB_REAL_WIN32_CALL
  return calls;
}

std::unique_ptr<Folder> NewWin32Folder(Win32Calls calls) {
  return std::make_unique<Win32Folder>(std::move(calls));
}

Folder& RealFolder() {
  static const std::unique_ptr<Folder> folder = NewWin32Folder(RealWin32Calls());
  return *folder;
}

void PauseMs(unsigned ms) { Sleep(ms); }

}  // namespace sb
