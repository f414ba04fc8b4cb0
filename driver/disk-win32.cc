// File access on Windows. The file system itself ignores letter case and a
// plain move refuses an existing target, so names pass through unchanged.
#include <windows.h>

#include <cstdio>
#include <string>

#include "driver/disk.h"

namespace sb {
namespace {

bool IsDirectory(const char* name) {
  DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class Win32Disk : public StdioDisk {
 public:
  FILE* Open(const char* name, bool for_writing) override {
    if (IsDirectory(name)) return nullptr;
    return Buffered(fopen(name, for_writing ? "wb" : "rb"), for_writing);
  }

  bool Rename(const char* from, const char* to) override { return MoveFileA(from, to) != 0; }

  bool Replace(const char* from, const char* to) override {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool Remove(const char* name) override { return DeleteFileA(name) != 0; }

  std::string StoredName(const char* name) override { return name; }

  bool IgnoresCase() const override { return true; }
};

}  // namespace

Disk& RealDisk() {
  static Win32Disk disk;
  return disk;
}

}  // namespace sb
