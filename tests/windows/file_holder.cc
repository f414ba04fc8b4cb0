// Holds a file as another program on Windows would for a while.
//
//   file_holder [--share-all] NAME MILLISECONDS
//     Opens NAME with no sharing at all (a program that locks the file), or
//     sharing read, write and delete (a scanner), creating it when it does
//     not exist, says "held" on standard output once it holds it, keeps it
//     for MILLISECONDS and lets it go.
//
//   file_holder --scan NAME MILLISECONDS STOP_NAME
//     Does what virus scanners, indexers and sync clients do with a new
//     file: opens each new version of NAME as soon as it appears, sharing
//     read, write and delete, and keeps it for MILLISECONDS; says "held" on
//     standard output once it watches, and stops once a file STOP_NAME
//     exists (or after two minutes), saying how many versions it held.
//
// Exit status 0 after the hold, 2 when the arguments are wrong, 1 when the
// file could not be opened.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

DWORD Milliseconds(const char* text) { return static_cast<DWORD>(strtoul(text, nullptr, 10)); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int Hold(const char* name, DWORD ms, DWORD share) {
  const HANDLE held = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "file_holder: cannot open %s (error %lu)\n", name, GetLastError());
    return 1;
  }
  fputs("held\n", stdout);
  fflush(stdout);
  Sleep(ms);
  CloseHandle(held);
  return 0;
}

int ScanEachVersion(const char* name, DWORD ms, const char* stop) {
  fputs("held\n", stdout);
  fflush(stdout);
  const ULONGLONG end = GetTickCount64() + 120000;
  BY_HANDLE_FILE_INFORMATION last{};
  bool seen = false;
  unsigned versions = 0;
  while (GetTickCount64() < end && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES) {
    const HANDLE h = CreateFileA(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      seen = false;  // gone: what stands there next is new, whatever its number
      SwitchToThread();
      continue;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(h, &info);
    const bool same = seen && info.nFileIndexLow == last.nFileIndexLow &&
                      info.nFileIndexHigh == last.nFileIndexHigh &&
                      info.dwVolumeSerialNumber == last.dwVolumeSerialNumber;
    if (!same) {  // a new version: read it for a while, as a scanner does
      Sleep(ms);
      ++versions;
      last = info;
      seen = true;
    }
    CloseHandle(h);
  }
  printf("versions %u\n", versions);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "--scan") == 0) {
    return ScanEachVersion(argv[2], Milliseconds(argv[3]), argv[4]);
  }
  if (argc == 4 && strcmp(argv[1], "--share-all") == 0) {
    return Hold(argv[2], Milliseconds(argv[3]), kShareAll);
  }
  if (argc != 3) {
    fputs(
        "usage: file_holder [--share-all] NAME MILLISECONDS\n"
        "       file_holder --scan NAME MILLISECONDS STOP_NAME\n",
        stderr);
    return 2;
  }
  return Hold(argv[1], Milliseconds(argv[2]), 0);
}
