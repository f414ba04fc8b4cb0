// What keeps a name from changing on Windows: another program's hold (a
// sharing or lock violation, a name pending deletion), which a wait may see
// end, or the system's refusal, which no wait changes; and the names this
// folder's removals left pending.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "disk/disk.h"
#include "disk/win32_calls.h"

namespace sb {

class Win32Holds {
 public:
  explicit Win32Holds(const Win32Calls& calls) : calls_(calls) {}

  // Why an operation on `name` failed with the system's `error`.
  DiskCause CauseOf(DWORD error, const std::string& name) const;
  // True when `name` stands only until another program closes its handle on
  // the file.
  bool IsDeletePending(const std::string& name) const;
  // Whether another program keeps `name` as it stands (kHeld), or the system
  // does (kDenied); kMissing when the name is gone.
  DiskCause HoldOrDenial(const std::string& name) const;

  // Whether this folder's removal of the file `identity` left `name` pending.
  bool LeftPending(const std::string& name, const FileIdentity& identity) const;
  // Remembers that the removal of `identity` left `name` pending, or forgets
  // it once the name is gone.
  void Remember(const std::string& name, const FileIdentity& identity);
  void Forget(const std::string& name, const FileIdentity& identity);

 private:
  const Win32Calls& calls_;
  // Files this folder marked for removal whose names stayed behind, pending
  // until another program closes its handle: the system removes the name
  // only then, unless it removes with POSIX semantics. Wine does not tell a
  // pending name from any other, so the folder remembers them.
  std::vector<std::pair<std::string, FileIdentity>> pending_;
};

}  // namespace sb
