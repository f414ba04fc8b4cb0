// The Windows folder, reachable for its tests: every Win32 call through
// which it opens, reads, writes, flushes, closes, renames, removes, lists or
// locks goes through a table, so that a test can make one of them fail or
// check what the disk asks of the system. The product's folder, RealFolder(),
// uses the real calls. Names are passed in wide characters only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "disk/disk.h"

namespace sb {

struct Win32Calls {
  // CreateFileW with no security attributes and no template file.
  std::function<HANDLE(const wchar_t* name, DWORD access, DWORD share, DWORD disposition,
                       DWORD flags)>
      CreateFileW;
  std::function<BOOL(HANDLE h, void* buf, DWORD n, DWORD* got)> ReadFile;
  std::function<BOOL(HANDLE h, const void* buf, DWORD n, DWORD* put)> WriteFile;
  std::function<BOOL(HANDLE h)> FlushFileBuffers;
  std::function<BOOL(HANDLE h)> CloseHandle;
  std::function<BOOL(HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size)>
      SetFileInformationByHandle;
  std::function<BOOL(HANDLE h, BY_HANDLE_FILE_INFORMATION* info)> GetFileInformationByHandle;
  std::function<BOOL(HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size)>
      GetFileInformationByHandleEx;
  std::function<DWORD(const wchar_t* name)> GetFileAttributesW;
  std::function<DWORD(HANDLE h)> GetFileType;
  std::function<DWORD(HANDLE h, wchar_t* path, DWORD size, DWORD flags)> GetFinalPathNameByHandleW;
  std::function<HANDLE(const wchar_t* pattern, WIN32_FIND_DATAW* found)> FindFirstFileW;
  std::function<BOOL(HANDLE search, WIN32_FIND_DATAW* found)> FindNextFileW;
  std::function<BOOL(HANDLE search)> FindClose;
  // LockFileEx and UnlockFileEx on `length_low` bytes from the offset in `at`.
  std::function<BOOL(HANDLE h, DWORD flags, DWORD length_low, DWORD length_high, OVERLAPPED* at)>
      LockFileEx;
  std::function<BOOL(HANDLE h, DWORD length_low, DWORD length_high, OVERLAPPED* at)> UnlockFileEx;
  std::function<DWORD(DWORD size, wchar_t* path)> GetCurrentDirectoryW;
  std::function<DWORD()> GetLastError;
};

// The system's own calls.
Win32Calls RealWin32Calls();

// A folder on the current directory that makes its Win32 calls through `calls`.
std::unique_ptr<Folder> NewWin32Folder(Win32Calls calls);

}  // namespace sb
