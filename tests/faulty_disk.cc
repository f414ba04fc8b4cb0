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
  held_.clear();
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

bool FaultyDisk::Fails(const std::string& what, const std::string& file) {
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
  held_ = in_use_ ? file : std::string();
  errno = in_use_ ? EBUSY : EIO;
  return true;
}

std::string FaultyDisk::NameOf(FileId f) const {
  const auto it = names_.find(f);
  return it == names_.end() ? std::string() : it->second;
}

FileId FaultyDisk::OpenForReading(const char* name) {
  if (Fails(std::string("Open(read, ") + name + ")", name)) return kNoFile;
  const FileId f = real_.OpenForReading(name);
  if (f != kNoFile) names_[f] = name;
  return Passed(f, f == kNoFile);
}

FileId FaultyDisk::CreateNew(const char* name) {
  if (Fails(std::string("Open(write, ") + name + ")", name)) return kNoFile;
  const FileId f = real_.CreateNew(name);
  if (f != kNoFile) {
    held_back_[f].clear();
    names_[f] = name;
  }
  return Passed(f, f == kNoFile);
}

long FaultyDisk::Read(FileId f, void* buf, size_t n) {
  if (Fails("Read", NameOf(f))) return -1;
  const long got = real_.Read(f, buf, n);
  return Passed(got, got < 0);
}

bool FaultyDisk::Write(FileId f, const void* buf, size_t n) {
  std::string& held = held_back_[f];
  if (Fails("Write", NameOf(f))) {
    if (in_use_) return false;  // a hold lets no byte through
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
  const std::string name = NameOf(f);
  names_.erase(f);
  if (Fails("Close", name)) {
    real_.Close(f);  // what was held back never reaches the file
    return false;
  }
  const bool written = held.empty() || real_.Write(f, held.data(), held.size());
  const bool closed = real_.Close(f) && written;
  return Passed(closed, !closed);
}

bool FaultyDisk::Rename(const char* from, const char* to) {
  if (Fails(std::string("Rename(") + from + ", " + to + ")", from)) return false;
  const bool renamed = real_.Rename(from, to);
  return Passed(renamed, !renamed);
}

bool FaultyDisk::Replace(const char* from, const char* to) {
  if (Fails(std::string("Replace(") + from + ", " + to + ")", from)) return false;
  const bool replaced = real_.Replace(from, to);
  return Passed(replaced, !replaced);
}

bool FaultyDisk::Flush(FileId f) {
  std::string held = std::move(held_back_[f]);
  held_back_[f].clear();
  if (Fails("Flush", NameOf(f))) {
    if (in_use_) held_back_[f] = std::move(held);  // a hold lets no byte through, nor drops one
    return false;  // otherwise what was held back never reaches the file
  }
  const bool written = held.empty() || real_.Write(f, held.data(), held.size());
  const bool flushed = real_.Flush(f) && written;
  return Passed(flushed, !flushed);
}

bool FaultyDisk::ReplaceWithOpenFile(FileId f, const char* from, const char* to) {
  if (Fails(std::string("Deliver(") + from + ", " + to + ")", from)) return false;
  const bool replaced = real_.ReplaceWithOpenFile(f, from, to);
  return Passed(replaced, !replaced);
}

bool FaultyDisk::LockFolder() {
  if (Fails("LockFolder")) return false;
  return real_.LockFolder();
}

bool FaultyDisk::ReadOnly(const char* name) {
  if (Fails(std::string("ReadOnly(") + name + ")", name)) return false;
  return real_.ReadOnly(name);
}

EntryKind FaultyDisk::Kind(const char* name) {
  if (Fails(std::string("Kind(") + name + ")", name)) return EntryKind::kAbsent;
  return real_.Kind(name);
}

}  // namespace sb
