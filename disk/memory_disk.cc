#include "disk/memory_disk.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/ascii.h"

namespace sb {
namespace {

// An open file: the entry itself, not its name, as on a real disk: it stays
// open when the entry is renamed, and goes on reading the bytes it opened
// when another entry replaces it under its name.
class MemoryOpenFile : public OpenFile {
 public:
  MemoryOpenFile(std::shared_ptr<MemoryFolder::Entry> entry, bool writable)
      : entry_(std::move(entry)), writable_(writable) {}

  // Copies at most what is left after pos_. With 10 bytes and pos_ at 8, a request for 4 yields 2,
  // and the next call yields 0, the end. A file made by CreateNew is write-only and gives -1.
  long Read(void* buf, size_t n) override {
    if (writable_) return -1;
    const std::string& bytes = entry_->bytes;
    const size_t left = pos_ < bytes.size() ? bytes.size() - pos_ : 0;
    const size_t got = n < left ? n : left;
    memcpy(buf, bytes.data() + pos_, got);
    pos_ += got;
    return static_cast<long>(got);
  }
  bool Write(const void* buf, size_t n) override {
    if (!writable_) return false;
    entry_->bytes.append(static_cast<const char*>(buf), n);
    return true;
  }
  // Write has already put the bytes into the entry, so neither flushing nor closing has anything
  // left to do that could fail.
  DiskCause Flush() override { return DiskCause::kNone; }
  DiskCause Close() override { return DiskCause::kNone; }
  FileIdentity Identity() override { return FileIdentity{0, entry_->number}; }

  const std::shared_ptr<MemoryFolder::Entry>& entry() const { return entry_; }

 private:
  std::shared_ptr<MemoryFolder::Entry> entry_;
  bool writable_;
  size_t pos_ = 0;
};

}  // namespace

// Where case is ignored, names that differ only in case collapse into one entry and the last in
// map order wins: of "A" and "a", "a" stays.
MemoryFolder::MemoryFolder(std::map<std::string, std::string> files, CaseRule rule) : rule_(rule) {
  for (auto& file : files) PutFile(file.first, std::move(file.second));
}

void MemoryFolder::Put(const std::string& name, EntryKind kind, std::string bytes) {
  auto found = Find(name);
  // Erasing first lets the new spelling replace one that differs in case. The new Entry gets a
  // fresh number, so a file still open on the old one keeps its bytes and identity.
  if (found != entries_.end()) entries_.erase(found);
  entries_[name] = std::make_shared<Entry>(Entry{kind, std::move(bytes), false, next_number_++});
}

void MemoryFolder::PutFile(const std::string& name, std::string bytes) {
  Put(name, EntryKind::kRegularFile, std::move(bytes));
}

void MemoryFolder::PutDirectory(const std::string& name) { Put(name, EntryKind::kDirectory, {}); }

void MemoryFolder::PutSpecial(const std::string& name) { Put(name, EntryKind::kSpecial, {}); }

void MemoryFolder::SetReadOnly(const std::string& name, bool read_only) {
  auto found = Find(name);
  if (found != entries_.end()) found->second->read_only = read_only;
}

std::map<std::string, std::string> MemoryFolder::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& [name, entry] : entries_) {
    if (entry->kind == EntryKind::kRegularFile) files[name] = entry->bytes;
  }
  return files;
}

std::map<std::string, EntryKind> MemoryFolder::Kinds() const {
  std::map<std::string, EntryKind> kinds;
  for (const auto& [name, entry] : entries_) kinds[name] = entry->kind;
  return kinds;
}

// Takes the exact spelling whatever the case rule; an absent name gives the same empty string as
// an empty file.
std::string MemoryFolder::FileBytes(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? std::string() : it->second->bytes;
}

// An exact match wins; the scan runs only where case is ignored. At most one entry can match
// there, because each insertion resolves its name through here first.
std::map<std::string, std::shared_ptr<MemoryFolder::Entry>>::iterator MemoryFolder::Find(
    const std::string& name) {
  auto exact = entries_.find(name);
  if (exact != entries_.end() || rule_ == CaseRule::kTellsApart) return exact;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (SameNameIgnoringCase(it->first, name)) return it;
  }
  return entries_.end();
}

DiskStatus MemoryFolder::Lock() {
  if (lockless_) return DiskStatus::Ok();
  if (locked_) return DiskStatus::Failure(DiskOp::kLock, DiskCause::kLockedByRun, Path());
  locked_ = true;
  return DiskStatus::Ok();
}

