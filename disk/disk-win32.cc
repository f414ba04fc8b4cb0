// File access on Windows. The file system itself ignores letter case and a
// plain move refuses an existing target, so names pass through unchanged.
// Files are opened as Win32 handles; a FileId is an index into the disk's
// table of open handles.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/ascii.h"
#include "disk/buffered_disk.h"

namespace sb {
namespace {

// The tool's file names are ASCII.
std::wstring Wide(const char* name) { return std::wstring(name, name + strlen(name)); }

// A short key for a folder's path that every spelling of it shares: its
// 64-bit FNV-1a hash of the upper-case path, in hexadecimal (a kernel object's
// name is shorter than a path may be).
std::string FolderKey(const std::string& folder) {
  unsigned long long hash = 14695981039346656037ull;
  for (char c : folder) {
    hash ^= static_cast<unsigned char>(AsciiUpper(c));
    hash *= 1099511628211ull;
  }
  std::string key(16, '0');
  for (size_t i = key.size(); i-- > 0; hash >>= 4) key[i] = "0123456789abcdef"[hash & 15];
  return key;
}

// The path the system gives the open handle `h`; empty when it cannot say.
std::wstring FinalPath(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()),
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
bool IsEntryItself(HANDLE h, const char* name) {
  HANDLE folder = CreateFileW(L".", FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return true;
  std::wstring expected = FinalPath(folder);
  CloseHandle(folder);
  const std::wstring entry = FinalPath(h);
  if (expected.empty() || entry.empty()) return true;
  if (expected.back() != L'\\') expected += L'\\';
  if (entry.size() != expected.size() + strlen(name) ||
      entry.compare(0, expected.size(), expected) != 0) {
    return false;
  }
  // The stored spelling may differ from `name` in letter case alone.
  for (size_t i = 0; name[i] != '\0'; ++i) {
    const wchar_t c = entry[expected.size() + i];
    if (c > 0x7f || AsciiUpper(static_cast<char>(c)) != AsciiUpper(name[i])) return false;
  }
  return true;
}

// Opens the entry `name` itself with `access`, for a rename or a removal
// through the handle: a link as the link, and a folder as well, sharing
// everything so that the open holds no one else up. INVALID_HANDLE_VALUE
// with the system's error when it cannot be opened, and with
// ERROR_CANT_ACCESS_FILE when the handle would reach another entry than
// `name` (see IsEntryItself).
HANDLE OpenEntryItself(const char* name, DWORD access) {
  HANDLE h = CreateFileW(
      Wide(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE || IsEntryItself(h, name)) return h;
  CloseHandle(h);
  SetLastError(ERROR_CANT_ACCESS_FILE);
  return INVALID_HANDLE_VALUE;
}

// Renames the file open as `h` to `to` in its folder, replacing an entry
// there (a link itself) when `replace`.
bool RenameHandle(HANDLE h, const char* to, bool replace) {
  const std::wstring target = Wide(to);
  std::vector<char> storage(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  memcpy(info->FileName, target.c_str(), info->FileNameLength);
  return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(storage.size())) !=
         0;
}

class Win32Disk : public BufferedDisk {
 public:
  std::string HeldName() override { return held_; }

  FileId OpenForReading(const char* name) override {
    held_.clear();
    HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed(name), kNoFile;
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a device or a pipe, never a file's records
      CloseHandle(h);
      return kNoFile;
    }
    return Keep(h);
  }

  FileId CreateNew(const char* name) override {
    held_.clear();
    if (!RemoveStaleEntry(name)) return Failed(name), kNoFile;
    // DELETE access lets the delivery rename the file through this handle.
    HANDLE h =
        CreateFileW(Wide(name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed(name), kNoFile;
    return Keep(h);
  }

  long Read(FileId f, void* buf, size_t n) override {
    DWORD got = 0;
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!ReadFile(Handle(f), buf, want, &got, nullptr)) return -1;
    return static_cast<long>(got);
  }

  bool WriteThrough(FileId f, const void* buf, size_t n) override {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
      DWORD put = 0;
      const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
      if (!WriteFile(Handle(f), p, want, &put, nullptr) || put == 0) return false;
      p += put;
      n -= put;
    }
    return true;
  }

  bool CloseThrough(FileId f) override {
    HANDLE h = Handle(f);
    if (h == INVALID_HANDLE_VALUE) return false;  // no open file of this disk, kNoFile among them
    handles_[static_cast<size_t>(f)] = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

  bool Rename(const char* from, const char* to) override { return MoveEntry(from, to, false); }

  bool Replace(const char* from, const char* to) override { return MoveEntry(from, to, true); }

  // Renames through the open handle, so that what is delivered is the file
  // this handle wrote, whatever stands under `from` by now.
  bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) override {
    held_.clear();
    // A hold on the target keeps the rename out as well as one on the work file.
    if (RenameHandle(Handle(f), to, true)) return true;
    const DWORD error = GetLastError();
    const char* held = Kind(to) == EntryKind::kAbsent ? from : to;
    SetLastError(error);
    return Failed(held);
  }

  // A named mutex of the session, named after the folder, so that the lock
  // needs no file in the folder, and the system lets it go when the process
  // ends however it ends.
  bool LockFolder() override {
    UnlockFolder();
    const std::wstring name = L"Local\\shadowbox-folder-" + Wide(FolderKey(Folder()).c_str());
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) return true;  // runs cannot be told apart; the run goes on as before
    const DWORD got = WaitForSingleObject(mutex, 0);
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
      CloseHandle(mutex);
      return false;
    }
    folder_lock_ = mutex;
    return true;
  }

