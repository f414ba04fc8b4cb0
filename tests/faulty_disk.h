// A disk for tests that passes every file operation to another disk, counts
// the operations, and makes a chosen one fail: the N-th alone, or the N-th and
// every one after it (a disk that has gone away for good).
#pragma once

#include <string>

#include "driver/disk.h"

namespace sb {

class FaultyDisk : public Disk {
 public:
  enum class Mode { kOnce, kFromThenOn };

  explicit FaultyDisk(Disk& real) : real_(real) {}

  // Operations are counted from 1; 0 lets every operation through. Starts the
  // count again.
  void FailAt(long n, Mode mode);
  // Makes the `occurrence`-th operation described as `what` fail, alone; the
  // descriptions are those of first_fault(). Starts the count again.
  void FailOn(const std::string& what, long occurrence = 1);
  long operations() const { return operations_; }
  long faults() const { return faults_; }
  // The first operation made to fail, as "Rename(from, to)"; empty if none.
  const std::string& first_fault() const { return first_fault_; }

  // Open, Read, Write, Close, Rename, Replace and Remove are counted. A failed
  // Write writes the first half of its bytes, as a disk that fills up does; a
  // failed Close drops what was still buffered but closes the stream; the
  // others change nothing.
  FILE* Open(const char* name, bool for_writing) override;
  long Read(FILE* f, void* buf, size_t n) override;
  bool Write(FILE* f, const void* buf, size_t n) override;
  bool Close(FILE* f) override;
  bool Rename(const char* from, const char* to) override;
  bool Replace(const char* from, const char* to) override;
  bool Remove(const char* name) override;

  std::string StoredName(const char* name) override { return real_.StoredName(name); }
  bool IgnoresCase() const override { return real_.IgnoresCase(); }

 private:
  // Counts one operation; true when it must fail.
  bool Fails(const std::string& what);

  Disk& real_;
  long fail_at_ = 0;
  std::string fail_on_;
  long fail_on_occurrence_ = 0;
  Mode mode_ = Mode::kOnce;
  long operations_ = 0;
  long faults_ = 0;
  std::string first_fault_;
};

}  // namespace sb
