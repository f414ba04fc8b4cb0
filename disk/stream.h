// Where bytes come from and go to: an open file of a disk, or a string. The
// line reader reads a source and the text writer writes a sink, so that the
// scan and the emitters work the same on a file and on text held in memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace sb {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `n` bytes. Returns the count, 0 at the end, -1 on an error.
  virtual long Read(void* buf, size_t n) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `n` bytes; false when they could not all be written.
  virtual bool Write(const void* buf, size_t n) = 0;
};

// Bytes held in a string, read from the start.
class StringSource : public ByteSource {
 public:
  explicit StringSource(const std::string& bytes) : bytes_(bytes) {}
  long Read(void* buf, size_t n) override {
    const size_t left = bytes_.size() - pos_;
    const size_t got = n < left ? n : left;
    memcpy(buf, bytes_.data() + pos_, got);
    pos_ += got;
    return static_cast<long>(got);
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// Keeps every byte written, in `bytes`.
class StringSink : public ByteSink {
 public:
  bool Write(const void* buf, size_t n) override {
    bytes.append(static_cast<const char*>(buf), n);
    return true;
  }
  std::string bytes;
};

}  // namespace sb
