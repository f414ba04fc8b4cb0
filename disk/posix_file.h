// An open file of the POSIX folder, and its delivery to a free name (the
// flush rule and the moves of Folder::Deliver).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "disk/disk.h"
#include "disk/posix_calls.h"
#include "disk/posix_lock.h"

namespace sb {

class PosixOpenFile : public OpenFile {
 public:
  // What the file was opened for: the input is read, the work file written
  // (and read back only by its delivery's check).
  enum class Use { kReading, kWriting };
  // The file open as `fd` for `use`, whose identity is `identity`, in the
  // folder whose lock is `lock`; the file closes `fd` when it goes.
  PosixOpenFile(std::shared_ptr<const PosixCalls> calls, std::shared_ptr<const PosixLock> lock,
                int fd, FileIdentity identity, Use use)
      : calls_(std::move(calls)), lock_(std::move(lock)), fd_(fd), identity_(identity), use_(use) {}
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
  // How the link of the open file itself went: done (the status says how
  // the delivery ended), or not offered here (the delivery goes by name).
  enum class Linked { kDone, kNotOffered };
  // Links the open file `kept` itself to `target`, which never replaces and
  // gives the name exactly this file, whatever stands under its own name by
  // then; the own name then goes while it is still this file.
  Linked LinkOpenFile(int kept, const std::string& own_name, const std::string& target,
                      DiskStatus* status);
  // The delivery by the file's name: checked, moved without replacing,
  // checked again.
  DiskStatus MoveByName(int kept, const std::string& own_name, const std::string& target);
  // Where renameat2 cannot refuse to replace by itself: a link under the
  // new name, checked, then the removal of the old name. link(2) never
  // replaces either, and the file keeps one of its names at every step.
  DiskStatus LinkAndUnlink(int kept, const std::string& own_name, const std::string& target);
  // After the move, the entry under `target` must be this file, open as
  // `kept`; see the definition for why nothing is moved back.
  DiskStatus CheckMoved(int kept, const std::string& own_name, const std::string& target);
  // Whether the regular file under `name` holds exactly the bytes of this
  // file, open as `kept`; kUnread where either could not be read.
  enum class Bytes { kSame, kDiffer, kUnread };
  Bytes CompareBytesUnder(int kept, const std::string& name);
  Bytes CompareWith(int kept, int theirs, off_t size);
  int OpenOwnBytes(int kept);
  ssize_t ReadFull(int fd, char* buf, size_t n);

  std::shared_ptr<const PosixCalls> calls_;
  std::shared_ptr<const PosixLock> lock_;
  int fd_;
  FileIdentity identity_;
  Use use_;
};

}  // namespace sb
