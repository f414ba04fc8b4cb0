// The write buffer of the real disks: one large buffer for the one file that
// is being written at a time (the work file), so that a long result takes
// few system calls, while the files being read go unbuffered (the line reader
// reads large blocks itself).
#pragma once

#include <cstddef>

#include "disk/disk.h"

namespace sb {

class BufferedDisk : public Disk {
 public:
  bool Write(FileId f, const void* buf, size_t n) final;
  bool Close(FileId f) final;
  bool Flush(FileId f) final;

 protected:
  // The platform's own unbuffered write (all `n` bytes) and close.
  virtual bool WriteThrough(FileId f, const void* buf, size_t n) = 0;
  virtual bool CloseThrough(FileId f) = 0;

 private:
  // Hands the buffer to its file; false when that write failed.
  bool Drain();

  FileId buffered_ = kNoFile;  // the file whose bytes the buffer holds
  bool failed_ = false;        // a write of the buffered file failed
  FileId lost_ = kNoFile;      // an earlier file whose buffered bytes failed
  size_t used_ = 0;
  char buffer_[1 << 15];
};

}  // namespace sb
