// The Windows folder through its table of calls, for the Windows build,
// which has no GoogleTest: which failures count as another program's hold,
// what the delivery asks of the system and which file it names when it
// cannot move, the folder's lock on a byte of its lock file, the access the
// renames and removals by handle need, and a sweep that fails each call of
// the table's one list in turn while a file is delivered or removed. Wine is
// laxer than Windows in places (it renames through a handle opened without
// DELETE access, it does not show a delete-pending name); there the table
// plays the part of Windows. Each case runs in a fresh folder under the
// temporary directory; the runner prints one line per case and exits with 1
// when any check fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/waiting_folder.h"
#include "disk/win32_folder.h"
#include "tests/windows/file_bytes.h"

namespace sb {
namespace {

constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr auto kCaseSensitiveInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(23);

const char* const kWork = "VXK_TEMP.$$$";
const char* const kTarget = "VXK_TEMP.TXT";

std::wstring Wide(const std::string& name) { return std::wstring(name.begin(), name.end()); }

// The checks one case saw fail.
class Checks {
 public:
  bool Expect(bool kept, const std::string& what) {
    if (!kept) failed_.push_back(what);
    return kept;
  }
  const std::vector<std::string>& failed() const { return failed_; }

 private:
  std::vector<std::string> failed_;
};

// A fresh folder under the temporary directory, entered for the case's life
// and removed with the files it holds.
class ScratchFolder {
 public:
  explicit ScratchFolder(int serial) {
    wchar_t temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    path_ = (n > 0 && n < MAX_PATH ? std::wstring(temp, n) : std::wstring(L".\\")) +
            L"shadowbox-calls-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(serial);
    wchar_t previous[MAX_PATH];
    const DWORD m = GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = m > 0 && m < MAX_PATH ? std::wstring(previous, m) : std::wstring();
    // A case must never act on another folder: without its own, the run stops.
    if (!CreateDirectoryW(path_.c_str(), nullptr) || !SetCurrentDirectoryW(path_.c_str())) {
      std::printf("FAILED  the case's folder %ls could not be made and entered\n", path_.c_str());
      std::exit(1);
    }
  }
  ~ScratchFolder() {
    if (!SetCurrentDirectoryW(path_.c_str())) return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(L"*", &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        SetFileAttributesW(found.cFileName, FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryW(found.cFileName);
        } else {
          DeleteFileW(found.cFileName);
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    SetCurrentDirectoryW(previous_.c_str());
    RemoveDirectoryW(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  std::wstring previous_;
};

void PutFile(const std::string& name, const std::string& bytes) {
  const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
}

// The bytes under `name`, or "<absent>".
std::string Look(const std::string& name) { return FileBytes(Wide(name).c_str(), "<absent>"); }

// True when an entry of any kind stands under `name`.
bool Stands(const std::string& name) {
  return GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Another program's handle on `name`, sharing `share`, for the case's life.
class Holder {
 public:
  Holder(const std::string& name, DWORD share)
      : h_(CreateFileW(Wide(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { Release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holds() const { return h_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// What the folder asked of the system, and the failures planted in its calls.
// Windows renames and removes through a handle only when the handle was
// opened with DELETE access; Wine does not check, so the spy does.
struct Spy {
  std::map<HANDLE, DWORD> access;  // every handle the folder holds open, with its access
  std::vector<std::pair<FILE_INFO_BY_HANDLE_CLASS, DWORD>> set_info;  // class, first four bytes
  std::vector<std::wstring> renamed_to;  // the name of every rename asked for
  // A non-zero error from these makes the call fail with it.
  std::function<DWORD(const std::wstring& name, DWORD access, DWORD disposition)> create_error;
  std::function<DWORD(FILE_INFO_BY_HANDLE_CLASS what)> set_error;
  std::function<DWORD(const std::wstring& name)> attributes_error;
  // The byte-range locks asked for (flags, offset, length), an error planted
  // at LockFileEx, what runs before it, and whether the lock file's removal
  // was asked for before each unlock.
  std::vector<std::string> locks;
  DWORD lock_error = 0;
  std::function<void()> before_lock;
  std::function<void()> before_unlock;
  std::vector<bool> removed_before_unlock;
  // A removal the system accepts and then leaves undone, as Wine does where
  // the Unix folder forbids it.
  bool removal_ignored = false;
  bool flush_fails = false;
  ULONG case_sensitive_flags = 0;  // reported for the folder when non-zero
  // Names that, where no entry stands under them, reach the entry of the
  // name given instead, as Wine finds a name in any spelling on a Linux
  // folder (here under another name, since a Windows program cannot make
  // two spellings there).
  std::map<std::wstring, std::wstring> any_spelling;
  // The lock files reported pending deletion, counted down at each look at
  // a lock handle's standard information.
  int lock_pending = 0;
  // The names of the renames asked for by the time of each unlock.
  std::vector<std::vector<std::wstring>> renamed_before_unlock;
  // The name that `name` reaches, as `any_spelling` says.
  std::wstring Reached(const wchar_t* name) const {
    const auto found = any_spelling.find(name);
    if (found == any_spelling.end() || GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) {
      return name;
    }
    return found->second;
  }
};

bool NeedsDeleteAccess(FILE_INFO_BY_HANDLE_CLASS what) {
  return what == FileRenameInfo || what == kRenameInfoEx || what == FileDispositionInfo ||
         what == kDispositionInfoEx;
}

Win32Calls SpiedCalls(Spy& spy) {
  Win32Calls calls = RealWin32Calls();
  const Win32Calls real = calls;
  calls.CreateFileW = [&spy, real](const wchar_t* name, DWORD access, DWORD share,
                                   DWORD disposition, DWORD flags) {
    if (spy.create_error) {
      if (const DWORD error = spy.create_error(name, access, disposition)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
      }
    }
    const HANDLE h = real.CreateFileW(spy.Reached(name).c_str(), access, share, disposition, flags);
    if (h != INVALID_HANDLE_VALUE) spy.access[h] = access;
    return h;
  };
  calls.FindFirstFileW = [&spy, real](const wchar_t* pattern, WIN32_FIND_DATAW* found) {
    return real.FindFirstFileW(spy.Reached(pattern).c_str(), found);
  };
  calls.CloseHandle = [&spy, real](HANDLE h) {
    spy.access.erase(h);
    return real.CloseHandle(h);
  };
  calls.SetFileInformationByHandle = [&spy, real](HANDLE h, FILE_INFO_BY_HANDLE_CLASS what,
                                                  void* info, DWORD size) {
    DWORD first = 0;
    memcpy(&first, info, size < sizeof first ? size : sizeof first);
    spy.set_info.emplace_back(what, first);
    if (what == FileRenameInfo || what == kRenameInfoEx) {
      const auto* rename = static_cast<const FILE_RENAME_INFO*>(info);
      spy.renamed_to.emplace_back(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
    }
    if (spy.set_error) {
      if (const DWORD error = spy.set_error(what)) {
        SetLastError(error);
        return FALSE;
      }
    }
    if (spy.removal_ignored && what == kDispositionInfoEx) {  // not offered, as under Wine
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (spy.removal_ignored && what == FileDispositionInfo) return TRUE;
    const auto held = spy.access.find(h);
    if (NeedsDeleteAccess(what) && (held == spy.access.end() || !(held->second & DELETE))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    return real.SetFileInformationByHandle(h, what, info, size);
  };
  calls.GetFileAttributesW = [&spy, real](const wchar_t* name) {
    if (spy.attributes_error) {
      if (const DWORD error = spy.attributes_error(name)) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
      }
    }
    return real.GetFileAttributesW(spy.Reached(name).c_str());
  };
  calls.FlushFileBuffers = [&spy, real](HANDLE h) {
    if (spy.flush_fails) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    return real.FlushFileBuffers(h);
  };
  calls.GetFileInformationByHandleEx = [&spy, real](HANDLE h, FILE_INFO_BY_HANDLE_CLASS what,
                                                    void* info, DWORD size) {
    if (what == kCaseSensitiveInfo && spy.case_sensitive_flags != 0) {
      static_cast<FILE_CASE_SENSITIVE_INFO*>(info)->Flags = spy.case_sensitive_flags;
      return TRUE;
    }
    if (!real.GetFileInformationByHandleEx(h, what, info, size)) return FALSE;
    if (what == FileStandardInfo && spy.lock_pending > 0) {
      --spy.lock_pending;
      static_cast<FILE_STANDARD_INFO*>(info)->DeletePending = TRUE;
    }
    return TRUE;
  };
  calls.LockFileEx = [&spy, real](HANDLE h, DWORD flags, DWORD low, DWORD high, OVERLAPPED* at) {
    spy.locks.push_back(std::to_string(flags) + " at " + std::to_string(at->Offset) + ":" +
                        std::to_string(at->OffsetHigh) + " for " + std::to_string(low) + ":" +
                        std::to_string(high));
    if (spy.before_lock) spy.before_lock();
    if (spy.lock_error) {
      SetLastError(spy.lock_error);
      return FALSE;
    }
    return real.LockFileEx(h, flags, low, high, at);
  };
  calls.UnlockFileEx = [&spy, real](HANDLE h, DWORD low, DWORD high, OVERLAPPED* at) {
    bool removed = false;
    for (const auto& [what, first] : spy.set_info) {
      removed = removed || what == FileDispositionInfo || what == kDispositionInfoEx;
    }
    spy.removed_before_unlock.push_back(removed);
    spy.renamed_before_unlock.push_back(spy.renamed_to);
    if (spy.before_unlock) spy.before_unlock();
    return real.UnlockFileEx(h, low, high, at);
  };
  return calls;
}

const char* CauseName(DiskCause cause) {
  static const char* const names[] = {"kNone",   "kMissing",     "kTaken",   "kNotAFile",
                                      "kDenied", "kHeld",        "kChanged", "kLockedByRun",
                                      "kNoLock", "kUnsupported", "kFailed",  "kUnchecked"};
  return names[static_cast<int>(cause)];
}

std::string Said(const DiskStatus& status) {
  return std::string(CauseName(status.cause)) + " on \"" + status.name + "\"";
}

bool ExpectStatus(Checks& checks, const DiskStatus& got, DiskCause cause, const std::string& name,
                  const std::string& what) {
  return checks.Expect(
      got.cause == cause && (cause == DiskCause::kNone || got.name == name),
      what + ": " + Said(got) + ", not " + CauseName(cause) + " on \"" + name + "\"");
}

// The identity of the file `name`, as the system gives it; zero when it
// cannot be opened.
FileIdentity IdentityOf(const std::string& name) {
  const HANDLE h = CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  FileIdentity identity;
  if (GetFileInformationByHandle(h, &info)) {
    identity =
        FileIdentity{info.dwVolumeSerialNumber,
                     (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }
  CloseHandle(h);
  return identity;
}

// A work file of the run, written and ready for the delivery.
File NewWork(Folder& folder, const std::string& bytes) {
  Opened created = folder.CreateNew(kWork);
  if (created.status.ok()) created.file.Write(bytes.data(), bytes.size());
  return std::move(created.file);
}

// --- Which failures are holds ---

// What the planted failure does to the folder's calls.
enum class Plant { kNone, kOpenFails, kOpenFailsAndPending, kRemovalIgnored };

struct HoldCase {
  const char* what;
  void (*set_up)();
  Plant plant;
  DWORD error;  // the planted open's error
  DiskStatus (*act)(Folder& folder);
  DiskCause cause;
  const char* name;
};

void NoSetUp() {}
void PutInput() { PutFile("in.txt", "input"); }
void PutReadOnly() {
  PutFile(kWork, "stale");
  SetFileAttributesW(Wide(kWork).c_str(), FILE_ATTRIBUTE_READONLY);
}
void PutStale() { PutFile(kWork, "stale"); }

DiskStatus OpenInput(Folder& folder) { return folder.OpenForReading("in.txt").status; }
DiskStatus CreateWork(Folder& folder) { return folder.CreateNew(kWork).status; }
DiskStatus RemoveWork(Folder& folder) { return folder.RemoveIfIs(kWork, IdentityOf(kWork)); }
DiskStatus RenameInput(Folder& folder) { return folder.Rename("in.txt", "out.txt"); }

void WhichFailuresAreHolds(Checks& checks, int& serial) {
  const HoldCase cases[] = {
      {"a sharing violation at an open", PutInput, Plant::kOpenFails, ERROR_SHARING_VIOLATION,
       OpenInput, DiskCause::kHeld, "in.txt"},
      {"a lock violation at an open", PutInput, Plant::kOpenFails, ERROR_LOCK_VIOLATION, OpenInput,
       DiskCause::kHeld, "in.txt"},
      {"a plain denial at an open", PutInput, Plant::kOpenFails, ERROR_ACCESS_DENIED, OpenInput,
       DiskCause::kDenied, "in.txt"},
      {"a delete-pending input, as Windows shows it", PutInput, Plant::kOpenFailsAndPending,
       ERROR_ACCESS_DENIED, OpenInput, DiskCause::kHeld, "in.txt"},
      {"a folder that refuses new files", NoSetUp, Plant::kOpenFails, ERROR_ACCESS_DENIED,
       CreateWork, DiskCause::kDenied, kWork},
      {"a delete-pending work file, as Windows shows it", PutStale, Plant::kOpenFailsAndPending,
       ERROR_ACCESS_DENIED, CreateWork, DiskCause::kHeld, kWork},
      {"a name taken by a file", PutStale, Plant::kNone, 0, CreateWork, DiskCause::kTaken, kWork},
      {"a sharing violation at a rename", PutInput, Plant::kOpenFails, ERROR_SHARING_VIOLATION,
       RenameInput, DiskCause::kHeld, "in.txt"},
      {"a folder that refuses removals", PutStale, Plant::kOpenFails, ERROR_ACCESS_DENIED,
       RemoveWork, DiskCause::kDenied, kWork},
      {"the removal of a read-only file", PutReadOnly, Plant::kNone, 0, RemoveWork,
       DiskCause::kDenied, kWork},
      {"a removal accepted and left undone, no program holding the file (Wine in a sticky or "
       "read-only folder)",
       PutStale, Plant::kRemovalIgnored, 0, RemoveWork, DiskCause::kDenied, kWork},
  };
  for (const HoldCase& c : cases) {
    ScratchFolder scratch(serial++);
    c.set_up();
    Spy spy;
    spy.removal_ignored = c.plant == Plant::kRemovalIgnored;
    if (c.plant == Plant::kOpenFails || c.plant == Plant::kOpenFailsAndPending) {
      const DWORD error = c.error;
      spy.create_error = [error](const std::wstring& name, DWORD, DWORD) {
        return name == L"." ? 0 : error;
      };
    }
    if (c.plant == Plant::kOpenFailsAndPending) {
      spy.attributes_error = [](const std::wstring&) -> DWORD { return ERROR_ACCESS_DENIED; };
    }
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    ExpectStatus(checks, c.act(*folder), c.cause, c.name, c.what);
    // The waiting folder waits on holds alone: it pauses 1, 2, 4 ... ms
    // while the failure lasts, and not at all for a denial.
    std::vector<unsigned> pauses;
    static std::vector<unsigned>* recorded;
    recorded = &pauses;
    WaitingFolder waiting(*folder, [](unsigned ms) { recorded->push_back(ms); });
    (void)c.act(waiting);  // only the pauses it made are looked at
    if (c.cause == DiskCause::kHeld) {
      checks.Expect(pauses.size() > 3 && pauses[0] == 1 && pauses[1] == 2 && pauses[2] == 4,
                    std::string(c.what) + ": the waiting folder waits with growing pauses");
    } else {
      checks.Expect(pauses.empty(), std::string(c.what) + ": the waiting folder does not wait");
    }
  }
}

// A scanner holds the stale work file sharing read, write and delete: the
// removal asks for POSIX semantics first; where the system does not offer
// them (Wine, an old Windows, a FAT volume) the name stays until the
// scanner lets go, and the removal and a new file under the name are holds
// until then, never a taken name.
void ARemovalPendingOnAScannerIsAHold(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutStale();
  Spy spy;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  Holder scanner(kWork, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  checks.Expect(scanner.holds(), "the scanner holds the stale work file");
  const FileIdentity stale = IdentityOf(kWork);
  const DiskStatus removed = folder->RemoveIfIs(kWork, stale);
  checks.Expect(!spy.set_info.empty() && spy.set_info[0].first == kDispositionInfoEx &&
                    spy.set_info[0].second ==
                        (FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS),
                "the removal asks for POSIX semantics first");
  if (Look(kWork) == "<absent>") {  // the system removed the name at once
    ExpectStatus(checks, removed, DiskCause::kNone, kWork, "the removal with POSIX semantics");
  } else {
    ExpectStatus(checks, removed, DiskCause::kHeld, kWork, "the removal pending on the scanner");
    ExpectStatus(checks, folder->CreateNew(kWork).status, DiskCause::kHeld, kWork,
                 "a new work file while the old one's removal is pending");
    scanner.Release();
    ExpectStatus(checks, folder->RemoveIfIs(kWork, stale), DiskCause::kNone, kWork,
                 "the removal once the scanner let go");
  }
  checks.Expect(Look(kWork) == "<absent>", "the stale work file is gone");
  ExpectStatus(checks, folder->CreateNew(kWork).status, DiskCause::kNone, kWork,
               "the new work file");
}

// --- What the delivery asks, and which file it names when it cannot move ---

// The delivery flushes, then renames the work file by its own handle to the
// target's name with ReplaceIfExists FALSE, in one request: it never asks
// for a replace, with or without POSIX semantics.
void TheDeliveryAsksForARenameThatNeverReplaces(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  Spy spy;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  File work = NewWork(*folder, "result");
  spy.set_info.clear();
  spy.renamed_to.clear();
  ExpectStatus(checks, folder->Deliver(work, kTarget), DiskCause::kNone, kTarget,
               "the delivery to a free name");
  checks.Expect(spy.set_info.size() == 1 && spy.set_info[0].first == FileRenameInfo &&
                    spy.set_info[0].second == 0,
                "one request: FileRenameInfo with ReplaceIfExists FALSE");
  checks.Expect(spy.renamed_to == std::vector<std::wstring>{Wide(kTarget)},
                "the rename names the target itself");
  checks.Expect(Look(kTarget) == "result" && Look(kWork) == "<absent>",
                "the result under the target alone");
  checks.Expect(!work.is_open() && spy.access.empty(), "every handle closed");
}

struct DeliveryCase {
  const char* what;
  bool put_target;
  DWORD target_share;  // a holder on the target sharing this, unless ~0
  bool target_read_only;
  DWORD rename_error;  // planted at the rename through the handle, unless 0
  DiskCause cause;
  const char* name;
};

void TheDeliveryNamesWhatKeptItOut(Checks& checks, int& serial) {
  const DWORD kNoHolder = ~0u;
  const DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DeliveryCase cases[] = {
      {"a target taken by a file", true, kNoHolder, false, 0, DiskCause::kTaken, kTarget},
      {"a target held by a scanner that shares everything", true, kAll, false, 0, DiskCause::kTaken,
       kTarget},
      {"a target held without delete sharing", true, FILE_SHARE_READ, false, 0, DiskCause::kTaken,
       kTarget},
      {"a read-only target", true, kNoHolder, true, 0, DiskCause::kTaken, kTarget},
      {"the work file held, no target", false, kNoHolder, false, ERROR_SHARING_VIOLATION,
       DiskCause::kHeld, kWork},
      {"the move refused, no target, no program holding the work file (Wine in a sticky folder)",
       false, kNoHolder, false, ERROR_ACCESS_DENIED, DiskCause::kDenied, kWork},
  };
  for (const DeliveryCase& c : cases) {
    ScratchFolder scratch(serial++);
    if (c.put_target) PutFile(kTarget, "input");
    if (c.target_read_only) SetFileAttributesW(Wide(kTarget).c_str(), FILE_ATTRIBUTE_READONLY);
    Spy spy;
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    File work = NewWork(*folder, "result");
    Holder holder(kTarget, c.target_share == kNoHolder ? 0 : c.target_share);
    if (c.target_share == kNoHolder) holder.Release();
    if (c.rename_error != 0) {
      const DWORD error = c.rename_error;
      spy.set_error = [error](FILE_INFO_BY_HANDLE_CLASS what) -> DWORD {
        return what == FileRenameInfo || what == kRenameInfoEx ? error : 0;
      };
    }
    const std::string what = c.what;
    ExpectStatus(checks, folder->Deliver(work, kTarget), c.cause, c.name, what);
    checks.Expect(Look(kTarget) == (c.put_target ? "input" : "<absent>"),
                  what + ": the target as it was");
    checks.Expect(Look(kWork) == "result", what + ": the result under the work name");
    checks.Expect(work.is_open() == (c.cause == DiskCause::kHeld),
                  what + ": the work file open for a second try exactly when held");
    if (c.cause != DiskCause::kHeld) continue;
    spy.set_error = nullptr;
    ExpectStatus(checks, folder->Deliver(work, kTarget), DiskCause::kNone, kTarget,
                 what + ": the second try once the hold is over");
    checks.Expect(Look(kTarget) == "result" && Look(kWork) == "<absent>",
                  what + ": the result under the target's name alone");
  }
}

// --- RemoveIfIs compares the entry on its handle ---

void TheRemovalRemovesOnlyTheFileGiven(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutFile(kWork, "stale");
  PutFile("other.txt", "other");
  CreateDirectoryW(L"dir", nullptr);
  Spy spy;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  const FileIdentity other = IdentityOf("other.txt");
  ExpectStatus(checks, folder->RemoveIfIs(kWork, other), DiskCause::kChanged, kWork,
               "the removal given another file's identity");
  ExpectStatus(checks, folder->RemoveIfIs("dir", IdentityOf("dir")), DiskCause::kChanged, "dir",
               "the removal of a directory");
  checks.Expect(spy.set_info.empty(), "no removal asked of the system for either");
  checks.Expect(Look(kWork) == "stale", "the stale work file stays");
  ExpectStatus(checks, folder->RemoveIfIs(kWork, IdentityOf(kWork)), DiskCause::kNone, kWork,
               "the removal given the file's own identity");
  checks.Expect(Look(kWork) == "<absent>" && Look("other.txt") == "other",
                "the one file gone, the other kept");
  checks.Expect(spy.access.empty(), "every handle the folder opened is closed");
}

// --- The access the renames and removals by handle need ---

void RenamesAndRemovalsHaveDeleteAccess(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutFile("in.txt", "input");
  PutFile("old.txt", "old");
  Spy spy;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  ExpectStatus(checks, folder->Rename("in.txt", "VXK_x2x2.$$"), DiskCause::kNone, "VXK_x2x2.$$",
               "a rename through a handle");
  ExpectStatus(checks, folder->RemoveIfIs("old.txt", IdentityOf("old.txt")), DiskCause::kNone,
               "old.txt", "a removal through a handle");
  File work = NewWork(*folder, "result");
  ExpectStatus(checks, folder->Deliver(work, kTarget), DiskCause::kNone, kTarget,
               "the delivery through the work file's handle");
  checks.Expect(
      Look(kTarget) == "result" && Look("old.txt") == "<absent>" && Look("VXK_x2x2.$$") == "input",
      "the folder after the renames and the removal");
  checks.Expect(spy.access.empty(), "every handle the folder opened is closed");
}

// --- A failed flush ---

void AFailedFlushChangesNoName(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  Spy spy;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  File work = NewWork(*folder, "result");
  spy.flush_fails = true;
  const DiskStatus delivered = folder->Deliver(work, kTarget);
  checks.Expect(delivered.op == DiskOp::kFlush && delivered.cause == DiskCause::kFailed,
                "the delivery fails at the flush: " + Said(delivered));
  checks.Expect(Look(kTarget) == "<absent>" && Look(kWork) == "result", "no name changed");
  checks.Expect(!work.is_open(), "the work file closed");
}

// --- The state of an open file ---

// A rewrite in place at the same size changes the time of the last write
// and neither the creation time nor the size: the system's answer here
// moves the last write on by one step at each call after the first, and
// the state the change check compares must move with it.
void ARewriteInPlaceChangesTheState(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutFile("in.txt", "input");
  Win32Calls calls = RealWin32Calls();
  auto asked = std::make_shared<int>(0);
  calls.GetFileInformationByHandle = [real = calls.GetFileInformationByHandle, asked](
                                         HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
    if (!real(h, info)) return FALSE;
    info->ftLastWriteTime.dwLowDateTime += static_cast<DWORD>((*asked)++);
    return TRUE;
  };
  std::unique_ptr<Folder> folder = NewWin32Folder(calls);
  Opened input = folder->OpenForReading("in.txt");
  checks.Expect(input.status.ok(), "the input opens: " + Said(input.status));
  const Observed before = input.file.State();
  const Observed after = input.file.State();
  checks.Expect(before.status.ok() && after.status.ok(), "the state is read");
  checks.Expect(
      before.state.size == after.state.size && before.state.identity == after.state.identity,
      "the same file at the same size");
  checks.Expect(before.state != after.state, "a later last write is another state");
}

// --- Every call of the table failing in turn ---

// Which call fails: the `at`-th call of `entry` once armed.
struct Sweep {
  std::string entry;
  int at = 0;
  bool armed = false;
  std::map<std::string, int> counts;
  bool Fails(const char* name) {
    if (!armed) return false;
    return ++counts[name] == at && entry == name;
  }
};

// `real`, failing with ERROR_IO_DEVICE where the sweep says so; a handle
// the failing CloseHandle was given is closed all the same.
template <typename R, typename... A>
std::function<R(A...)> Failing(const std::shared_ptr<Sweep>& sweep, const char* name,
                               std::function<R(A...)> real,
                               typename std::function<R(A...)>::result_type failed) {
  const bool after = std::string(name) == "CloseHandle";
  return [sweep, name, real, failed, after](A... args) -> R {
    if (after) {
      const R result = real(args...);
      if (!sweep->Fails(name)) return result;
      SetLastError(ERROR_IO_DEVICE);
      return failed;
    }
    if (!sweep->Fails(name)) return real(args...);
    SetLastError(ERROR_IO_DEVICE);
    return failed;
  };
}

// Every call of the table through the sweep, from the table's one list.
Win32Calls SweptCalls(const std::shared_ptr<Sweep>& sweep) {
  Win32Calls calls = RealWin32Calls();
#define SB_SWEPT(name, result, parameters, failed) \
  calls.name = Failing(sweep, #name, calls.name, failed);
  SB_WIN32_CALLS(SB_SWEPT)
#undef SB_SWEPT
  return calls;
}

// One operation on a fresh folder with the `at`-th call of `entry` failing
// (none where `at` is 0): returns the calls counted; a broken promise goes
// to `checks`. `op` is "Deliver", "RemoveIfIs", or "Lock" (the lock taken
// and let go).
std::map<std::string, int> SweepOnce(const std::string& op, const std::string& entry, int at,
                                     Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  auto sweep = std::make_shared<Sweep>();
  sweep->entry = entry;
  sweep->at = at;
  const std::string where =
      op + ", " + (at ? entry + " call " + std::to_string(at) : "nothing") + " failing";
  {
    std::unique_ptr<Folder> folder = NewWin32Folder(SweptCalls(sweep));
    if (op == "Deliver") {
      File work = NewWork(*folder, "result");
      sweep->armed = true;
      const DiskStatus delivered = folder->Deliver(work, kTarget);
      sweep->armed = false;
      const bool moved = Look(kTarget) == "result" && Look(kWork) == "<absent>";
      const bool kept = Look(kWork) == "result" && Look(kTarget) == "<absent>";
      checks.Expect(delivered.ok() ? moved : kept,
                    where + ": " + Said(delivered) + " with the result under exactly one name");
      checks.Expect(!work.is_open() || delivered.held(), where + ": the work file closed");
    } else if (op == "RemoveIfIs") {
      PutFile(kWork, "stale");
      const FileIdentity stale = IdentityOf(kWork);
      sweep->armed = true;
      const DiskStatus removed = folder->RemoveIfIs(kWork, stale);
      sweep->armed = false;
      // A hold is tried again, and the next try tells whether the name went.
      checks.Expect(
          removed.held() || (removed.ok() ? Look(kWork) == "<absent>" : Look(kWork) == "stale"),
          where + ": " + Said(removed) + " as the folder stands");
    } else {
      sweep->armed = true;
      const DiskStatus locked = folder->Lock();
      folder->Unlock();
      sweep->armed = false;
      // A failing call is never taken for another run, and only a failing
      // call of the lock file's removal may leave the file behind.
      checks.Expect(locked.cause != DiskCause::kLockedByRun,
                    where + ": " + Said(locked) + ", not another run's lock");
      const bool removal = entry == "SetFileInformationByHandle";
      checks.Expect(!Stands(kLockName) || removal, where + ": the lock file stayed behind");
    }
  }
  if (Stands(kLockName)) DeleteFileW(Wide(kLockName).c_str());
  return sweep->counts;
}

void EveryFailedCallLosesNothing(Checks& checks, int& serial) {
  int swept = 0;
  std::set<std::string> called;
  for (const char* op : {"Deliver", "RemoveIfIs", "Lock"}) {
    for (const auto& [entry, count] : SweepOnce(op, "", 0, checks, serial)) {
      called.insert(entry);
      for (int at = 1; at <= count; ++at) {
        SweepOnce(op, entry, at, checks, serial);
        ++swept;
      }
    }
  }
  checks.Expect(swept > 10, "the sweep failed " + std::to_string(swept) + " calls");
  checks.Expect(called.count("LockFileEx") && called.count("UnlockFileEx"),
                "the sweep fails the lock's calls too");
}

// --- The folder's lock ---

// The folder under another name, where this system has one: under Wine, the
// Unix path of the folder on drive Z:, Wine's drive for the Unix root.
std::wstring UnderDriveZ(const std::wstring& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) return L"";
  char* name = unix_name(path.c_str());
  if (!name) return L"";
  std::wstring z = L"Z:";
  for (const char* c = name; *c != '\0'; ++c)
    z.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  HeapFree(GetProcessHeap(), 0, name);
  return z;
}

// Another run: the lock taken in a thread of its own, with a folder and a
// handle of its own, as another process would.
struct OtherRun {
  std::wstring path;
  DiskStatus status;
  std::string folder_path;
};

DWORD WINAPI LockAsAnotherRun(void* data) {
  auto* run = static_cast<OtherRun*>(data);
  std::unique_ptr<Folder> folder = NewWin32Folder(RealWin32Calls());
  run->status = folder->Lock();
  run->folder_path = folder->Path();
  return 0;
}

// Runs LockAsAnotherRun in the folder `path`; the current folder is the
// process's, so the case enters it for the other run and comes back.
OtherRun LockIn(const std::wstring& path, const std::wstring& back) {
  OtherRun run;
  run.path = path;
  if (!SetCurrentDirectoryW(path.c_str())) return run;
  const HANDLE thread = CreateThread(nullptr, 0, LockAsAnotherRun, &run, 0, nullptr);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  SetCurrentDirectoryW(back.c_str());
  return run;
}

// True when the byte of the lock file under its name is locked: a lock of
// another handle fails on it.
bool LockFileLocked() {
  const HANDLE h = CreateFileW(Wide(kLockName).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockByteOffset);
  const bool locked =
      !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
  if (!locked) UnlockFileEx(h, 0, 1, 0, &at);
  CloseHandle(h);
  return locked;
}

// The name a run moves its lock file to as it lets the lock go.
std::wstring OwnLockName() {
  return Wide(kLockName) + L"~" + std::to_wstring(GetCurrentProcessId());
}

// The lock is one byte of the lock file, which stands while a run holds it:
// another run in the folder, under any spelling of its path, is kept out;
// a run in another folder is not (two folders on one volume, which some
// file systems give one file ID, never share a lock); and the holder removes
// the file before it lets the byte go.
void TheLockIsAByteOfTheLockFile(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  Spy first_spy;
  std::unique_ptr<Folder> first = NewWin32Folder(SpiedCalls(first_spy));
  ExpectStatus(checks, first->Lock(), DiskCause::kNone, "", "the first run's lock");
  const std::string one_byte = std::to_string(LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY) +
                               " at " + std::to_string(kLockByteOffset) + ":0 for 1:0";
  checks.Expect(first_spy.locks == std::vector<std::string>{one_byte},
                "one exclusive lock of one byte, failing at once");
  checks.Expect(Look(kLockName) == "" && LockFileLocked(),
                "the lock file stands, empty, with its byte locked");

  std::wstring upper = scratch.path();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  std::vector<std::pair<std::string, std::wstring>> spellings = {{"in upper case", upper}};
  const std::wstring z = UnderDriveZ(scratch.path());
  if (!z.empty()) spellings.push_back({"on drive Z:", z});
  for (const auto& [what, path] : spellings) {
    const OtherRun run = LockIn(path, scratch.path());
    if (!checks.Expect(!run.folder_path.empty(), "entering the folder " + what)) continue;
    ExpectStatus(checks, run.status, DiskCause::kLockedByRun, run.folder_path,
                 "a second run in the folder " + what);
  }

  CreateDirectoryW(L"other", nullptr);
  const OtherRun other = LockIn(scratch.path() + L"\\other", scratch.path());
  ExpectStatus(checks, other.status, DiskCause::kNone, "", "a run in another folder");
  first->Unlock();
  checks.Expect(first_spy.removed_before_unlock == std::vector<bool>{true},
                "the lock file's removal asked for before the byte is let go");
  checks.Expect(first_spy.renamed_before_unlock.size() == 1 &&
                    first_spy.renamed_before_unlock[0] == std::vector<std::wstring>{OwnLockName()},
                "the lock file moved to the run's own name before the byte is let go");
  checks.Expect(Look(kLockName) == "<absent>", "no lock file after Unlock");
  ExpectStatus(checks, LockIn(scratch.path(), scratch.path()).status, DiskCause::kNone, "",
               "a run after the first let go");
  checks.Expect(Look(kLockName) == "<absent>", "no lock file after the second run");
  RemoveDirectoryW(L"other");
}

// What the system answers at the lock file's create, open and lock, and the
// status the run gets: another run's lock, no locks on the file system, a
// folder where no file may be made (the run goes on without a lock), or a
// lock file the run may not use. The lock file stays only where another run
// may hold it, or the run did not make it.
void TheLockTellsAnotherRunFromNoLocks(Checks& checks, int& serial) {
  struct Case {
    const char* what;
    const char* before;  // "": no lock file; "file", "hard link" or "directory"
    DWORD create_error;  // of the lock file's create, unless 0
    DWORD open_error;    // of the open of one that stands, unless 0
    DWORD lock_error;    // of LockFileEx, unless 0
    DiskCause cause;
    bool file_stays;
  };
  const Case cases[] = {
      {"another run's lock", "", 0, 0, ERROR_LOCK_VIOLATION, DiskCause::kLockedByRun, true},
      {"no locks on the file system (ERROR_NOT_SUPPORTED)", "", 0, 0, ERROR_NOT_SUPPORTED,
       DiskCause::kUnsupported, false},
      {"no locks (ERROR_INVALID_FUNCTION)", "", 0, 0, ERROR_INVALID_FUNCTION,
       DiskCause::kUnsupported, false},
      {"no locks, a lock file left", "file", 0, 0, ERROR_NOT_SUPPORTED, DiskCause::kUnsupported,
       true},
      {"a lock that fails otherwise", "", 0, 0, ERROR_INVALID_HANDLE, DiskCause::kNoLock, false},
      {"a folder where no file may be made", "", ERROR_ACCESS_DENIED, 0, 0, DiskCause::kUnsupported,
       false},
      {"a write-protected medium", "", ERROR_WRITE_PROTECT, 0, 0, DiskCause::kUnsupported, false},
      {"another user's lock file", "file", 0, ERROR_ACCESS_DENIED, 0, DiskCause::kNoLock, true},
      {"a directory under the lock file's name", "directory", 0, 0, 0, DiskCause::kNoLock, true},
      {"a link that leads nowhere under the lock file's name, as Wine opens it", "file",
       ERROR_FILE_EXISTS, ERROR_FILE_NOT_FOUND, 0, DiskCause::kNoLock, true},
      {"a second name of the exchange file under the lock file's name", "hard link", 0, 0, 0,
       DiskCause::kNoLock, true},
      {"a lock file a killed run left", "file", 0, 0, 0, DiskCause::kNone, true},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch(serial++);
    const std::string before = c.before;
    if (before == "file") PutFile(kLockName, "");
    if (before == "directory") CreateDirectoryW(Wide(kLockName).c_str(), nullptr);
    if (before == "hard link") {
      PutFile("vxk_temp.txt", "input");
      if (!CreateHardLinkW(Wide(kLockName).c_str(), L"vxk_temp.txt", nullptr)) continue;  // FAT
    }
    Spy spy;
    spy.create_error = [c](const std::wstring& name, DWORD, DWORD disposition) -> DWORD {
      if (name != Wide(kLockName)) return 0;
      return disposition == CREATE_NEW      ? c.create_error
             : disposition == OPEN_EXISTING ? c.open_error
                                            : 0;
    };
    spy.lock_error = c.lock_error;
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    const std::string what = c.what;
    ExpectStatus(checks, folder->Lock(), c.cause, folder->Path(), what);
    const bool stands = Stands(kLockName);
    checks.Expect(stands == c.file_stays,
                  what + ": the lock file " + (stands ? "stands" : "is gone") + " while locked");
    folder->Unlock();
    const bool stays = c.file_stays && c.cause != DiskCause::kNone;
    checks.Expect(Stands(kLockName) == stays, what + ": after Unlock");
    if (before == "hard link") {
      checks.Expect(Look("vxk_temp.txt") == "input" && Look(kLockName) == "input",
                    what + ": both names of the file stand, untouched");
    }
    if (before == "directory") RemoveDirectoryW(Wide(kLockName).c_str());
  }
}

// A holder let the lock file go just after this run opened it (here it is
// moved away, as a removal would take its name): the run's lock is on a file
// no longer under the name, so it starts again with the file under the name.
// A lock file pending deletion, as Windows shows it, is tried again too.
void ALockFileLetGoIsTakenAgain(Checks& checks, int& serial) {
  {
    ScratchFolder scratch(serial++);
    Spy spy;
    spy.before_lock = [&spy] {
      if (spy.locks.size() == 1) MoveFileW(Wide(kLockName).c_str(), L"moved");
    };
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    ExpectStatus(checks, folder->Lock(), DiskCause::kNone, "", "the lock after the move");
    checks.Expect(spy.locks.size() == 2, "two locks: " + std::to_string(spy.locks.size()));
    checks.Expect(LockFileLocked(), "the file under the name is the one locked");
    folder->Unlock();
    checks.Expect(Look(kLockName) == "<absent>" && Look("moved") == "",
                  "the lock file gone, the moved file left");
    DeleteFileW(L"moved");
  }
  {
    // Another run made a new lock file in between and holds it: the run
    // that starts again is kept out, and leaves both files alone, the new
    // one under the name and the one that lost it.
    ScratchFolder scratch(serial++);
    Spy spy;
    HANDLE other = INVALID_HANDLE_VALUE;
    spy.before_lock = [&spy, &other] {
      if (spy.locks.size() != 1) return;
      MoveFileW(Wide(kLockName).c_str(), L"moved");
      other = CreateFileW(Wide(kLockName).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(kLockByteOffset);
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    };
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    ExpectStatus(checks, folder->Lock(), DiskCause::kLockedByRun, folder->Path(),
                 "the lock while another run holds the new lock file");
    checks.Expect(Stands(kLockName) && Stands("moved"),
                  "the other run's lock file stays, and so does the moved one");
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    DeleteFileW(L"moved");
  }
  ScratchFolder scratch(serial++);
  Spy spy;
  int refused = 0;
  spy.create_error = [&refused](const std::wstring& name, DWORD, DWORD) -> DWORD {
    return name == Wide(kLockName) && refused++ < 3 ? ERROR_ACCESS_DENIED : 0;
  };
  spy.attributes_error = [&refused](const std::wstring& name) -> DWORD {
    return name == Wide(kLockName) && refused <= 3 ? ERROR_ACCESS_DENIED : 0;
  };
  PutFile(kLockName, "");  // listed, as a name pending deletion is
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  ExpectStatus(checks, folder->Lock(), DiskCause::kNone, "",
               "the lock once the pending lock file went");
  checks.Expect(refused > 3, "the lock file's open tried again");
  folder->Unlock();
}

// The lock file's name goes while the byte is still held, even where no
// removal takes a name away before a close (Wine; and NTFS with POSIX
// semantics, where the name goes when the deleting handle closes): the file
// moves to a name of the run's own through its handle, the next one where
// that is taken, and is removed from there. A lock file marked pending
// deletion is no lock: the run starts again on the file under the name.
void TheLockLetsItsNameGoBeforeItsByte(Checks& checks, int& serial) {
  for (const bool taken : {false, true}) {
    const std::string what = taken ? "the run's own name taken" : "the run's own name free";
    ScratchFolder scratch(serial++);
    const std::wstring own_wide = OwnLockName();
    const std::string own(own_wide.begin(), own_wide.end());
    if (taken) PutFile(own, "another file");
    Spy spy;
    std::vector<bool> named;
    spy.before_unlock = [&named] { named.push_back(Stands(kLockName)); };
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    ExpectStatus(checks, folder->Lock(), DiskCause::kNone, "", what + ": the lock");
    folder->Unlock();
    checks.Expect(named == std::vector<bool>{false}, what + ": no lock file named at the unlock");
    checks.Expect(!Stands(kLockName) && !Stands(own + "a"), what + ": no lock file left");
    checks.Expect(Look(own) == (taken ? "another file" : "<absent>"),
                  what + ": the run's own name as it was");
  }
  ScratchFolder scratch(serial++);
  Spy spy;
  spy.lock_pending = 1;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  ExpectStatus(checks, folder->Lock(), DiskCause::kNone, "", "the lock after a pending lock file");
  checks.Expect(spy.locks.size() == 2,
                "the lock file pending deletion is let go and the next one locked: " +
                    std::to_string(spy.locks.size()) + " locks");
  folder->Unlock();
}

// A name this folder's removal left pending (a scanner holds the file, and
// the system offers no POSIX semantics), which Windows then refuses to open
// at all, is pending, not refused: the waiting folder waits for it, and the
// removal ends once the scanner lets go.
Holder* pending_scanner = nullptr;
Spy* pending_spy = nullptr;
std::vector<unsigned>* pending_pauses = nullptr;
void PauseUntilTheScannerLetsGo(unsigned ms) {
  pending_pauses->push_back(ms);
  if (pending_pauses->size() == 3) {
    pending_scanner->Release();
    pending_spy->create_error = nullptr;
  }
}

void ANamePendingThatWindowsRefusesToOpenIsWaitedFor(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutStale();
  Spy spy;
  spy.set_error = [](FILE_INFO_BY_HANDLE_CLASS what) -> DWORD {
    return what == kDispositionInfoEx ? ERROR_INVALID_PARAMETER : 0;
  };
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  Holder scanner(kWork, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  const FileIdentity stale = IdentityOf(kWork);
  ExpectStatus(checks, folder->RemoveIfIs(kWork, stale), DiskCause::kHeld, kWork,
               "the removal pending on the scanner");
  spy.create_error = [](const std::wstring& name, DWORD, DWORD) -> DWORD {
    return name == Wide(kWork) ? ERROR_ACCESS_DENIED : 0;  // as Windows refuses a pending name
  };
  ExpectStatus(checks, folder->CreateNew(kWork).status, DiskCause::kHeld, kWork,
               "a new work file under the pending name that cannot be opened");
  std::vector<unsigned> pauses;
  pending_scanner = &scanner;
  pending_spy = &spy;
  pending_pauses = &pauses;
  WaitingFolder waiting(*folder, PauseUntilTheScannerLetsGo);
  ExpectStatus(checks, waiting.RemoveIfIs(kWork, stale), DiskCause::kNone, kWork,
               "the removal waited for");
  checks.Expect(pauses == std::vector<unsigned>{1, 2, 4}, "three pauses, until the scanner let go");
  checks.Expect(Look(kWork) == "<absent>", "the stale work file gone");
}

// Where a name that no entry has in exactly its spelling reaches another
// entry (a Linux folder under Wine, where vxk_temp.$$$ answers to
// VXK_TEMP.$$$ once that is gone), the removal is done when the name no
// longer reaches the file removed, and a new file under the name is refused
// as taken by the entry the folder stores there.
void ANameThatAnotherEntryAnswersToAfterTheRemoval(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutStale();
  PutFile("other.$$$", "another program's");
  Spy spy;
  spy.any_spelling[Wide(kWork)] = L"other.$$$";
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  ExpectStatus(checks, folder->RemoveIfIs(kWork, IdentityOf(kWork)), DiskCause::kNone, kWork,
               "the removal, another entry answering to the name after it");
  ExpectStatus(checks, folder->CreateNew(kWork).status, DiskCause::kTaken, "other.$$$",
               "a new work file where another entry answers to the name");
  checks.Expect(Look("other.$$$") == "another program's", "the other entry untouched");
}

// A rename onto a second name (a hard link) of the same file is refused as
// taken, whatever the system says: Wine reports it done and changes nothing.
void ARenameOntoASecondNameOfTheSameFileIsTaken(Checks& checks, int& serial) {
  ScratchFolder scratch(serial++);
  PutFile("in.txt", "input");
  if (!CreateHardLinkW(L"also.txt", L"in.txt", nullptr)) return;  // no hard links here
  Spy spy;
  std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
  ExpectStatus(checks, folder->Rename("in.txt", "also.txt"), DiskCause::kTaken, "also.txt",
               "the rename onto a second name of the file");
  checks.Expect(Look("in.txt") == "input" && Look("also.txt") == "input", "both names stand");
  checks.Expect(spy.access.empty(), "every handle the folder opened is closed");
}

// --- Whether the folder tells letter cases apart ---

void TheLookTellsWhetherCasesAreApart(Checks& checks, int& serial) {
  const std::vector<std::string> names = {"vxk_temp.txt"};
  {
    ScratchFolder scratch(serial++);
    PutFile("vxk_temp.txt", "input");
    Spy spy;
    std::unique_ptr<Folder> folder = NewWin32Folder(SpiedCalls(spy));
    const FolderLook look = folder->LookUp(names);
    checks.Expect(look.status.ok() && look.entries.size() == 1 && !look.tells_case_apart,
                  "one entry, no case-sensitive flag: the folder ignores letter case");
    spy.case_sensitive_flags = 1;  // FILE_CS_FLAG_CASE_SENSITIVE_DIR
    checks.Expect(folder->LookUp(names).tells_case_apart,
                  "the folder's case-sensitive flag: it tells letter cases apart");
  }
  ScratchFolder scratch(serial++);
  PutFile("vxk_temp.txt", "input");
  PutFile("VXK_TEMP.TXT", "old");
  if (Look("vxk_temp.txt") != "input" || Look("VXK_TEMP.TXT") != "old") return;  // Windows
  Spy spy;
  const FolderLook look = NewWin32Folder(SpiedCalls(spy))->LookUp(names);
  checks.Expect(look.entries.size() == 2 && look.tells_case_apart,
                "two entries that differ in letter case alone: the folder tells them apart");
}

int RunAll() {
  struct Case {
    const char* name;
    void (*run)(Checks&, int&);
  };
  const Case cases[] = {
      {"WhichFailuresAreHolds", WhichFailuresAreHolds},
      {"ARemovalPendingOnAScannerIsAHold", ARemovalPendingOnAScannerIsAHold},
      {"TheDeliveryAsksForARenameThatNeverReplaces", TheDeliveryAsksForARenameThatNeverReplaces},
      {"TheDeliveryNamesWhatKeptItOut", TheDeliveryNamesWhatKeptItOut},
      {"TheRemovalRemovesOnlyTheFileGiven", TheRemovalRemovesOnlyTheFileGiven},
      {"RenamesAndRemovalsHaveDeleteAccess", RenamesAndRemovalsHaveDeleteAccess},
      {"AFailedFlushChangesNoName", AFailedFlushChangesNoName},
      {"ARewriteInPlaceChangesTheState", ARewriteInPlaceChangesTheState},
      {"EveryFailedCallLosesNothing", EveryFailedCallLosesNothing},
      {"TheLockIsAByteOfTheLockFile", TheLockIsAByteOfTheLockFile},
      {"TheLockTellsAnotherRunFromNoLocks", TheLockTellsAnotherRunFromNoLocks},
      {"ALockFileLetGoIsTakenAgain", ALockFileLetGoIsTakenAgain},
      {"TheLockLetsItsNameGoBeforeItsByte", TheLockLetsItsNameGoBeforeItsByte},
      {"ANamePendingThatWindowsRefusesToOpenIsWaitedFor",
       ANamePendingThatWindowsRefusesToOpenIsWaitedFor},
      {"ANameThatAnotherEntryAnswersToAfterTheRemoval",
       ANameThatAnotherEntryAnswersToAfterTheRemoval},
      {"ARenameOntoASecondNameOfTheSameFileIsTaken", ARenameOntoASecondNameOfTheSameFileIsTaken},
      {"TheLookTellsWhetherCasesAreApart", TheLookTellsWhetherCasesAreApart},
  };
  int failed = 0;
  int serial = 0;
  for (const Case& c : cases) {
    Checks checks;
    c.run(checks, serial);
    if (checks.failed().empty()) {
      std::printf("ok      %s\n", c.name);
      continue;
    }
    ++failed;
    std::printf("FAILED  %s\n", c.name);
    for (const std::string& what : checks.failed()) std::printf("        %s\n", what.c_str());
  }
  std::printf("The Windows folder through its calls: %d cases, %d failed\n",
              static_cast<int>(sizeof cases / sizeof cases[0]), failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sb

int main() { return sb::RunAll(); }
