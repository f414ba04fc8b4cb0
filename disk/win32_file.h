// An open file of the Windows folder, and its delivery to a free name (the
// flush rule and the rename of Folder::Deliver).
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "disk/disk.h"
#include "disk/win32_calls.h"
#include "disk/win32_hold.h"

namespace sb {

class Win32OpenFile final : public OpenFile {
 public:
  // The file open as `h`, whose identity is `identity`; `holds` tells what
  // keeps a delivery out. The file closes `h` when it goes.
  Win32OpenFile(const Win32Holds& holds, std::shared_ptr<const Win32Calls> calls, HANDLE h,
                FileIdentity identity)
      : holds_(holds), calls_(std::move(calls)), h_(h), identity_(identity) {}
  ~Win32OpenFile() override;
  Win32OpenFile(const Win32OpenFile&) = delete;
  Win32OpenFile& operator=(const Win32OpenFile&) = delete;

  long Read(void* buf, size_t n) override;
  bool Write(const void* buf, size_t n) override;
  DiskCause Flush() override;
  DiskCause Close() override;
  FileIdentity Identity() override { return identity_; }
  DiskCause State(FileState& state) override;
  DiskCause Rewind() override;
  DiskStatus MoveTo(const std::string& own_name, const std::string& target) override;

 private:
  // What kept the delivery out, and on which name.
  DiskStatus DeliveryFailure(DWORD error, const std::string& own_name, const std::string& target);

  const Win32Holds& holds_;
  std::shared_ptr<const Win32Calls> calls_;
  HANDLE h_;
  FileIdentity identity_;
};

}  // namespace sb
