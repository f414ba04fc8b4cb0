// The primitives that a run meets on a real platform, where they are weaker
// than the memory folder's, for the interleaving search: one run's folder
// over a memory folder that several runs share, each step of the platform a
// turn of its own on the run's gate (tests/support/gated_folder.h), so that
// another run can go on between two steps of one call.
// - The folder's lock in the four steps of disk.h: the lock file opened (a
//   turn), its byte taken and the name checked to still name it, again from
//   the open when not; let go as the platform lets it go. POSIX removes the
//   name while the byte is held (unlink takes it at once), then unlocks.
//   Windows has no removal that takes a name before the handle closes (Wine
//   removes the file, by the path its server keeps, at the close, which
//   comes after the unlock): the Windows folder moves the file through its
//   handle to a name of the run's own ("VXK_TEMP.LCK~" and the process id,
//   the same id in every Wine prefix here, with a letter where that is
//   taken), marks it for removal, unlocks, and closes.
// - Wine, inside each of its servers, makes a rename that never replaces as
//   a check that the target is free and then a rename(2) that replaces;
//   between two servers, or Wine and a native run, the two are not one step.
//   So does the delivery through the work file's handle, which renames the
//   path the server keeps for it.
// - Where renameat2 cannot refuse to replace (NFS, a FUSE folder, an old
//   kernel), the POSIX folder renames by a link under the new name and the
//   removal of the old one, and delivers as Linux lets it: the open file
//   itself linked under the target (linkat of /proc/self/fd/N), the target
//   checked to be the file (by its identity, or where each name shows a
//   number of its own by its bytes), and the work name removed while it is
//   still the file.
// - Where the file system has neither the flag nor hard links (fusefat,
//   exfat-fuse), each move is a check that the target is free and then a
//   rename(2) that replaces, made only while the run holds the folder's
//   lock and refused without it.
// - A share mounted without locks, where a run never sees the others' lock.
// The memory folder itself can show each name of a file with a number of
// its own (MemoryFolder::WithNumbersPerName), as a FUSE folder on the
// high-level API without use_ino does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/memory_folder.h"
#include "tests/support/gated_folder.h"

namespace sb {

// The folder's lock as the system keeps it for all runs: the lock files by
// the names that stand for them (the lock's name, and the names of the runs'
// own that a Windows release moves a file to), the byte of each file, which
// one run at a time holds, and the runs that hold the folder's lock: from a
// lock whose file the name still named, until the run lets its byte go or
// takes the name from it. The lock breaks when two runs hold it at once, and
// when a run removes the name of the file that another run holds it by (the
// next run then makes a new file and locks that).
class LockFiles {
 public:
  struct Node {
    int holder = -1;  // the run that holds its byte, if any
  };

  // The file under the lock's name, made where none stands.
  std::shared_ptr<Node> Open();
  // The file under `name`, or null.
  std::shared_ptr<Node> Under(const std::string& name) const;
  bool Names(const std::shared_ptr<Node>& node) const { return Under(kLock) == node; }
  // Moves whatever stands under `from` to `to`, replacing what stands there.
  void Move(const std::string& from, const std::string& to);
  // `run` removes the name `name`, whatever file stands under it.
  void Remove(const std::string& name, int run);
  // `run` takes the byte of `node`; false when another run holds it.
  bool Take(const std::shared_ptr<Node>& node, int run);
  void LetGo(const std::shared_ptr<Node>& node) { node->holder = -1; }
  // `run` holds the folder's lock now, or no longer.
  void Holds(int run);
  void Releases(int run);

  // The first moment the lock broke, in words; empty when it never did.
  const std::string& broken_once() const { return broken_once_; }

  static constexpr const char* kLock = "VXK_TEMP.LCK";

 private:
  std::map<std::string, std::shared_ptr<Node>> names_;
  std::vector<int> holders_;
  std::string broken_once_;
};

// What one run's platform gives it; by default the memory folder's own
// steps, with the lock of a native run.
struct Primitives {
  bool sees_lock = true;             // false: a share mounted without locks
  bool rename_checks_first = false;  // Wine: a check, then a rename that replaces
  bool name_goes_at_close = false;   // Windows: no removal takes a name before the close
  bool renames_by_link = false;      // POSIX where renameat2 cannot refuse to replace
  bool makes_no_links = false;       // neither the flag nor hard links: a checked rename(2)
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
  // POSIX removes the lock file's name, then lets the byte go; Windows
  // moves it to a name of its own, then lets go, and the close removes it.
  void UnlinkThenUnlock();
  void MoveAwayThenUnlock();
  DiskStatus RenameAfterCheck(const std::string& from, const std::string& to);
  DiskStatus RenameByLink(const std::string& from, const std::string& to);
  // rename(2) into a name checked free, only while the run holds the lock;
  // kDenied without it, as link(2) refused.
  DiskStatus RenameIntoCheckedName(const std::string& from, const std::string& to);
  DiskStatus DeliverAfterCheck(File& work, const std::string& target);
  DiskStatus DeliverByLinkingTheFile(File& work, const std::string& target);
  DiskStatus DeliverIntoCheckedName(File& work, const std::string& target);
  // The entry under `target` is the file `identity` with `bytes`: the same
  // identity, or where names show numbers of their own, the same bytes.
  bool Delivered(const std::string& target, const FileIdentity& identity, const std::string& bytes);
  // The identity of the entry stored under exactly `name`; zero when none.
  FileIdentity IdentityUnder(const std::string& name);
  // What the system drops when the run is killed.
  void Dropped();

  MemoryFolder& shared_;
  LockFiles& lock_;
  RunGate& gate_;
  Primitives primitives_;
  std::shared_ptr<LockFiles::Node> held_;  // the lock file whose byte the run holds
  // The path the lock file's handle removes at its close (Windows, once it
  // is marked for removal); empty while none is marked.
  std::string removed_at_close_;
};

}  // namespace sb
