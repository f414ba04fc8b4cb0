#include "disk/buffered_disk.h"

#include <cstring>

namespace sb {

bool BufferedDisk::Drain() {
  const bool ok = used_ == 0 || WriteThrough(buffered_, buffer_, used_);
  used_ = 0;
  if (!ok) failed_ = true;
  return ok;
}

bool BufferedDisk::Write(FileId f, const void* buf, size_t n) {
  if (f != buffered_) {
    // The tool writes one file at a time; should another come first, the
    // earlier file's bytes go out now, and a loss shows when it is closed.
    if (!Drain() || failed_) lost_ = buffered_;
    buffered_ = f;
    failed_ = false;
  }
  // The buffer is handed over only when full, so that every write but the
  // last is a whole 32 KiB block at a block boundary of the file: writes of
  // odd sizes cost the file system several times as much.
  const char* bytes = static_cast<const char*>(buf);
  while (n > 0) {
    const size_t part = n < sizeof buffer_ - used_ ? n : sizeof buffer_ - used_;
    memcpy(buffer_ + used_, bytes, part);
    used_ += part;
    bytes += part;
    n -= part;
    if (used_ == sizeof buffer_ && !Drain()) return false;
  }
  return !failed_;
}

bool BufferedDisk::Flush(FileId f) {
  if (f == lost_) return false;
  if (f != buffered_) return true;
  return Drain() && !failed_;
}

bool BufferedDisk::Close(FileId f) {
  bool written = f != lost_;
  if (f == lost_) lost_ = kNoFile;
  if (f == buffered_) {
    written = Drain() && !failed_ && written;
    buffered_ = kNoFile;
    failed_ = false;
  }
  return CloseThrough(f) && written;
}

}  // namespace sb
