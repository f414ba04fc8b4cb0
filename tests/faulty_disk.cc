#include "tests/faulty_disk.h"

#include <utility>

namespace sb {
namespace {

// An open file of the real folder whose operations the faulty disk counts
// and fails, and whose writes it holds back until a flush, close or delivery.
class FaultyOpenFile : public OpenFile {
 public:
  FaultyOpenFile(FaultyDisk& disk, File real) : disk_(disk), real_(std::move(real)) {}

  long Read(void* buf, size_t n) override {
    if (disk_.Fails("Read(" + real_.name() + ")")) return -1;
    return real_.Read(buf, n);
  }
  bool Write(const void* buf, size_t n) override {
    if (disk_.Fails("Write(" + real_.name() + ")")) {
      if (disk_.MadeCause() == DiskCause::kHeld) return false;  // a hold lets no byte through
      held_back_.append(static_cast<const char*>(buf), n / 2);
      real_.Write(held_back_.data(), held_back_.size());
      held_back_.clear();
      return false;
    }
    held_back_.append(static_cast<const char*>(buf), n);
    return true;
  }
  DiskCause Flush() override {
    if (disk_.Fails("Flush(" + real_.name() + ")")) {
      // A hold lets no byte through, nor drops one; any other failure loses them.
      if (disk_.MadeCause() != DiskCause::kHeld) held_back_.clear();
      return disk_.MadeCause();
    }
    return HandOver() ? real_.Flush().cause : DiskCause::kFailed;
  }
  DiskCause Close() override {
    if (!real_.is_open()) return DiskCause::kNone;  // closed by its delivery
    if (disk_.Fails("Close(" + real_.name() + ")")) {
      held_back_.clear();  // what was held back never reaches the file
      real_.Close();
      return DiskCause::kFailed;
    }
    const bool written = HandOver();
    const DiskStatus closed = real_.Close();
    return !written ? DiskCause::kFailed : closed.cause;
  }
  FileIdentity Identity() override { return real_.Identity(); }

  // Writes what was held back into the real file; false when that failed.
  bool HandOver() {
    const bool written = held_back_.empty() || real_.Write(held_back_.data(), held_back_.size());
    held_back_.clear();
    return written;
  }
  File& real() { return real_; }
  // Loses what was held back, and closes the real file.
  void Drop() {
    held_back_.clear();
    real_.Close();
  }

 private:
  FaultyDisk& disk_;
  File real_;
  std::string held_back_;
};

}  // namespace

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
  return true;
}

DiskStatus FaultyDisk::Lock() {
  if (Fails("Lock")) {
    const DiskCause cause = cause_ == DiskCause::kNoLock || cause_ == DiskCause::kUnsupported
                                ? cause_
                                : DiskCause::kLockedByRun;
    return DiskStatus::Failure(DiskOp::kLock, cause, Path());
  }
  return real_.Lock();
}

FolderLook FaultyDisk::LookUp(const std::vector<std::string>& names) {
  if (Fails("LookUp")) {
    FolderLook look;
    look.status = DiskStatus::Failure(DiskOp::kLookUp, DiskCause::kFailed, Path());
    return look;
  }
  return real_.LookUp(names);
}

FolderLook FaultyDisk::Probe(const std::vector<std::string>& spellings) {
  if (Fails("Probe")) {
    FolderLook look;
    look.complete = false;
    look.status = DiskStatus::Failure(DiskOp::kLookUp, DiskCause::kFailed, Path());
    return look;
  }
  return real_.Probe(spellings);
}

Opened FaultyDisk::OpenForReading(const std::string& name) {
  if (Fails("Open(read, " + name + ")")) {
    return Opened{File(), DiskStatus::Failure(DiskOp::kOpen, MadeCause(), name)};
  }
  Opened opened = real_.OpenForReading(name);
  if (!opened.status.ok()) return opened;
  return Opened{File(std::make_unique<FaultyOpenFile>(*this, std::move(opened.file)), name), {}};
}

Opened FaultyDisk::CreateNew(const std::string& name) {
  if (Fails("Open(write, " + name + ")")) {
    return Opened{File(), DiskStatus::Failure(DiskOp::kCreate, MadeCause(), name)};
  }
  Opened created = real_.CreateNew(name);
  if (!created.status.ok()) return created;
  return Opened{File(std::make_unique<FaultyOpenFile>(*this, std::move(created.file)), name), {}};
}

DiskStatus FaultyDisk::Rename(const std::string& from, const std::string& to) {
  if (Fails("Rename(" + from + ", " + to + ")")) {
    return DiskStatus::Failure(DiskOp::kRename, MadeCause(), from);
  }
  return real_.Rename(from, to);
}

DiskStatus FaultyDisk::Remove(const std::string& name) {
  if (Fails("Remove(" + name + ")")) return DiskStatus::Failure(DiskOp::kRemove, MadeCause(), name);
  return real_.Remove(name);
}

DiskStatus FaultyDisk::Deliver(File& work, const std::string& work_name,
                               const std::string& target) {
  auto* faulty = dynamic_cast<FaultyOpenFile*>(work.open_file());
  if (faulty == nullptr) return real_.Deliver(work, work_name, target);
  if (Fails("Deliver(" + work_name + ", " + target + ")")) {
    if (MadeCause() != DiskCause::kHeld) work.Close();
    return DiskStatus::Failure(DiskOp::kDeliver, MadeCause(), target);
  }
  // The delivery closes the file first, which is where a disk that keeps
  // written bytes back reports their loss.
  if (Fails("Close(" + work_name + ")")) {
    faulty->Drop();
    work.Close();
    return DiskStatus::Failure(DiskOp::kClose, MadeCause(), work_name);
  }
  // The bytes held back reach the real file before its own delivery, which
  // then closes it; this file is closed with it.
  if (!faulty->HandOver()) {
    work.Close();
    return DiskStatus::Failure(DiskOp::kClose, DiskCause::kFailed, work_name);
  }
  const DiskStatus delivered = real_.Deliver(faulty->real(), work_name, target);
  if (!faulty->real().is_open()) work.Close();  // passes nothing on: the real file is closed
  return delivered;
}

}  // namespace sb
