// The lock of disk.h on Windows, its four steps in their order: Take opens
// the lock file (1), locks its byte (2) and checks that the name still names
// the file locked (3), a few times while holders remove the file under the
// run's hands; LetGo takes the name from the file while the byte is held
// (4). A file
// server enforces the byte-range lock for every session and machine that
// reaches the folder, and Wine for every prefix (on the Unix file's record
// lock).
#include "disk/win32_lock.h"

#include <cstring>
#include <string>

#include "disk/file_names.h"
#include "disk/win32_entry.h"

namespace sb {
namespace {

OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockByteOffset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(kLockByteOffset >> 32);
  return at;
}

}  // namespace

DiskCause Win32Lock::Take() {
  LetGo();
  int unreachable = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // 1. Open the name, creating the file where none stands.
    bool created = false;
    DWORD error = ERROR_SUCCESS;
    const HANDLE h = Open(&created, &error);
    if (h == INVALID_HANDLE_VALUE) {
      // A name that refuses a new file and opens to nothing at three tries
      // in a row is a link that leads nowhere (Wine opens a Unix link as its
      // target, and lists none that dangles), not a lock file that a holder
      // let go between the two opens of one try.
      unreachable = error == ERROR_FILE_NOT_FOUND ? unreachable + 1 : 0;
      if (unreachable == kTriesOfALinkToNothing) return DiskCause::kNoLock;
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_DELETE_PENDING ||
          (error == ERROR_ACCESS_DENIED && holds_.IsDeletePending(kLockName))) {
        PauseMs(1u << attempt);  // its holder is letting it go: a new one follows
        continue;
      }
      const bool no_file_may_be_made =
          (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) &&
          calls_.GetFileAttributesW(Wide(kLockName).c_str()) == INVALID_FILE_ATTRIBUTES;
      return no_file_may_be_made ? DiskCause::kUnsupported : DiskCause::kNoLock;
    }
    unreachable = 0;
    // 2. Lock the byte. 3. Check that the name still names the file locked.
    DiskCause taken = LockByte(h);
    if (taken == DiskCause::kNone) taken = StillNamed(h);
    if (taken == DiskCause::kNone) {
      h_ = h;
      return DiskCause::kNone;
    }
    // A file this run made and could not lock goes again; not one that
    // another run may hold, nor one no longer under the name, which is no
    // longer this run's to remove.
    if (created && (taken == DiskCause::kUnsupported || taken == DiskCause::kNoLock)) {
      RemoveByHandle(h);
    }
    calls_.CloseHandle(h);
    if (taken != DiskCause::kChanged) return taken;  // kChanged: again from step 1
  }
  return DiskCause::kLockedByRun;
}

