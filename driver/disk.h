// All file access of the tool goes through one small interface, so that tests
// can swap it (for instance to make the N-th operation fail). The platform's
// real implementation lives in disk-posix.cc or disk-win32.cc.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace sb {

class Disk {
 public:
  virtual ~Disk() = default;

  // Opens `name` in binary mode, for reading or for writing (created or
  // truncated). Returns null on failure.
  virtual FILE* Open(const char* name, bool for_writing) = 0;
  // Reads up to `n` bytes. Returns the count, 0 at the end, -1 on an error.
  virtual long Read(FILE* f, void* buf, size_t n) = 0;
  // Writes all `n` bytes; false when they could not all be written.
  virtual bool Write(FILE* f, const void* buf, size_t n) = 0;
  // Closes `f`; false when buffered data could not be written out or the
  // stream had seen an error.
  virtual bool Close(FILE* f) = 0;
  // Renames `from` to `to`; fails when `to` is already taken.
  virtual bool Rename(const char* from, const char* to) = 0;
  // Renames `from` to `to`, replacing `to` in one step.
  virtual bool Replace(const char* from, const char* to) = 0;
  virtual bool Remove(const char* name) = 0;

  // The name under which an entry matching `name` is stored. Names are
  // matched without regard to letter case, as on the host's platform; when
  // no entry matches, `name` itself.
  virtual std::string StoredName(const char* name) = 0;
  // True when the file system itself ignores letter case, so that the host
  // finds its exchange file under any spelling.
  virtual bool IgnoresCase() const = 0;
};

// Reading, writing and closing through the C library's streams, the same on
// every platform; the platform files add opening and naming.
class StdioDisk : public Disk {
 public:
  long Read(FILE* f, void* buf, size_t n) override;
  bool Write(FILE* f, const void* buf, size_t n) override;
  bool Close(FILE* f) override;

 protected:
  // Sets up the buffering of a stream just opened, so that a long file takes
  // few system calls: a stream being read gets no buffer of its own (the line
  // reader reads large blocks), and the stream being written (one at a time,
  // the work file) gets the disk's large buffer. Returns `f`.
  FILE* Buffered(FILE* f, bool for_writing);

 private:
  FILE* buffered_ = nullptr;  // the stream that uses write_buffer_
  char write_buffer_[1 << 15];
};

// The platform's file system.
Disk& RealDisk();

}  // namespace sb
