// File access on POSIX systems. The host's platform compares file names
// without regard to letter case; here every fixed name is matched against the
// directory the same way, so that "vxk_temp.txt" and "VXK_TEMP.TXT" name one
// file, and a rename never replaces an existing entry of either spelling.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/disk.h"

namespace sb {
namespace {

// A rename that fails when `to` exists; rename(2) would silently replace it.
// Where the kernel cannot refuse by itself, link `to` and unlink `from`.
bool RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (link(from, to) != 0) return false;
  if (unlink(from) != 0) {
    unlink(to);
    return false;
  }
  return true;
}

bool IsDirectory(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

class PosixDisk : public StdioDisk {
 public:
  FILE* Open(const char* name, bool for_writing) override {
    FILE* f = fopen(StoredName(name).c_str(), for_writing ? "wb" : "rb");
    if (f && IsDirectory(f)) {  // a directory opens for reading here, but is no file
      fclose(f);
      errno = EISDIR;
      return nullptr;
    }
    return Buffered(f, for_writing);
  }

  bool Rename(const char* from, const char* to) override {
    std::string stored_from = StoredName(from);
    std::string stored_to = StoredName(to);
    if (strcasecmp(stored_from.c_str(), to) == 0) {
      // Only the letter case changes: the same entry under a new spelling.
      return stored_from == to || rename(stored_from.c_str(), to) == 0;
    }
    if (stored_to != to || access(to, F_OK) == 0) {
      errno = EEXIST;
      return false;
    }
    return RenameNoReplace(stored_from.c_str(), to);
  }

  bool Replace(const char* from, const char* to) override {
    return rename(StoredName(from).c_str(), StoredName(to).c_str()) == 0;
  }

  bool Remove(const char* name) override { return remove(StoredName(name).c_str()) == 0; }

  std::string StoredName(const char* name) override {
    DIR* dir = opendir(".");
    if (!dir) return name;
    std::string found;
    while (const dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, name) != 0) continue;
      if (strcmp(entry->d_name, name) == 0) {  // the exact spelling wins
        found = name;
        break;
      }
      if (found.empty() || strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    }
    closedir(dir);
    return found.empty() ? std::string(name) : found;
  }

  bool IgnoresCase() const override { return false; }
};

}  // namespace

Disk& RealDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace sb
