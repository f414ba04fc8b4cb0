// The system's own calls behind the table, for the product's folder.
#include "disk/win32_calls.h"

namespace sb {
namespace {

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

}  // namespace sb
