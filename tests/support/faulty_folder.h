// A folder for tests that passes every operation to another folder, counts
// the operations (those of its open files among them), and makes chosen ones
// fail: the N-th alone, the N-th and every one after it (a disk that has gone
// away for good), or any set of them.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "disk/disk.h"

namespace sb {

class FaultyFolder : public Folder {
 public:
  enum class Mode { kOnce, kFromThenOn };

  explicit FaultyFolder(Folder& real) : real_(real) {}

  // Operations are counted from 1; 0 lets every operation through. Starts the
  // count again.
  void FailAt(long n, Mode mode);
  // Makes every operation whose number is in `numbers` fail. Starts the count again.
  void FailAtEach(const std::set<long>& numbers);
  // Makes the `occurrence`-th operation described as `what` fail, alone; the
  // descriptions are those of first_fault(). Starts the count again.
  void FailOn(const std::string& what, long occurrence = 1);
  // The cause of every failure made from now on: kFailed (an I/O error) at
  // first; kHeld as when another program holds the file, kDenied as when
  // the system refuses the access. A failed Lock is kNoLock or kUnsupported
  // when that is the cause, and otherwise a folder held by another run.
  void FailWith(DiskCause cause) { cause_ = cause; }
  // Runs `action` just before the first operation described as `what` goes
  // through, as another program busy in the folder would.
  void Before(const std::string& what, std::function<void()> action);
  // Runs `action` just before the `n`-th operation (counted from 1) goes
  // through, whatever it is.
  void BeforeOperation(long n, std::function<void()> action);
  long operations() const { return operations_; }
  long faults() const { return faults_; }
  // The first operation made to fail, as "Rename(from, to)"; empty if none.
  const std::string& first_fault() const { return first_fault_; }
  // Every operation so far, one description per line.
  const std::string& log() const { return log_; }

  // Every operation is counted but Unlock and Path. Bytes written to a file
  // are held back until its flush, close or delivery, as a disk's cache
  // does: a failed Write writes what was held back and the first half of its
  // own bytes, as a disk that fills up does; a failed Flush drops what was
  // held back; a failed Close drops it too but closes the file; a failed
  // LookUp or Probe cannot read the folder; a failed Lock is a folder held by another
  // run; a failed Check, the look at the target after a delivery moved the
  // file there, leaves the move made but unchecked (kUnchecked); the others
  // change nothing.
  DiskStatus Lock() override;
  void Unlock() override { real_.Unlock(); }
  FolderLook LookUp(const std::vector<std::string>& names) override;
  FolderLook Probe(const std::vector<std::string>& spellings) override;
  Opened OpenForReading(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override;
  std::string Path() override { return real_.Path(); }

  // The folder every operation is passed to.
  Folder& inner() { return real_; }

  // Counts one operation; true when it must fail.
  bool Fails(const std::string& what);
  // The cause of a failure made.
  DiskCause MadeCause() const { return cause_; }

 private:
  void Restart();

  Folder& real_;
  long fail_at_ = 0;
  Mode mode_ = Mode::kOnce;
  std::set<long> fail_each_;
  std::string fail_on_;
  long fail_on_occurrence_ = 0;
  long operations_ = 0;
  long faults_ = 0;
  std::string first_fault_;
  std::string log_;
  DiskCause cause_ = DiskCause::kFailed;
  std::string before_;
  std::function<void()> before_action_;
  long before_n_ = 0;
  std::function<void()> before_n_action_;
};

}  // namespace sb
