// The bytes of a file as the Windows test programs look at it: through a
// handle that shares reading, writing and deletion, so that a look never
// stands in the way of a handle the test holds open on the same file.
#pragma once

#include <windows.h>

#include <string>

namespace sb {

// Every byte of the open file `h`, which is closed afterwards; `unopened`
// where `h` is no handle.
inline std::string ReadAndClose(HANDLE h, const char* unopened) {
  if (h == INVALID_HANDLE_VALUE) return unopened;
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(h, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(h);
  return bytes;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The bytes of the file `name` (in the code page, or in wide characters), or
// `unopened` where it cannot be opened.
inline std::string FileBytes(const char* name, const char* unopened) {
  return ReadAndClose(CreateFileA(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      unopened);
}
inline std::string FileBytes(const wchar_t* name, const char* unopened) {
  return ReadAndClose(CreateFileW(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      unopened);
}

}  // namespace sb
