#include "disk/memory_disk.h"

#include <cstring>
#include <utility>

#include "format/ascii.h"

namespace sb {

MemoryDisk::MemoryDisk(std::map<std::string, std::string> files) {
  for (auto& file : files) PutFile(file.first, std::move(file.second));
}

void MemoryDisk::PutFile(const std::string& name, std::string bytes) {
  entries_[name] = std::make_shared<Entry>(Entry{EntryKind::kRegularFile, std::move(bytes)});
}

void MemoryDisk::PutDirectory(const std::string& name) {
  entries_[name] = std::make_shared<Entry>(Entry{EntryKind::kDirectory, {}});
}

void MemoryDisk::PutSpecial(const std::string& name) {
  entries_[name] = std::make_shared<Entry>(Entry{EntryKind::kSpecial, {}});
}

std::map<std::string, std::string> MemoryDisk::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& [name, entry] : entries_) {
    if (entry->kind == EntryKind::kRegularFile) files[name] = entry->bytes;
  }
  return files;
}

std::map<std::string, EntryKind> MemoryDisk::Kinds() const {
  std::map<std::string, EntryKind> kinds;
  for (const auto& [name, entry] : entries_) kinds[name] = entry->kind;
  return kinds;
}

std::string MemoryDisk::FileBytes(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? std::string() : it->second->bytes;
}

std::string MemoryDisk::StoredName(const char* name) {
  if (entries_.count(name)) return name;
  for (const auto& entry : entries_) {  // in strcmp order: the first match wins
    if (SameNameIgnoringCase(entry.first, name)) return entry.first;
  }
  return name;
}

MemoryDisk::Entry* MemoryDisk::Find(const std::string& stored) {
  auto it = entries_.find(stored);
  return it == entries_.end() ? nullptr : it->second.get();
}

MemoryDisk::Open* MemoryDisk::OpenFile(FileId f) {
  if (f < 0 || static_cast<size_t>(f) >= open_.size()) return nullptr;
  Open& file = open_[static_cast<size_t>(f)];
  return file.entry ? &file : nullptr;
}

FileId MemoryDisk::Keep(const std::shared_ptr<Entry>& entry, bool writable) {
  for (size_t i = 0; i < open_.size(); ++i) {
    if (!open_[i].entry) {
      open_[i] = Open{entry, 0, writable};
      return static_cast<FileId>(i);
    }
  }
  open_.push_back(Open{entry, 0, writable});
  return static_cast<FileId>(open_.size() - 1);
}

FileId MemoryDisk::OpenForReading(const char* name) {
  const std::string stored = StoredName(name);
  const Entry* entry = Find(stored);
  if (!entry || entry->kind != EntryKind::kRegularFile) return kNoFile;
  return Keep(entries_[stored], false);
}

FileId MemoryDisk::CreateNew(const char* name) {
  const std::string stored = StoredName(name);
  RemoveEntry(stored);
  if (Find(stored)) return kNoFile;
  auto created = std::make_shared<Entry>();
  entries_[stored] = created;
  return Keep(created, true);
}

long MemoryDisk::Read(FileId f, void* buf, size_t n) {
  Open* file = OpenFile(f);
  if (!file || file->writable) return -1;
  const Entry* entry = file->entry.get();
  const size_t left = file->pos < entry->bytes.size() ? entry->bytes.size() - file->pos : 0;
  const size_t got = n < left ? n : left;
  memcpy(buf, entry->bytes.data() + file->pos, got);
  file->pos += got;
  return static_cast<long>(got);
}

bool MemoryDisk::Write(FileId f, const void* buf, size_t n) {
  Open* file = OpenFile(f);
  if (!file || !file->writable) return false;
  file->entry->bytes.append(static_cast<const char*>(buf), n);
  return true;
}

bool MemoryDisk::Close(FileId f) {
  Open* file = OpenFile(f);
  if (!file) return false;
  file->entry.reset();
  return true;
}

void MemoryDisk::MoveEntry(const std::string& from, const std::string& to) {
  std::shared_ptr<Entry> moved = std::move(entries_[from]);
  entries_.erase(from);
  entries_[to] = std::move(moved);
}

bool MemoryDisk::Rename(const char* from, const char* to) {
  const std::string stored_from = StoredName(from);
  if (!Find(stored_from)) return false;
  if (SameNameIgnoringCase(stored_from, to)) {  // only the letter case changes
    if (stored_from != to) MoveEntry(stored_from, to);
    return true;
  }
  if (Find(StoredName(to))) return false;  // `to` is taken, in this spelling or another
  MoveEntry(stored_from, to);
  return true;
}

bool MemoryDisk::Replace(const char* from, const char* to) {
  const std::string stored_from = StoredName(from);
  const std::string stored_to = StoredName(to);
  const Entry* source = Find(stored_from);
  const Entry* target = Find(stored_to);
  if (!source || (target && target->kind == EntryKind::kDirectory)) return false;
  if (stored_from == stored_to) return true;
  entries_.erase(stored_to);
  MoveEntry(stored_from, stored_to);
  return true;
}

bool MemoryDisk::ReplaceWithOpenFile(FileId f, const char* from, const char* to) {
  const Open* file = OpenFile(f);
  const auto entry = entries_.find(StoredName(from));
  if (!file || entry == entries_.end() || entry->second != file->entry) return false;
  return Replace(from, to);
}

bool MemoryDisk::LockFolder() {
  if (folder_locked_) return false;
  folder_locked_ = true;
  return true;
}

void MemoryDisk::RemoveEntry(const std::string& stored) {
  const Entry* entry = Find(stored);
  if (entry && entry->kind != EntryKind::kDirectory) entries_.erase(stored);
}

void MemoryDisk::SetReadOnly(const std::string& name, bool read_only) {
  if (Entry* entry = Find(name)) entry->read_only = read_only;
}

bool MemoryDisk::ReadOnly(const char* name) {
  const Entry* entry = Find(StoredName(name));
  return entry && entry->kind == EntryKind::kRegularFile && entry->read_only;
}

int MemoryDisk::CountMatching(const char* name) {
  int count = 0;
  for (const auto& entry : entries_) count += SameNameIgnoringCase(entry.first, name);
  return count;
}

EntryKind MemoryDisk::Kind(const char* name) {
  const Entry* entry = Find(StoredName(name));
  return entry ? entry->kind : EntryKind::kAbsent;
}

}  // namespace sb
