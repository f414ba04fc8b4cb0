// A folder in memory as Windows programs see a Linux folder under Wine: it
// keeps names that differ only in letter case apart as entries, yet a name
// that no entry has in exactly its spelling finds an entry of another
// spelling, so no spelling of a name can be made while another stands (a
// create or a rename to it is refused, as taken, and names the entry that
// took it, as the Windows folder does).
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "disk/memory_folder.h"
#include "format/ascii.h"

namespace sb {

class AnySpellingFolder : public Folder {
 public:
  explicit AnySpellingFolder(const std::map<std::string, std::string>& files) : inner_(files) {}

  MemoryFolder& inner() { return inner_; }

  DiskStatus Lock() override { return inner_.Lock(); }
  void Unlock() override { inner_.Unlock(); }
  FolderLook LookUp(const std::vector<std::string>& names) override {
    return AsSeen(inner_.LookUp(names));
  }
  FolderLook Probe(const std::vector<std::string>& spellings) override {
    return AsSeen(inner_.Probe(spellings));
  }
  Opened OpenForReading(const std::string& name) override { return inner_.OpenForReading(name); }
  Opened CreateNew(const std::string& name) override {
    const std::string other = OtherSpelling(name);
    if (!other.empty()) {
      return Opened{File(), DiskStatus::Failure(DiskOp::kCreate, DiskCause::kTaken, other)};
    }
    return inner_.CreateNew(name);
  }
  DiskStatus Rename(const std::string& from, const std::string& to) override {
    const std::string other = OtherSpelling(to);
    if (!other.empty() && other != from) {
      return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
    }
    return inner_.Rename(from, to);
  }
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override {
    return inner_.RemoveIfIs(name, identity);
  }
  DiskStatus Deliver(File& work, const std::string& target) override {
    if (!OtherSpelling(target).empty()) {
      (void)work.Close();  // nothing moved; the taken name is what is said
      return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kTaken, target);
    }
    return inner_.Deliver(work, target);
  }
  std::string Path() override { return inner_.Path(); }

 private:
  // The stored spelling that answers to `name` where no entry has exactly
  // that spelling; empty otherwise.
  std::string OtherSpelling(const std::string& name) const {
    const auto kinds = inner_.Kinds();
    if (kinds.count(name)) return "";
    for (const auto& [stored, kind] : kinds) {
      if (SameNameIgnoringCase(stored, name)) return stored;
    }
    return "";
  }
  static FolderLook AsSeen(FolderLook look) {
    for (size_t i = 0; i < look.entries.size(); ++i) {
      for (size_t j = i + 1; j < look.entries.size(); ++j) {
        if (SameNameIgnoringCase(look.entries[i].name, look.entries[j].name)) {
          look.finds_any_spelling = true;
        }
      }
    }
    return look;
  }

  MemoryFolder inner_;
};

}  // namespace sb
