// Holds a file as another program on Windows would for a while (a virus
// scanner, an indexer, a preview pane): opens it with no sharing at all, says
// "held" on standard output once it holds it, keeps it for the given number
// of milliseconds, and lets it go.
//
//   file_holder NAME MILLISECONDS
//
// The file is created when it does not exist. Exit status 0 after the hold,
// 2 when the arguments are wrong, 1 when the file could not be opened.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: file_holder NAME MILLISECONDS\n", stderr);
    return 2;
  }
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "file_holder: cannot open %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  fputs("held\n", stdout);
  fflush(stdout);
  Sleep(static_cast<DWORD>(strtoul(argv[2], nullptr, 10)));
  CloseHandle(held);
  return 0;
}
