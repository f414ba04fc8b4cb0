#include "disk/win32_hold.h"

#include <algorithm>

#include "disk/win32_entry.h"

namespace sb {

DiskCause Win32Holds::CauseOf(DWORD error, const std::string& name) const {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return DiskCause::kMissing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
      return DiskCause::kHeld;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return IsDeletePending(name) ? DiskCause::kHeld : DiskCause::kTaken;
    case ERROR_ACCESS_DENIED:
      return IsDeletePending(name) ? DiskCause::kHeld : DiskCause::kDenied;
    case ERROR_WRITE_PROTECT:
      return DiskCause::kDenied;
    case ERROR_CANT_ACCESS_FILE:
      return DiskCause::kNotAFile;
    default:
      return DiskCause::kFailed;
  }
}

// Windows refuses every open of a name pending deletion, even for its
// attributes, while it still lists it; Wine opens and lists it as before, so
// only the removals this folder made are known there.
bool Win32Holds::IsDeletePending(const std::string& name) const {
  const std::wstring wide = Wide(name);
  const auto remembered =
      std::find_if(pending_.begin(), pending_.end(),
                   [&](const std::pair<std::string, FileIdentity>& p) { return p.first == name; });
  if (remembered != pending_.end()) {
    Handle entry(calls_, calls_.CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                            OPEN_EXISTING, kEntryItself));
    if (!entry.ok()) return calls_.GetLastError() == ERROR_ACCESS_DENIED;
    FileIdentity identity;
    DWORD attributes = 0;
    return Identify(calls_, entry.get(), &identity, &attributes) && identity == remembered->second;
  }
  if (calls_.GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ||
      calls_.GetLastError() != ERROR_ACCESS_DENIED) {
    return false;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = calls_.FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  calls_.FindClose(search);
  return true;
}

// An open that shares nothing fails while any other program has the file
// open (kHeld), as it does on a name pending deletion, and succeeds where
// none has (kDenied: the system itself refused the change, as Wine does in
// a sticky or read-only folder, accepting a removal that then fails at the
// close).
DiskCause Win32Holds::HoldOrDenial(const std::string& name) const {
  const HANDLE h = calls_.CreateFileW(Wide(name).c_str(), DELETE, 0, OPEN_EXISTING, kEntryItself);
  if (h != INVALID_HANDLE_VALUE) {
    calls_.CloseHandle(h);
    return DiskCause::kDenied;
  }
  const DWORD error = calls_.GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return DiskCause::kMissing;
  if (error == ERROR_ACCESS_DENIED) {
    return IsDeletePending(name) ? DiskCause::kHeld : DiskCause::kDenied;
  }
  return CauseOf(error, name);
}

bool Win32Holds::LeftPending(const std::string& name, const FileIdentity& identity) const {
  return std::find(pending_.begin(), pending_.end(), std::make_pair(name, identity)) !=
         pending_.end();
}

void Win32Holds::Remember(const std::string& name, const FileIdentity& identity) {
  pending_.emplace_back(name, identity);
}

void Win32Holds::Forget(const std::string& name, const FileIdentity& identity) {
  const auto it = std::find(pending_.begin(), pending_.end(), std::make_pair(name, identity));
  if (it != pending_.end()) pending_.erase(it);
}

}  // namespace sb
