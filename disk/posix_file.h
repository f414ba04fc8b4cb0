// An open file of the POSIX folder, and its delivery to a free name (the
// flush rule and the moves of Folder::Deliver).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "disk/disk.h"
#include "disk/posix_calls.h"

namespace sb {

class PosixOpenFile : public OpenFile {
 public:
  // The file open as `fd`, whose identity is `identity`; the file closes
  // `fd` when it goes.
  PosixOpenFile(std::shared_ptr<const PosixCalls> calls, int fd, FileIdentity identity)
      : calls_(std::move(calls)), fd_(fd), identity_(identity) {}
  ~PosixOpenFile() override;
  PosixOpenFile(const PosixOpenFile&) = delete;
  PosixOpenFile& operator=(const PosixOpenFile&) = delete;

  long Read(void* buf, size_t n) override;
  bool Write(const void* buf, size_t n) override;
  DiskCause Flush() override;
  DiskCause Close() override;
  FileIdentity Identity() override { return identity_; }
  DiskCause State(FileState& state) override;
  DiskCause Rewind() override;
  DiskStatus MoveTo(const std::string& own_name, const std::string& target) override;

 private:
  // Where renameat2 cannot refuse to replace by itself: a link under the
  // new name, checked, then the removal of the old name. link(2) never
  // replaces either, and the file keeps one of its names at every step.
  DiskStatus LinkAndUnlink(const std::string& own_name, const std::string& target);
  // After the move, the entry under `target` must be this file; see the
  // definition for why nothing is moved back.
  DiskStatus CheckMoved(const std::string& own_name, const std::string& target);

  std::shared_ptr<const PosixCalls> calls_;
  int fd_;
  FileIdentity identity_;
};

}  // namespace sb
