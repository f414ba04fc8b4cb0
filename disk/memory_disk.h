// A folder held in memory, behind the same seam as the real disks: for the
// in-memory run of the tests, the fuzz target, the benchmark and the web
// page. By default it keeps names that differ only in letter case apart, as
// most POSIX file systems do; a folder made with CaseRule::kIgnores answers
// to every spelling of a name, as Windows and a FAT stick do, and keeps the
// spelling an entry was stored under.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "disk/disk.h"

namespace sb {

enum class CaseRule { kTellsApart, kIgnores };

class MemoryFolder : public Folder {
 public:
  explicit MemoryFolder(CaseRule rule = CaseRule::kTellsApart) : rule_(rule) {}
  explicit MemoryFolder(std::map<std::string, std::string> files,
                        CaseRule rule = CaseRule::kTellsApart);

  // Puts a file, a directory or a special file (a FIFO, say) under `name`.
  void PutFile(const std::string& name, std::string bytes);
  void PutDirectory(const std::string& name);
  void PutSpecial(const std::string& name);
  // Marks the entry `name` read-only, or writable again.
  void SetReadOnly(const std::string& name, bool read_only);
  // Holds the folder's lock, as another run would.
  void HoldLock() { locked_ = true; }
  // Makes the folder one of a file system without locks (NFS mounted
  // without them, some NAS exports): Lock() succeeds and keeps no one out,
  // as the real folders do where the system has no locks.
  void TakeLocksAway() { lockless_ = true; }
  // Every regular file, by the name it is stored under.
  std::map<std::string, std::string> Files() const;
  // Every entry, by the name it is stored under.
  std::map<std::string, EntryKind> Kinds() const;
  // The bytes of the file stored under exactly `name`; empty when there is none.
  std::string FileBytes(const std::string& name) const;

  DiskStatus Lock() override;
  void Unlock() override { locked_ = false; }
  FolderLook LookUp(const std::vector<std::string>& names) override;
  FolderLook Probe(const std::vector<std::string>& spellings) override;
  Opened OpenForReading(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus Remove(const std::string& name) override;
  DiskStatus Deliver(File& work, const std::string& work_name, const std::string& target) override;
  std::string Path() override { return "(memory)"; }

  struct Entry {
    EntryKind kind = EntryKind::kRegularFile;
    std::string bytes;
    bool read_only = false;
    uint64_t number = 0;
  };

 private:
  // The stored name that answers to `name` under the folder's case rule;
  // end() when none does.
  std::map<std::string, std::shared_ptr<Entry>>::iterator Find(const std::string& name);
  void Put(const std::string& name, EntryKind kind, std::string bytes);

  CaseRule rule_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  uint64_t next_number_ = 1;
  bool locked_ = false;
  bool lockless_ = false;
};

}  // namespace sb