  void UnlockFolder() override {
    if (!folder_lock_) return;
    ReleaseMutex(folder_lock_);
    CloseHandle(folder_lock_);
    folder_lock_ = nullptr;
  }

  EntryKind Kind(const char* name) override {
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kAbsent;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kDirectory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::kSpecial;
    return EntryKind::kRegularFile;
  }

  bool ReadOnly(const char* name) override {
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
  }

  int CountMatching(const char* name) override { return Kind(name) == EntryKind::kAbsent ? 0 : 1; }

  std::string StoredName(const char* name) override { return name; }

  bool IgnoresCase() const override { return true; }

  std::string Folder() override {
    char path[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof path, path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string(".");
  }

 private:
  // Renames and removals go through a handle of the entry itself, so that
  // they never reach through a link: the system renames or removes the file
  // a handle names, and under Wine that is a Unix link's target.
  bool MoveEntry(const char* from, const char* to, bool replace) {
    held_.clear();
    HANDLE h = OpenEntryItself(from, DELETE | SYNCHRONIZE);
    if (h == INVALID_HANDLE_VALUE) return Failed(from);
    const bool moved = RenameHandle(h, to, replace);
    const DWORD error = GetLastError();
    CloseHandle(h);
    SetLastError(error);
    return moved || Failed(from);
  }

  // Removes a file left under `name`, or a link there itself, before the
  // exclusive create. Nothing there is the usual case; a folder stays, and
  // the create then fails on it. False, for Failed, when the run must not go
  // on: another program holds the file, or a link stands there that the
  // system cannot remove without reaching its target.
  bool RemoveStaleEntry(const char* name) {
    HANDLE h = OpenEntryItself(name, DELETE);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error != ERROR_SHARING_VIOLATION && error != ERROR_CANT_ACCESS_FILE;
    }
    BY_HANDLE_FILE_INFORMATION entry;
    if (GetFileInformationByHandle(h, &entry) &&
        !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileType(h) == FILE_TYPE_DISK) {
      FILE_DISPOSITION_INFO remove{TRUE};
      SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
    }
    CloseHandle(h);  // the entry goes with its last handle
    return true;
  }

  FileId Keep(HANDLE h) {
    for (size_t i = 0; i < handles_.size(); ++i) {
      if (handles_[i] == INVALID_HANDLE_VALUE) {
        handles_[i] = h;
        return static_cast<FileId>(i);
      }
    }
    handles_.push_back(h);
    return static_cast<FileId>(handles_.size() - 1);
  }
  HANDLE Handle(FileId f) const {
    return f >= 0 && static_cast<size_t>(f) < handles_.size() ? handles_[static_cast<size_t>(f)]
                                                              : INVALID_HANDLE_VALUE;
  }

  // Notes why the operation on `name` just failed, from GetLastError: a
  // sharing or lock violation is another program's hold; so is a denied
  // access, unless the file is read-only or a directory, which no wait
  // changes. Returns false, for the caller's failure.
  bool Failed(const char* name) {
    const DWORD error = GetLastError();
    bool hold = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
      hold = attributes != INVALID_FILE_ATTRIBUTES &&
             !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    }
    held_ = hold ? name : "";
    SetLastError(error);
    return false;
  }

  std::vector<HANDLE> handles_;
  HANDLE folder_lock_ = nullptr;
  // The file of the last operation that names a file, when another program
  // held it; each such operation starts afresh, so a hold waited out is over.
  std::string held_;
};

}  // namespace

void PauseMs(unsigned ms) { Sleep(ms); }

Disk& RealDisk() {
  static Win32Disk disk;
  return disk;
}

}  // namespace sb
