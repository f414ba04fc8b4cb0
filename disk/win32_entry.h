// What the parts of the Windows folder share: the names in wide characters,
// a handle that closes itself, the entry itself opened, identified and
// renamed through its handle, and the folder's path.
#pragma once

#include <windows.h>

#include <string>

#include "disk/disk.h"
#include "disk/win32_calls.h"

namespace sb {

// Classes and flags of Windows 10 that the headers offer only to programs
// built for it; older systems and Wine refuse them, and the folder then falls
// back to the classes every system has.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kCaseSensitiveInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(23);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr ULONG kCaseSensitiveDirectory = 0x1;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Opens the entry itself: a link as the link, and a directory as well.
constexpr DWORD kEntryItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// The tool's file names are ASCII.
inline std::wstring Wide(const std::string& name) { return std::wstring(name.begin(), name.end()); }

// The ASCII name `wide` as the tool's name; false for a name with any other
// character, which no name of the tool matches.
bool AsciiName(const wchar_t* wide, std::string* name);

// True when `error` says that the system does not offer an information
// class or one of its flags (older Windows, a FAT volume, Wine).
bool NotOffered(DWORD error);

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);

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

// A handle on the current folder itself, for its identity and its flags.
HANDLE OpenCurrentFolder(const Win32Calls& calls);

// True when the open handle `h` is the entry `name` of the current folder
// itself; see the definition for a link that the system opens as its target.
bool IsEntryItself(const Win32Calls& calls, HANDLE h, const std::string& name);

// Opens the entry `name` itself with `access`, sharing everything so that
// the open holds no one else up; INVALID_HANDLE_VALUE with `*error` set when
// it cannot be opened, ERROR_CANT_ACCESS_FILE when the handle would reach
// another entry than `name` (a link that the system opened as its target).
HANDLE OpenEntryItself(const Win32Calls& calls, const std::string& name, DWORD access,
                       DWORD* error);

// The identity and attributes of the file open as `h`; false when the
// system cannot say.
bool Identify(const Win32Calls& calls, HANDLE h, FileIdentity* identity, DWORD* attributes);

// The identity of the entry `name` itself; false when it cannot be opened.
bool IdentityUnder(const Win32Calls& calls, const std::string& name, FileIdentity* identity);

// Renames the file open as `h` to `to` in its folder, never replacing an
// entry there (ReplaceIfExists FALSE). The system's error, or ERROR_SUCCESS.
DWORD RenameHandle(const Win32Calls& calls, HANDLE h, const std::string& to);

// The current folder's path in the ANSI code page, as the console shows it,
// for messages; "." when the system cannot say.
std::string FolderPath(const Win32Calls& calls);

}  // namespace sb
