#include <cstdio>

#include "driver/disk.h"

namespace sb {

long StdioDisk::Read(FILE* f, void* buf, size_t n) {
  size_t got = fread(buf, 1, n, f);
  if (got == 0 && ferror(f)) return -1;
  return static_cast<long>(got);
}

bool StdioDisk::Write(FILE* f, const void* buf, size_t n) { return fwrite(buf, 1, n, f) == n; }

bool StdioDisk::Close(FILE* f) {
  bool ok = fflush(f) == 0 && !ferror(f);
  return fclose(f) == 0 && ok;
}

}  // namespace sb
