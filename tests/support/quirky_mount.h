// A mount of the FUSE file system tests/disk/quirky_fs.cc over a fresh
// backing directory, for one test: the real kernel between the folder and a
// file system with one quirk of the disks users have. Where the machine
// cannot mount it (no libfuse3 at build time, no /dev/fuse), `unavailable`
// says why, and the test skips with that reason (which fails CI's run:
// tests/ctest-checked.sh).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "tests/support/scratch_dir.h"

namespace sb {

class QuirkyMount {
 public:
  // `quirk` is quirky_fs's option: --error-at-close=ERRNO, --ignore-case,
  // --as-fat, --numbers-by-path.
  explicit QuirkyMount(const std::string& quirk);
  // Unmounts, and ends the file system's process.
  ~QuirkyMount();
  QuirkyMount(const QuirkyMount&) = delete;
  QuirkyMount& operator=(const QuirkyMount&) = delete;

  // The mount point, and the directory it shows.
  std::string path() const { return dir_.path() + "/mount"; }
  std::string backing() const { return dir_.path() + "/backing"; }
  // Writes a file into the backing directory, past the file system.
  void Put(const std::string& name, const std::string& bytes) const {
    dir_.Write("backing/" + name, bytes);
  }
  // The backing directory's entries, as the file system keeps them.
  std::map<std::string, std::string> Backed() const { return FilesIn(backing()); }

  std::string unavailable;

 private:
  ScratchDir dir_;
  pid_t server_ = -1;
};

}  // namespace sb

// A test on a mount skips, saying why, where the machine cannot mount it.
#define SB_NEED_MOUNT(mount) \
  if (!(mount).unavailable.empty()) GTEST_SKIP() << (mount).unavailable
