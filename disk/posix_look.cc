// Names are taken as given: most POSIX file systems tell letter cases apart,
// and where one does not (a FAT stick, a Windows share), the look finds that
// out from two spellings that reach one entry.
#include "disk/posix_look.h"

#include <algorithm>
#include <cerrno>

#include "disk/posix_entry.h"
#include "format/ascii.h"

namespace sb {
namespace {

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kRegularFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kSpecial;
}

// The entry `name` as a look gives it: its kind and identity seen through a
// link, and whether it is a file no one may write. False when the system
// cannot say; a dangling link (or one gone since it was listed) is kAbsent.
bool Describe(const PosixCalls& calls, const std::string& name, FolderEntry& entry) {
  entry = FolderEntry{name, EntryKind::kAbsent, false, {}};
  struct stat st;
  if (calls.stat(name.c_str(), &st) != 0) return errno == ENOENT;
  entry.kind = KindOf(st);
  entry.identity = IdentityOf(st);
  entry.read_only = S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return true;
}

// `look` failed on `name` with errno: no entries, the failure said.
FolderLook FailedLook(FolderLook& look, const std::string& name) {
  look.status = Failed(DiskOp::kLookUp, errno, name);
  look.entries.clear();
  return look;
}

// Reads the folder once and keeps the names that match one of `names`
// without regard to letter case.
DiskStatus MatchingNames(const PosixCalls& calls, const std::vector<std::string>& names,
                         std::vector<std::string>& found) {
  DIR* dir = calls.opendir(".");
  if (!dir) return Failed(DiskOp::kLookUp, errno, FolderPath(calls));
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = calls.readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    if (AnswersToOneOf(entry->d_name, names)) found.push_back(entry->d_name);
  }
  calls.closedir(dir);
  if (error != 0) return Failed(DiskOp::kLookUp, error, FolderPath(calls));
  return DiskStatus::Ok();
}

}  // namespace

FolderLook PosixLookUp(const PosixCalls& calls, const std::vector<std::string>& names) {
  FolderLook look;
  std::vector<std::string> found;
  if (const DiskStatus listed = MatchingNames(calls, names, found); !listed.ok()) {
    look.status = listed;
    return look;
  }
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    FolderEntry entry;
    if (!Describe(calls, name, entry)) return FailedLook(look, name);
    look.entries.push_back(entry);
  }
  for (const std::string& name : found) {
    const std::string flipped = CaseFlipped(name);
    // A spelling listed itself is an entry of its own, not the same one.
    if (flipped == name || std::binary_search(found.begin(), found.end(), flipped)) continue;
    struct stat listed;
    struct stat other;
    if (calls.lstat(name.c_str(), &listed) != 0 || calls.lstat(flipped.c_str(), &other) != 0) {
      if (errno == ENOENT) break;  // no entry answers to the other spelling
      return FailedLook(look, name);
    }
    look.tells_case_apart = IdentityOf(listed) != IdentityOf(other);
    break;
  }
  return look;
}

FolderLook PosixProbe(const PosixCalls& calls, const std::vector<std::string>& spellings) {
  FolderLook look;
  look.complete = false;
  std::vector<FileIdentity> identities;
  for (const std::string& name : spellings) {
    struct stat itself;
    if (calls.lstat(name.c_str(), &itself) != 0) {
      if (errno == ENOENT) continue;
      return FailedLook(look, name);
    }
    FolderEntry entry;
    if (!Describe(calls, name, entry)) return FailedLook(look, name);
    // Two spellings that reach one entry: the folder ignores letter case.
    for (size_t i = 0; i < look.entries.size(); ++i) {
      if (SameNameIgnoringCase(look.entries[i].name, name) && identities[i] == IdentityOf(itself)) {
        look.tells_case_apart = false;
      }
    }
    look.entries.push_back(entry);
    identities.push_back(IdentityOf(itself));
  }
  std::sort(look.entries.begin(), look.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return look;
}

}  // namespace sb