// 1. Creates the lock file, or opens the one that stands; never a link's
// target, nor a file with a second name (a hard link to another file, the
// exchange file say, which the lock would hold with DELETE access, so that
// the run's own read of it would fail, and its release remove).
// INVALID_HANDLE_VALUE with `*error` set when neither can be done
// (ERROR_FILE_NOT_FOUND: it went between the two tries).
HANDLE Win32Lock::Open(bool* created, DWORD* error) {
  const std::wstring name = Wide(kLockName);
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  HANDLE h = calls_.CreateFileW(name.c_str(), kAccess, kShareAll, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (h != INVALID_HANDLE_VALUE) {
    *created = true;
    return h;
  }
  *error = calls_.GetLastError();
  if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return h;
  h = calls_.CreateFileW(name.c_str(), kAccess, kShareAll, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (h == INVALID_HANDLE_VALUE) {
    *error = calls_.GetLastError();
    return h;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool plain_file =
      calls_.GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      info.nNumberOfLinks == 1 && IsEntryItself(calls_, h, kLockName);
  if (plain_file) return h;
  calls_.CloseHandle(h);
  *error = ERROR_CANT_ACCESS_FILE;  // a link, a directory or a second name under the name
  return INVALID_HANDLE_VALUE;
}

// 2. Locks the byte of the open lock file `h`, failing at once when another
// run holds it.
DiskCause Win32Lock::LockByte(HANDLE h) {
  OVERLAPPED at = LockedByte();
  if (calls_.LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 1, 0, &at)) {
    return DiskCause::kNone;
  }
  switch (calls_.GetLastError()) {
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

// 3. Whether the file locked as `h` is not pending deletion and the name
// opened again reaches it; kChanged, with the byte unlocked, when not (its
// holder removed it after this run opened it).
DiskCause Win32Lock::StillNamed(HANDLE h) {
  FILE_STANDARD_INFO standard{};
  const bool still_named =
      calls_.GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
      !standard.DeletePending && NamesTheFile(kLockName, h);
  if (still_named) return DiskCause::kNone;
  OVERLAPPED at = LockedByte();
  calls_.UnlockFileEx(h, 1, 0, &at);
  return DiskCause::kChanged;
}

// True when the entry `name` itself is the file open as `h`: the same
// 128-bit file ID where the system gives one (ReFS numbers files beyond 64
// bits), else the same volume serial number and file index.
bool Win32Lock::NamesTheFile(const std::string& name, HANDLE h) {
  DWORD error = 0;
  Handle entry(calls_, OpenEntryItself(calls_, name, FILE_READ_ATTRIBUTES, &error));
  if (!entry.ok()) return false;
  FILE_ID_INFO named{};
  FILE_ID_INFO held{};
  if (calls_.GetFileInformationByHandleEx(entry.get(), FileIdInfo, &named, sizeof named) &&
      calls_.GetFileInformationByHandleEx(h, FileIdInfo, &held, sizeof held)) {
    return named.VolumeSerialNumber == held.VolumeSerialNumber &&
           memcmp(&named.FileId, &held.FileId, sizeof named.FileId) == 0;
  }
  FileIdentity of_name;
  FileIdentity of_handle;
  DWORD attributes = 0;
  return Identify(calls_, entry.get(), &of_name, &attributes) &&
         Identify(calls_, h, &of_handle, &attributes) && of_name == of_handle;
}

// 4. Takes the name from the file while the byte is still held, then
// unlocks and closes.
void Win32Lock::LetGo() {
  if (h_ == INVALID_HANDLE_VALUE) return;
  MoveToOwnName(h_);
  RemoveByHandle(h_);
  OVERLAPPED at = LockedByte();
  calls_.UnlockFileEx(h_, 1, 0, &at);
  calls_.CloseHandle(h_);
  h_ = INVALID_HANDLE_VALUE;
}

// No removal takes the name away before a close: with POSIX semantics (NTFS)
// the name goes when the deleting handle closes, and elsewhere (Wine, which
// refuses POSIX semantics, a share, a FAT volume, an older Windows) when the
// file's last handle closes; both come after the byte is let go. A run that
// locked the standing file in between would hold a file no longer named, as
// a second run locks a new one. So the file first moves, through its own
// handle and while the byte is held, to a name of this run's own, which no
// run opens as the lock, and is removed from there. Where no such name can
// be taken, the name goes with the removal, as it did before. A run killed
// between the move and the removal leaves the file under that name, which
// stops no run.
void Win32Lock::MoveToOwnName(HANDLE h) {
  const std::string own =
      std::string(kLockName) + "~" + std::to_string(calls_.GetCurrentProcessId());
  for (const char* again : {"", "a", "b", "c"}) {
    if (RenameHandle(calls_, h, own + again) == ERROR_SUCCESS) return;
  }
}

// Marks the file open as `h` for removal, with POSIX semantics where the
// system offers them; elsewhere the name goes with the file's last handle.
void Win32Lock::RemoveByHandle(HANDLE h) {
  DWORD flags = kDispositionDelete | kDispositionPosixSemantics;
  if (calls_.SetFileInformationByHandle(h, kDispositionInfoEx, &flags, sizeof flags)) return;
  FILE_DISPOSITION_INFO remove{TRUE};
  calls_.SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
}

}  // namespace sb
