// Every Win32 call of the Windows folder, in one table that tests can swap:
// a test can make any one of them fail, or check what the folder asks of the
// system. The product's folder uses the real calls. Names are passed in wide
// characters only.
#pragma once

#include <windows.h>

#include <functional>

namespace sb {

// Every Win32 call of the Windows folder, once:
// X(name, result, (parameters), the result that says it failed).
// CreateFileW takes no security attributes and no template file, ReadFile
// and WriteFile no overlapped structure, and LockFileEx and UnlockFileEx no
// reserved word: they lock and unlock `length_low` bytes (and
// `length_high` times 2^32) from the offset in `at`.
#define SB_WIN32_CALLS(X)                                                                         \
  X(CreateFileW, HANDLE,                                                                          \
    (const wchar_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags),             \
    INVALID_HANDLE_VALUE)                                                                         \
  X(ReadFile, BOOL, (HANDLE h, void* buf, DWORD n, DWORD* got), FALSE)                            \
  X(WriteFile, BOOL, (HANDLE h, const void* buf, DWORD n, DWORD* put), FALSE)                     \
  X(SetFilePointerEx, BOOL, (HANDLE h, LARGE_INTEGER distance, LARGE_INTEGER * at, DWORD method), \
    FALSE)                                                                                        \
  X(FlushFileBuffers, BOOL, (HANDLE h), FALSE)                                                    \
  X(CloseHandle, BOOL, (HANDLE h), FALSE)                                                         \
  X(SetFileInformationByHandle, BOOL,                                                             \
    (HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size), FALSE)                    \
  X(GetFileInformationByHandle, BOOL, (HANDLE h, BY_HANDLE_FILE_INFORMATION * info), FALSE)       \
  X(GetFileInformationByHandleEx, BOOL,                                                           \
    (HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size), FALSE)                    \
  X(GetFileAttributesW, DWORD, (const wchar_t* name), INVALID_FILE_ATTRIBUTES)                    \
  X(GetFileType, DWORD, (HANDLE h), FILE_TYPE_UNKNOWN)                                            \
  X(GetFinalPathNameByHandleW, DWORD, (HANDLE h, wchar_t * path, DWORD size, DWORD flags), 0)     \
  X(FindFirstFileW, HANDLE, (const wchar_t* pattern, WIN32_FIND_DATAW* found),                    \
    INVALID_HANDLE_VALUE)                                                                         \
  X(FindNextFileW, BOOL, (HANDLE search, WIN32_FIND_DATAW * found), FALSE)                        \
  X(FindClose, BOOL, (HANDLE search), FALSE)                                                      \
  X(LockFileEx, BOOL,                                                                             \
    (HANDLE h, DWORD flags, DWORD length_low, DWORD length_high, OVERLAPPED * at), FALSE)         \
  X(UnlockFileEx, BOOL, (HANDLE h, DWORD length_low, DWORD length_high, OVERLAPPED * at), FALSE)  \
  X(GetCurrentDirectoryW, DWORD, (DWORD size, wchar_t * path), 0)                                 \
  X(GetCurrentProcessId, DWORD, (), 0)                                                            \
  X(GetLastError, DWORD, (), 0)

// The table the folder makes its calls through: one entry for each call.
struct Win32Calls {
#define SB_WIN32_CALL_ENTRY(name, result, parameters, failed) std::function<result parameters> name;
  SB_WIN32_CALLS(SB_WIN32_CALL_ENTRY)
#undef SB_WIN32_CALL_ENTRY
};

// The system's own calls.
Win32Calls RealWin32Calls();

}  // namespace sb
