// A folder held in memory, behind the same interface as the real disk: for
// the in-memory run of the tests, the fuzz target, the benchmark and the web
// page. Names follow the rules of the POSIX disk: each entry keeps the
// spelling it was stored under, and a name is looked up without regard to
// letter case, the exact spelling first.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/disk.h"

namespace sb {

class MemoryDisk : public Disk {
 public:
  MemoryDisk() = default;
  explicit MemoryDisk(std::map<std::string, std::string> files);

  // Puts a file, a directory or a special file (a FIFO, say) under `name`.
  void PutFile(const std::string& name, std::string bytes);
  void PutDirectory(const std::string& name);
  void PutSpecial(const std::string& name);
  // Marks the entry `name` read-only, or writable again.
  void SetReadOnly(const std::string& name, bool read_only);
  // Holds the folder's hand-over lock, as another run would.
  void HoldFolderLock() { folder_locked_ = true; }
  // Every regular file, by name.
  std::map<std::string, std::string> Files() const;
  // Every entry, by the name it is stored under.
  std::map<std::string, EntryKind> Kinds() const;
  // The bytes of the file stored under exactly `name`; empty when there is none.
  std::string FileBytes(const std::string& name) const;

  FileId OpenForReading(const char* name) override;
  FileId CreateNew(const char* name) override;
  long Read(FileId f, void* buf, size_t n) override;
  bool Write(FileId f, const void* buf, size_t n) override;
  bool Close(FileId f) override;
  bool Rename(const char* from, const char* to) override;
  bool Replace(const char* from, const char* to) override;
  bool Flush(FileId f) override { return OpenFile(f) != nullptr; }
  bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) override;
  bool LockFolder() override;
  void UnlockFolder() override { folder_locked_ = false; }
  EntryKind Kind(const char* name) override;
  bool ReadOnly(const char* name) override;
  int CountMatching(const char* name) override;
  std::string StoredName(const char* name) override;
  bool IgnoresCase() const override { return false; }
  std::string Folder() override { return "(memory)"; }

 private:
  struct Entry {
    EntryKind kind = EntryKind::kRegularFile;
    std::string bytes;
    bool read_only = false;
  };
  // An open file: the entry itself, not its name, as on a real disk: it
  // stays open when the entry is renamed, and goes on reading the bytes it
  // opened when another entry replaces it under its name.
  struct Open {
    std::shared_ptr<Entry> entry;
    size_t pos = 0;
    bool writable = false;
  };

  Entry* Find(const std::string& stored);
  Open* OpenFile(FileId f);
  FileId Keep(const std::shared_ptr<Entry>& entry, bool writable);
  void MoveEntry(const std::string& from, const std::string& to);
  // Removes the file or special entry stored under `stored`; a directory stays.
  void RemoveEntry(const std::string& stored);

  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::vector<Open> open_;
  bool folder_locked_ = false;
};

}  // namespace sb
