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
  // Makes this a folder on a file system without locks: Lock is then
  // kUnsupported, as on a network share mounted without them.
  MemoryFolder& WithoutLocks() {
    offers_locks_ = false;
    return *this;
  }
  // Makes each name of a file show a number of its own, as a FUSE file
  // system on the high-level API without use_ino does: a second name (Link)
  // gets a new number, a rename keeps the name's number, and an open file
  // keeps the number of the name it was opened by.
  MemoryFolder& WithNumbersPerName();
  // The calls of the platforms whose own primitives are weaker than the
  // Folder's (tests/support/platform_folder.h builds them from these): a
  // second name `to` for the entry `from` (a hard link), which never
  // replaces: kTaken, kMissing; the entry `name` removed, whatever it is:
  // kMissing; and `from` renamed to `to`, replacing a regular file that
  // stands there, as rename(2) does: kMissing, or kTaken when `to` is not a
  // regular file.
  DiskStatus Link(const std::string& from, const std::string& to);
  DiskStatus Unlink(const std::string& name);
  DiskStatus RenameReplacing(const std::string& from, const std::string& to);
  // A name that reaches the file this folder created as `identity`, wherever
  // it stands now (the first in strcmp order), as a link of the open file
  // itself finds it; empty when none does.
  std::string NameOfFile(const FileIdentity& identity) const;
  // Appends `bytes` to the file stored under `name` in place, as a host
  // still writing it would: the same file, longer and changed.
  void AppendTo(const std::string& name, const std::string& bytes);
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
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override;
  std::string Path() override { return "(memory)"; }

  struct Entry {
    EntryKind kind = EntryKind::kRegularFile;
    std::string bytes;
    bool read_only = false;
    uint64_t number = 0;
    uint64_t changes = 0;  // counts the writes, as a clock of its own
  };

 private:
  // A file open on one entry; it moves that entry itself on its delivery.
  class OpenEntry;

  DiskStatus MoveEntry(const std::shared_ptr<Entry>& entry, const std::string& own_name,
                       const std::string& target);
  using Entries = std::map<std::string, std::shared_ptr<Entry>>;
  // The stored name that answers to `name` under the folder's case rule;
  // end() when none does.
  Entries::iterator Find(const std::string& name);
  void Put(const std::string& name, EntryKind kind, std::string bytes);
  // The number the stored name `name` shows: its entry's, or the name's own.
  uint64_t NumberUnder(const std::string& name) const;
  // Stores `entry` under `name`, showing `number` where names have their own.
  void Bind(const std::string& name, std::shared_ptr<Entry> entry, uint64_t number);
  // Moves the entry at `from` to the name `to`, with the number it shows.
  void Move(Entries::iterator from, const std::string& to);
  void Erase(Entries::iterator at);

  CaseRule rule_;
  Entries entries_;
  uint64_t next_number_ = 1;
  bool numbers_per_name_ = false;
  std::map<std::string, uint64_t> name_numbers_;  // where names have numbers of their own
  bool locked_ = false;
  bool offers_locks_ = true;
};

}  // namespace sb
