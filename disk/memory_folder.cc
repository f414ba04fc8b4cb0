#include "disk/memory_folder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/ascii.h"

namespace sb {
// An open file: the entry itself, not its name, as on a real disk: it stays
// open when the entry is renamed, and goes on reading the bytes it opened
// when another entry replaces it under its name.
class MemoryFolder::OpenEntry : public OpenFile {
 public:
  OpenEntry(MemoryFolder& folder, std::shared_ptr<Entry> entry, uint64_t number, bool writable)
      : folder_(folder), entry_(std::move(entry)), number_(number), writable_(writable) {}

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
    ++entry_->changes;
    return true;
  }
  DiskCause Flush() override { return DiskCause::kNone; }
  DiskCause Close() override { return DiskCause::kNone; }
  FileIdentity Identity() override { return FileIdentity{0, number_}; }
  DiskCause State(FileState& state) override {
    state = FileState{Identity(), entry_->bytes.size(), static_cast<int64_t>(entry_->changes)};
    return DiskCause::kNone;
  }
  DiskCause Rewind() override {
    pos_ = 0;
    return DiskCause::kNone;
  }
  DiskStatus MoveTo(const std::string& own_name, const std::string& target) override {
    return folder_.MoveEntry(entry_, own_name, target);
  }

 private:
  MemoryFolder& folder_;
  std::shared_ptr<Entry> entry_;
  uint64_t number_;  // the number of the name it was opened by
  bool writable_;
  size_t pos_ = 0;
};

namespace {

// The entry `name`, showing `number`, as a look gives it.
FolderEntry Described(const std::string& name, const MemoryFolder::Entry& entry, uint64_t number) {
  return FolderEntry{name, entry.kind, entry.read_only, FileIdentity{0, number}};
}

}  // namespace

MemoryFolder::MemoryFolder(std::map<std::string, std::string> files, CaseRule rule) : rule_(rule) {
  for (auto& file : files) PutFile(file.first, std::move(file.second));
}

void MemoryFolder::Put(const std::string& name, EntryKind kind, std::string bytes) {
  auto found = Find(name);
  if (found != entries_.end()) Erase(found);
  const uint64_t number = next_number_++;
  Bind(name, std::make_shared<Entry>(Entry{kind, std::move(bytes), false, number, 0}), number);
}

MemoryFolder& MemoryFolder::WithNumbersPerName() {
  numbers_per_name_ = true;
  for (const auto& [name, entry] : entries_) name_numbers_[name] = entry->number;
  return *this;
}

uint64_t MemoryFolder::NumberUnder(const std::string& name) const {
  if (numbers_per_name_) return name_numbers_.at(name);
  return entries_.at(name)->number;
}

void MemoryFolder::Bind(const std::string& name, std::shared_ptr<Entry> entry, uint64_t number) {
  entries_[name] = std::move(entry);
  if (numbers_per_name_) name_numbers_[name] = number;
}

void MemoryFolder::Move(Entries::iterator from, const std::string& to) {
  const uint64_t number = NumberUnder(from->first);
  std::shared_ptr<Entry> moved = from->second;
  Erase(from);
  Bind(to, std::move(moved), number);
}

void MemoryFolder::Erase(Entries::iterator at) {
  name_numbers_.erase(at->first);
  entries_.erase(at);
}

void MemoryFolder::PutFile(const std::string& name, std::string bytes) {
  Put(name, EntryKind::kRegularFile, std::move(bytes));
}

void MemoryFolder::PutDirectory(const std::string& name) { Put(name, EntryKind::kDirectory, {}); }

void MemoryFolder::PutSpecial(const std::string& name) { Put(name, EntryKind::kSpecial, {}); }

void MemoryFolder::AppendTo(const std::string& name, const std::string& bytes) {
  auto found = Find(name);
  if (found == entries_.end()) return;
  found->second->bytes += bytes;
  ++found->second->changes;
}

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

std::string MemoryFolder::FileBytes(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? std::string() : it->second->bytes;
}

