#include "tests/faulty_disk.h"

#include <stdio_ext.h>

#include <cerrno>

namespace sb {

void FaultyDisk::FailOn(const std::string& what, long occurrence) {
  FailAt(0, Mode::kOnce);
  fail_on_ = what;
  fail_on_occurrence_ = occurrence;
}

void FaultyDisk::FailAt(long n, Mode mode) {
  fail_on_.clear();
  fail_at_ = n;
  mode_ = mode;
  operations_ = 0;
  faults_ = 0;
  first_fault_.clear();
}

bool FaultyDisk::Fails(const std::string& what) {
  ++operations_;
  const bool fails = (fail_at_ > 0 && (operations_ == fail_at_ ||
                                       (mode_ == Mode::kFromThenOn && operations_ > fail_at_))) ||
                     (!fail_on_.empty() && what == fail_on_ && --fail_on_occurrence_ == 0);
  if (!fails) return false;
  if (faults_++ == 0) first_fault_ = what;
  errno = EIO;
  return true;
}

FILE* FaultyDisk::Open(const char* name, bool for_writing) {
  if (Fails(std::string(for_writing ? "Open(write, " : "Open(read, ") + name + ")")) {
    return nullptr;
  }
  return real_.Open(name, for_writing);
}

long FaultyDisk::Read(FILE* f, void* buf, size_t n) {
  if (Fails("Read")) return -1;
  return real_.Read(f, buf, n);
}

bool FaultyDisk::Write(FILE* f, const void* buf, size_t n) {
  if (Fails("Write")) {
    real_.Write(f, buf, n / 2);
    return false;
  }
  return real_.Write(f, buf, n);
}

bool FaultyDisk::Close(FILE* f) {
  if (Fails("Close")) {
    __fpurge(f);  // what was still buffered never reaches the file
    real_.Close(f);
    return false;
  }
  return real_.Close(f);
}

bool FaultyDisk::Rename(const char* from, const char* to) {
  if (Fails(std::string("Rename(") + from + ", " + to + ")")) return false;
  return real_.Rename(from, to);
}

bool FaultyDisk::Replace(const char* from, const char* to) {
  if (Fails(std::string("Replace(") + from + ", " + to + ")")) return false;
  return real_.Replace(from, to);
}

bool FaultyDisk::Remove(const char* name) {
  if (Fails(std::string("Remove(") + name + ")")) return false;
  return real_.Remove(name);
}

}  // namespace sb
