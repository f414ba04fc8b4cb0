#include "tests/faulty_disk.h"

#include <cerrno>
#include <utility>

namespace sb {

void FaultyDisk::Restart() {
  fail_at_ = 0;
  fail_each_.clear();
  fail_on_.clear();
  operations_ = 0;
  faults_ = 0;
  first_fault_.clear();
  log_.clear();
}

void FaultyDisk::FailAt(long n, Mode mode) {
  Restart();
  fail_at_ = n;
  mode_ = mode;
}

void FaultyDisk::FailAtEach(const std::set<long>& numbers) {
  Restart();
  fail_each_ = numbers;
}

void FaultyDisk::FailOn(const std::string& what, long occurrence) {
  Restart();
  fail_on_ = what;
  fail_on_occurrence_ = occurrence;
}

void FaultyDisk::Before(const std::string& what, std::function<void()> action) {
  before_ = what;
  before_action_ = std::move(action);
}

bool FaultyDisk::Fails(const std::string& what) {
  if (before_action_ && what == before_) {
    std::function<void()> action = std::move(before_action_);
    before_action_ = nullptr;
    action();
  }
  ++operations_;
  log_ += what + "\n";
  const bool fails = (fail_at_ > 0 && (operations_ == fail_at_ ||
                                       (mode_ == Mode::kFromThenOn && operations_ > fail_at_))) ||
                     fail_each_.count(operations_) > 0 ||
                     (!fail_on_.empty() && what == fail_on_ && --fail_on_occurrence_ == 0);
  if (!fails) return false;
  if (faults_++ == 0) first_fault_ = what;
  errno = EIO;
  return true;
}

FileId FaultyDisk::OpenForReading(const char* name) {
  if (Fails(std::string("Open(read, ") + name + ")")) return kNoFile;
  return real_.OpenForReading(name);
}

FileId FaultyDisk::CreateNew(const char* name) {
  if (Fails(std::string("Open(write, ") + name + ")")) return kNoFile;
  const FileId f = real_.CreateNew(name);
  if (f != kNoFile) held_back_[f].clear();
  return f;
}

long FaultyDisk::Read(FileId f, void* buf, size_t n) {
  if (Fails("Read")) return -1;
  return real_.Read(f, buf, n);
}

bool FaultyDisk::Write(FileId f, const void* buf, size_t n) {
  std::string& held = held_back_[f];
  if (Fails("Write")) {
    held.append(static_cast<const char*>(buf), n / 2);
    real_.Write(f, held.data(), held.size());
    held.clear();
    return false;
  }
  held.append(static_cast<const char*>(buf), n);
  return true;
}

bool FaultyDisk::Close(FileId f) {
  std::string held = std::move(held_back_[f]);
  held_back_.erase(f);
  if (Fails("Close")) {
    real_.Close(f);  // what was held back never reaches the file
    return false;
  }
  const bool written = held.empty() || real_.Write(f, held.data(), held.size());
  return real_.Close(f) && written;
}

bool FaultyDisk::Rename(const char* from, const char* to) {
  if (Fails(std::string("Rename(") + from + ", " + to + ")")) return false;
  return real_.Rename(from, to);
}

bool FaultyDisk::Replace(const char* from, const char* to) {
  if (Fails(std::string("Replace(") + from + ", " + to + ")")) return false;
  return real_.Replace(from, to);
}

bool FaultyDisk::Flush(FileId f) {
  std::string held = std::move(held_back_[f]);
  held_back_[f].clear();
  if (Fails("Flush")) return false;  // what was held back never reaches the file
  const bool written = held.empty() || real_.Write(f, held.data(), held.size());
  return real_.Flush(f) && written;
}

bool FaultyDisk::ReplaceWithOpenFile(FileId f, const char* from, const char* to) {
  if (Fails(std::string("Deliver(") + from + ", " + to + ")")) return false;
  return real_.ReplaceWithOpenFile(f, from, to);
}

bool FaultyDisk::LockFolder() {
  if (Fails("LockFolder")) return false;
  return real_.LockFolder();
}

bool FaultyDisk::ReadOnly(const char* name) {
  if (Fails(std::string("ReadOnly(") + name + ")")) return false;
  return real_.ReadOnly(name);
}

EntryKind FaultyDisk::Kind(const char* name) {
  if (Fails(std::string("Kind(") + name + ")")) return EntryKind::kAbsent;
  return real_.Kind(name);
}

}  // namespace sb