MemoryFolder::Entries::iterator MemoryFolder::Find(const std::string& name) {
  auto exact = entries_.find(name);
  if (exact != entries_.end() || rule_ == CaseRule::kTellsApart) return exact;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (SameNameIgnoringCase(it->first, name)) return it;
  }
  return entries_.end();
}

DiskStatus MemoryFolder::Lock() {
  if (!offers_locks_) return DiskStatus::Failure(DiskOp::kLock, DiskCause::kUnsupported, Path());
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
      look.entries.push_back(Described(name, *entry, NumberUnder(name)));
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
    const bool seen = std::any_of(look.entries.begin(), look.entries.end(),
                                  [&](const FolderEntry& e) { return e.name == found->first; });
    if (!seen) {
      look.entries.push_back(Described(found->first, *found->second, NumberUnder(found->first)));
    }
  }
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
    opened.file = File(
        std::make_unique<OpenEntry>(*this, found->second, NumberUnder(found->first), false), name);
  }
  return opened;
}

Opened MemoryFolder::CreateNew(const std::string& name) {
  Opened opened;
  if (Find(name) != entries_.end()) {
    opened.status = DiskStatus::Failure(DiskOp::kCreate, DiskCause::kTaken, name);
    return opened;
  }
  const uint64_t number = next_number_++;
  auto created = std::make_shared<Entry>(Entry{EntryKind::kRegularFile, {}, false, number, 0});
  Bind(name, created, number);
  opened.file = File(std::make_unique<OpenEntry>(*this, created, number, true), name);
  return opened;
}

DiskStatus MemoryFolder::Rename(const std::string& from, const std::string& to) {
  auto source = Find(from);
  if (source == entries_.end())
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kMissing, from);
  auto target = Find(to);
  if (target != entries_.end() && target != source) {
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
  }
  Move(source, to);
  return DiskStatus::Ok();
}

DiskStatus MemoryFolder::RemoveIfIs(const std::string& name, const FileIdentity& identity) {
  auto found = Find(name);
  if (found == entries_.end()) {
    return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kMissing, name);
  }
  const Entry& entry = *found->second;
  if (entry.kind != EntryKind::kRegularFile ||
      FileIdentity{0, NumberUnder(found->first)} != identity) {
    return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kChanged, name);
  }
  Erase(found);
  return DiskStatus::Ok();
}

DiskStatus MemoryFolder::Link(const std::string& from, const std::string& to) {
  const auto source = Find(from);
  if (source == entries_.end())
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kMissing, from);
  if (Find(to) != entries_.end())
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
  const uint64_t number = numbers_per_name_ ? next_number_++ : source->second->number;
  Bind(to, source->second, number);
  return DiskStatus::Ok();
}

DiskStatus MemoryFolder::Unlink(const std::string& name) {
  const auto found = Find(name);
  if (found == entries_.end())
    return DiskStatus::Failure(DiskOp::kRemove, DiskCause::kMissing, name);
  Erase(found);
  return DiskStatus::Ok();
}

DiskStatus MemoryFolder::RenameReplacing(const std::string& from, const std::string& to) {
  const auto source = Find(from);
  if (source == entries_.end())
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kMissing, from);
  const auto target = Find(to);
  if (target != entries_.end() && target != source) {
    if (target->second->kind != EntryKind::kRegularFile) {
      return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
    }
    Erase(target);
  }
  Move(source, to);
  return DiskStatus::Ok();
}

std::string MemoryFolder::NameOfFile(const FileIdentity& identity) const {
  for (const auto& [name, entry] : entries_) {
    if (identity.volume == 0 && entry->number == identity.number) return name;
  }
  return {};
}

// The node moves: the bytes are all in place already, so nothing is flushed.
DiskStatus MemoryFolder::MoveEntry(const std::shared_ptr<Entry>& entry, const std::string& own_name,
                                   const std::string& target) {
  auto source = Find(own_name);
  if (source == entries_.end() || source->second != entry) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
  }
  // Another spelling of the entry itself, where letter case is ignored, is
  // no other entry.
  const auto taken = Find(target);
  if (taken != entries_.end() && taken != source) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kTaken, target);
  }
  Move(source, target);
  return DiskStatus::Ok();
}

}  // namespace sb