FolderLook MemoryFolder::LookUp(const std::vector<std::string>& names) {
  FolderLook look;
  look.tells_case_apart = rule_ == CaseRule::kTellsApart;
  for (const auto& [name, entry] : entries_) {
    for (const std::string& asked : names) {
      if (!SameNameIgnoringCase(name, asked)) continue;
      look.entries.push_back(FolderEntry{name, entry->kind, entry->read_only});
      // An entry that answers to two of the names asked for is listed once. Walking the map
      // already gives name order.
      break;
    }
  }
  return look;
}

FolderLook MemoryFolder::Probe(const std::vector<std::string>& spellings) {
  FolderLook look;
  look.complete = false;
  look.tells_case_apart = rule_ == CaseRule::kTellsApart;
  for (const std::string& name : spellings) {
    const auto found = Find(name);
    if (found == entries_.end()) continue;
    // Where case is ignored, two spellings can lead to one entry, which must appear once.
    const bool seen = std::any_of(look.entries.begin(), look.entries.end(),
                                  [&](const FolderEntry& e) { return e.name == found->first; });
    if (!seen) {
      look.entries.push_back(
          FolderEntry{found->first, found->second->kind, found->second->read_only});
    }
  }
  // Entries were gathered in the order of the spellings, so they need sorting to match LookUp.
  std::sort(look.entries.begin(), look.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return look;
}

Opened MemoryFolder::OpenForReading(const std::string& name) {
  Opened opened;
  auto found = Find(name);
  if (found == entries_.end()) {
    opened.status = DiskStatus::Failure(DiskOp::kOpen, DiskCause::kMissing, name);
  } else if (found->second->kind != EntryKind::kRegularFile) {
    opened.status = DiskStatus::Failure(DiskOp::kOpen, DiskCause::kNotAFile, name);
  } else {
    opened.file = File(std::make_unique<MemoryOpenFile>(found->second, false), name);
  }
  return opened;
}

Opened MemoryFolder::CreateNew(const std::string& name) {
  Opened opened;
  if (Find(name) != entries_.end()) {
    opened.status = DiskStatus::Failure(DiskOp::kCreate, DiskCause::kTaken, name);
    return opened;
  }
  auto created = std::make_shared<Entry>(Entry{EntryKind::kRegularFile, {}, false, next_number_++});
  // The map and the open file share this entry, so each write shows in Files() before the file is
  // closed.
  entries_[name] = created;
  opened.file = File(std::make_unique<MemoryOpenFile>(created, true), name);
  return opened;
}

DiskStatus MemoryFolder::Rename(const std::string& from, const std::string& to) {
  auto source = Find(from);
  if (source == entries_.end())
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kMissing, from);
  auto target = Find(to);
  // Finding the source itself is no clash: where case is ignored, "A.txt" to "a.txt" resolves to
  // one entry twice and just changes its spelling.
  if (target != entries_.end() && target != source) {
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
  }
  std::shared_ptr<Entry> moved = source->second;
  entries_.erase(source);
  entries_[to] = std::move(moved);
  return DiskStatus::Ok();
}

DiskStatus MemoryFolder::Remove(const std::string& name) {
  auto found = Find(name);
  if (found == entries_.end())
    return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kMissing, name);
  if (found->second->kind == EntryKind::kDirectory) {
    return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kNotAFile, name);
  }
  entries_.erase(found);
  return DiskStatus::Ok();
}

DiskStatus MemoryFolder::Deliver(File& work, const std::string& work_name,
                                 const std::string& target) {
  const auto* open = dynamic_cast<const MemoryOpenFile*>(work.open_file());
  auto source = Find(work_name);
  // Compares the entries themselves, not names: one put under work_name since the file was created
  // is a different object, and the target stays untouched.
  if (open == nullptr || source == entries_.end() || source->second != open->entry()) {
    work.Close();
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, work_name);
  }
  auto replaced = Find(target);
  if (replaced != entries_.end() && replaced->second->kind == EntryKind::kDirectory) {
    work.Close();
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kNotAFile, target);
  }
  // A work file closed earlier fails here, before the map changes.
  if (DiskStatus closed = work.Close(); !closed.ok()) return closed;
  std::shared_ptr<Entry> delivered = source->second;
  entries_.erase(source);
  // Looks again because erasing the source invalidates the earlier iterator if target and
  // work_name lead to the same entry.
  replaced = Find(target);
  // A replaced entry's spelling is kept: delivering to "readme" over "README" stores "README"
  // where case is ignored. It is a copy because the erase below destroys the key.
  const std::string stored = replaced == entries_.end() ? target : replaced->first;
  if (replaced != entries_.end()) entries_.erase(replaced);
  entries_[stored] = std::move(delivered);
  return DiskStatus::Ok();
}

}  // namespace sb
