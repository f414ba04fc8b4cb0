#include "tests/support/faulty_folder.h"

#include <utility>

namespace sb {
namespace {

// An open file of the real folder whose operations the faulty disk counts
// and fails, and whose writes it holds back until a flush, close or delivery.
class FaultyOpenFile : public OpenFile {
 public:
  FaultyOpenFile(FaultyFolder& disk, File real) : disk_(disk), real_(std::move(real)) {}

  long Read(void* buf, size_t n) override {
    if (disk_.Fails("Read(" + real_.name() + ")")) return -1;
    return real_.Read(buf, n);
  }
  bool Write(const void* buf, size_t n) override {
    if (disk_.Fails("Write(" + real_.name() + ")")) {
      if (disk_.MadeCause() == DiskCause::kHeld) return false;  // a hold lets no byte through
      held_back_.append(static_cast<const char*>(buf), n / 2);
      (void)real_.Write(held_back_.data(), held_back_.size());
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
      (void)real_.Close();
      return DiskCause::kFailed;
    }
    const bool written = HandOver();
    const DiskStatus closed = real_.Close();
    return !written ? DiskCause::kFailed : closed.cause;
  }
  FileIdentity Identity() override { return real_.Identity(); }
  DiskCause State(FileState& state) override {
    if (disk_.Fails("State(" + real_.name() + ")")) return disk_.MadeCause();
    const Observed observed = real_.State();
    state = observed.state;
    return observed.status.cause;
  }
  DiskCause Rewind() override {
    if (disk_.Fails("Rewind(" + real_.name() + ")")) return disk_.MadeCause();
    return real_.Rewind().cause;
  }
  // The delivery, then the close it begins with, can each fail; the bytes
  // held back reach the real file before the real folder delivers it. The
  // check of the entry under the target after the move, as a folder that
  // can check only afterwards makes it, can fail too: the move stands then,
  // unchecked.
  DiskStatus MoveTo(const std::string& own_name, const std::string& target) override {
    if (disk_.Fails("Deliver(" + own_name + ", " + target + ")")) {
      if (disk_.MadeCause() != DiskCause::kHeld) {
        (void)HandOver();
        (void)real_.Close();  // the planted failure is the one reported
      }
      return DiskStatus::Failure(DiskOp::kDeliver, disk_.MadeCause(), target);
    }
    if (disk_.Fails("Close(" + own_name + ")")) {
      Drop();
      return DiskStatus::Failure(DiskOp::kClose, disk_.MadeCause(), own_name);
    }
    if (!HandOver()) {
      (void)real_.Close();  // the lost bytes are the failure reported
      return DiskStatus::Failure(DiskOp::kClose, DiskCause::kFailed, own_name);
    }
    const DiskStatus delivered = disk_.inner().Deliver(real_, target);
    if (delivered.ok() && disk_.Fails("Check(" + target + ")")) {
      return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kUnchecked, target);
    }
    return delivered;
  }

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
    (void)real_.Close();  // what was held back is lost either way
  }

 private:
  FaultyFolder& disk_;
  File real_;
  std::string held_back_;
};

}  // namespace

void FaultyFolder::Restart() {
  fail_at_ = 0;
  fail_each_.clear();
  fail_on_.clear();
  operations_ = 0;
  faults_ = 0;
  first_fault_.clear();
  log_.clear();
}

void FaultyFolder::FailAt(long n, Mode mode) {
  Restart();
  fail_at_ = n;
  mode_ = mode;
}

void FaultyFolder::FailAtEach(const std::set<long>& numbers) {
  Restart();
  fail_each_ = numbers;
}

void FaultyFolder::FailOn(const std::string& what, long occurrence) {
  Restart();
  fail_on_ = what;
  fail_on_occurrence_ = occurrence;
}

void FaultyFolder::Before(const std::string& what, std::function<void()> action) {
  before_ = what;
  before_action_ = std::move(action);
}

void FaultyFolder::BeforeOperation(long n, std::function<void()> action) {
  before_n_ = n;
  before_n_action_ = std::move(action);
}

bool FaultyFolder::Fails(const std::string& what) {
  if (before_action_ && what == before_) {
    std::function<void()> action = std::move(before_action_);
    before_action_ = nullptr;
    action();
  }
  if (before_n_action_ && operations_ + 1 == before_n_) {
    std::function<void()> action = std::move(before_n_action_);
    before_n_action_ = nullptr;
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

DiskStatus FaultyFolder::Lock() {
  if (Fails("Lock")) {
    const DiskCause cause = cause_ == DiskCause::kNoLock || cause_ == DiskCause::kUnsupported
                                ? cause_
                                : DiskCause::kLockedByRun;
    return DiskStatus::Failure(DiskOp::kLock, cause, Path());
  }
  return real_.Lock();
}

FolderLook FaultyFolder::LookUp(const std::vector<std::string>& names) {
  if (Fails("LookUp")) {
    FolderLook look;
    look.status = DiskStatus::Failure(DiskOp::kLookUp, DiskCause::kFailed, Path());
    return look;
  }
  return real_.LookUp(names);
}

FolderLook FaultyFolder::Probe(const std::vector<std::string>& spellings) {
  if (Fails("Probe")) {
    FolderLook look;
    look.complete = false;
    look.status = DiskStatus::Failure(DiskOp::kLookUp, DiskCause::kFailed, Path());
    return look;
  }
  return real_.Probe(spellings);
}

Opened FaultyFolder::OpenForReading(const std::string& name) {
  if (Fails("Open(read, " + name + ")")) {
    return Opened{File(), DiskStatus::Failure(DiskOp::kOpen, MadeCause(), name)};
  }
  Opened opened = real_.OpenForReading(name);
  if (!opened.status.ok()) return opened;
  return Opened{File(std::make_unique<FaultyOpenFile>(*this, std::move(opened.file)), name), {}};
}

Opened FaultyFolder::CreateNew(const std::string& name) {
  if (Fails("Open(write, " + name + ")")) {
    return Opened{File(), DiskStatus::Failure(DiskOp::kCreate, MadeCause(), name)};
  }
  Opened created = real_.CreateNew(name);
  if (!created.status.ok()) return created;
  return Opened{File(std::make_unique<FaultyOpenFile>(*this, std::move(created.file)), name), {}};
}

DiskStatus FaultyFolder::Rename(const std::string& from, const std::string& to) {
  if (Fails("Rename(" + from + ", " + to + ")")) {
    return DiskStatus::Failure(DiskOp::kRename, MadeCause(), from);
  }
  return real_.Rename(from, to);
}

DiskStatus FaultyFolder::RemoveIfIs(const std::string& name, const FileIdentity& identity) {
  if (Fails("Remove(" + name + ")")) return DiskStatus::Failure(DiskOp::kRemove, MadeCause(), name);
  return real_.RemoveIfIs(name, identity);
}

}  // namespace sb
