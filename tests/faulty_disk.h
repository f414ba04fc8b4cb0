// A disk for tests that passes every file operation to another disk, counts
// the operations, and makes chosen ones fail: the N-th alone, the N-th and
// every one after it (a disk that has gone away for good), or any set of them.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "disk/disk.h"

namespace sb {

class FaultyDisk : public Disk {
 public:
  enum class Mode { kOnce, kFromThenOn };

  explicit FaultyDisk(Disk& real) : real_(real) {}

  // Operations are counted from 1; 0 lets every operation through. Starts the
  // count again.
  void FailAt(long n, Mode mode);
  // Makes every operation whose number is in `numbers` fail. Starts the count again.
  void FailAtEach(const std::set<long>& numbers);
  // Makes the `occurrence`-th operation described as `what` fail, alone; the
  // descriptions are those of first_fault(). Starts the count again.
  void FailOn(const std::string& what, long occurrence = 1);
  // From now on every failure made is a hold: the operation changes nothing
  // and HeldName names its file, as when another program holds it.
  void FailAsInUse(bool in_use) { in_use_ = in_use; }
  // Runs `action` just before the first operation described as `what` goes
  // through, as another program busy in the folder would.
  void Before(const std::string& what, std::function<void()> action);
  long operations() const { return operations_; }
  long faults() const { return faults_; }
  // The first operation made to fail, as "Rename(from, to)"; empty if none.
  const std::string& first_fault() const { return first_fault_; }
  // Every operation so far, one description per line.
  const std::string& log() const { return log_; }

  // Every operation is counted but UnlockFolder, CountMatching, StoredName,
  // IgnoresCase and Folder. Written
  // bytes are held back until the file is flushed or closed, as a disk's
  // cache does: a failed Write writes what was held back and the first half
  // of its own bytes, as a disk that fills up does; a failed Flush drops what
  // was held back; a failed Close drops it too but closes the file; a failed
  // Kind sees nothing; a failed ReadOnly sees a writable file; a failed LockFolder is a folder held
  // by another run; the others change nothing.
  FileId OpenForReading(const char* name) override;
  FileId CreateNew(const char* name) override;
  long Read(FileId f, void* buf, size_t n) override;
  bool Write(FileId f, const void* buf, size_t n) override;
  bool Close(FileId f) override;
  bool Rename(const char* from, const char* to) override;
  bool Replace(const char* from, const char* to) override;
  bool Flush(FileId f) override;
  bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) override;
  bool LockFolder() override;
  void UnlockFolder() override { real_.UnlockFolder(); }
  EntryKind Kind(const char* name) override;

  bool ReadOnly(const char* name) override;
  int CountMatching(const char* name) override { return real_.CountMatching(name); }
  std::string StoredName(const char* name) override { return real_.StoredName(name); }
  bool IgnoresCase() const override { return real_.IgnoresCase(); }
  std::string Folder() override { return real_.Folder(); }
  std::string HeldName() override { return held_; }

 private:
  // Counts one operation; true when it must fail. `file` is the name the
  // operation works on, for a hold.
  bool Fails(const std::string& what, const std::string& file = "");
  // Notes how an operation passed through ended: a failure of the real disk
  // carries its own hold, or none.
  template <typename T>
  T Passed(T result, bool failed) {
    if (failed) held_ = real_.HeldName();
    return result;
  }
  std::string NameOf(FileId f) const;
  void Restart();

  Disk& real_;
  long fail_at_ = 0;
  Mode mode_ = Mode::kOnce;
  std::set<long> fail_each_;
  std::string fail_on_;
  long fail_on_occurrence_ = 0;
  long operations_ = 0;
  long faults_ = 0;
  std::string first_fault_;
  std::string log_;
  std::map<FileId, std::string> held_back_;
  std::map<FileId, std::string> names_;
  bool in_use_ = false;
  std::string held_;
  std::string before_;
  std::function<void()> before_action_;
};

}  // namespace sb
