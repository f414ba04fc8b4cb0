/*
 * Stream reads, writes and closes, with one write buffer lent to one stream at a time.
 */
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
  if (f == buffered_) buffered_ = nullptr;
  // The error flag must be read before fclose ends the stream; fclose still runs when the flush
  // failed.
  bool ok = fflush(f) == 0 && !ferror(f);
  return fclose(f) == 0 && ok;
}

FILE* StdioDisk::Buffered(FILE* f, bool for_writing) {
  if (!f) return f;
  if (!for_writing) {
    setvbuf(f, nullptr, _IONBF, 0);
  } else if (!buffered_ && setvbuf(f, write_buffer_, _IOFBF, sizeof write_buffer_) == 0) {
    buffered_ = f;
  }
  return f;
}

}  // namespace sb
