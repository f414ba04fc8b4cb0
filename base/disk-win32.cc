// File access on Windows. The file system itself ignores letter case and a
// plain move refuses an existing target, so names pass through unchanged.
// Files are opened as Win32 handles; a FileId is an index into the disk's
// table of open handles.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/buffered_disk.h"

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

class Win32Disk : public BufferedDisk {
 public:
  std::string HeldName() override { return held_; }

  FileId OpenForReading(const char* name) override {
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
    // Nothing there is the usual case; a directory stays. A file that another
    // program holds cannot be removed, and the run must not go on without it.
    if (!DeleteFileW(Wide(name).c_str()) && GetLastError() == ERROR_SHARING_VIOLATION) {
      return Failed(name), kNoFile;
    }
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

  bool Rename(const char* from, const char* to) override {
    return MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != 0 || Failed(from);
  }

  bool Replace(const char* from, const char* to) override {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           Failed(from);
  }

  // Renames through the open handle, so that what is delivered is the file
  // this handle wrote, whatever stands under `from` by now.
  bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) override {
    const std::wstring target = Wide(to);
    std::vector<char> storage(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    memcpy(info->FileName, target.c_str(), info->FileNameLength);
    // A hold on the target keeps the rename out as well as one on the work file.
    if (SetFileInformationByHandle(Handle(f), FileRenameInfo, info,
                                   static_cast<DWORD>(storage.size()))) {
      return true;
    }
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
  std::string held_;
};

}  // namespace

void PauseMs(unsigned ms) { Sleep(ms); }

Disk& RealDisk() {
  static Win32Disk disk;
  return disk;
}

}  // namespace sb
