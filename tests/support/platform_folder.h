// The primitives that a run meets on a real platform, where they are weaker
// than the memory folder's, for the interleaving search: one run's folder
// over a memory folder that several runs share, each step of the platform a
// turn of its own on the run's gate (tests/support/gated_folder.h), so that
// another run can go on between two steps of one call.
// - Wine, inside each of its servers, makes a rename that never replaces as
//   a check that the target is free and then a rename(2) that replaces;
//   between two servers, or Wine and a native run, the two are not one step.
//   So does the delivery through the work file's handle, which renames the
//   path the server keeps for it.
// - A Wine run lets the folder's lock go before the lock file goes: it
//   unlocks the byte, and the file is unlinked, by its path, when the handle
//   closes. Another run can open and lock the file that still stands in
//   between.
// - Where renameat2 cannot refuse to replace (a FUSE folder, an old
//   kernel), the POSIX folder renames by a link under the new name and the
//   removal of the old one, and delivers by a link, a check that the new
//   name is the work file, and the removal of the work name.
// - A share mounted without locks, where a run never sees the others' lock.
// The memory folder itself can show each name of a file with a number of
// its own (MemoryFolder::WithNumbersPerName), as a FUSE folder on the
// high-level API without use_ino does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disk/memory_folder.h"
#include "tests/support/gated_folder.h"

namespace sb {

// The folder's lock as the system keeps it for all runs: the lock file that
// stands under the lock's name, if any, and the byte of each lock file,
// which one run at a time holds. A lock file removed from the name may
// still have its byte held.
class LockFiles {
 public:
  struct Node {
    int holder = -1;  // the run that holds its byte, if any
  };

  // The file under the lock's name, made where none stands.
  std::shared_ptr<Node> Open();
  bool Names(const std::shared_ptr<Node>& node) const { return named_ == node; }
  // Removes the name, whatever file stands under it.
  void RemoveName() { named_.reset(); }
  // `run` takes the byte of `node`; false when another run holds it.
  bool Take(const std::shared_ptr<Node>& node, int run);
  void LetGo(const std::shared_ptr<Node>& node);

  // The most runs that held the byte of a lock file at one time, and the
  // first moment two did, in words.
  int most_holders() const { return most_holders_; }
  const std::string& shared_once() const { return shared_once_; }

 private:
  std::shared_ptr<Node> named_;
  std::vector<int> holders_;
  int most_holders_ = 0;
  std::string shared_once_;
};

// What one run's platform gives it; by default the memory folder's own
// steps, with the lock of a native run.
struct Primitives {
  bool sees_lock = true;                 // false: a share mounted without locks
  bool rename_checks_first = false;      // Wine: a check, then a rename that replaces
  bool lock_file_outlives_lock = false;  // Wine: the byte goes, then the file with its handle
  bool renames_by_link = false;  // the POSIX folder where renameat2 cannot refuse to replace
};

// One run's folder on its platform, over the shared folder and the shared
// lock files; each step of a call after the first is a turn on `gate`. When
// the run is killed, the system drops its lock, and a lock file whose
// handle it closes goes as that platform makes it go.
class PlatformFolder : public Folder {
 public:
  PlatformFolder(MemoryFolder& shared, LockFiles& lock, RunGate& gate, Primitives primitives);

  DiskStatus Lock() override;
  void Unlock() override;
  FolderLook LookUp(const std::vector<std::string>& names) override {
    return shared_.LookUp(names);
  }
  FolderLook Probe(const std::vector<std::string>& spellings) override {
    return shared_.Probe(spellings);
  }
  Opened OpenForReading(const std::string& name) override { return shared_.OpenForReading(name); }
  Opened CreateNew(const std::string& name) override { return shared_.CreateNew(name); }
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override {
    return shared_.RemoveIfIs(name, identity);
  }
  DiskStatus Deliver(File& work, const std::string& target) override;
  std::string Path() override { return shared_.Path(); }

 private:
  DiskStatus RenameAfterCheck(const std::string& from, const std::string& to);
  DiskStatus RenameByLink(const std::string& from, const std::string& to);
  DiskStatus DeliverAfterCheck(File& work, const std::string& target);
  DiskStatus DeliverByLink(File& work, const std::string& target);
  // The identity of the entry stored under exactly `name`; zero when none.
  FileIdentity IdentityUnder(const std::string& name);
  // What the system drops when the run is killed.
  void Dropped();

  MemoryFolder& shared_;
  LockFiles& lock_;
  RunGate& gate_;
  Primitives primitives_;
  std::shared_ptr<LockFiles::Node> held_;  // the lock file whose byte the run holds
  bool closing_ = false;  // the byte let go, the lock file still to go with its handle
};

}  // namespace sb
