// The folder's lock on Windows: a byte-range lock on one byte of the lock
// file, taken and let go in the four steps that disk.h describes.
#pragma once

#include <windows.h>

#include "disk/disk.h"
#include "disk/win32_calls.h"
#include "disk/win32_hold.h"

namespace sb {

class Win32Lock {
 public:
  Win32Lock(const Win32Calls& calls, const Win32Holds& holds) : calls_(calls), holds_(holds) {}
  ~Win32Lock() { LetGo(); }
  Win32Lock(const Win32Lock&) = delete;
  Win32Lock& operator=(const Win32Lock&) = delete;

  // Takes the lock, or says why not, as Folder::Lock describes: kNone,
  // kLockedByRun, kUnsupported or kNoLock.
  DiskCause Take();
  // Takes the name from the lock file while the byte is still held (a move
  // to a name of this run's own, then its removal), then lets both go;
  // nothing where this run holds no lock.
  void LetGo();

 private:
  static constexpr int kAttempts = 8;
  static constexpr int kTriesOfALinkToNothing = 3;

  HANDLE Open(bool* created, DWORD* error);
  DiskCause LockByte(HANDLE h);
  DiskCause StillNamed(HANDLE h);
  bool NamesTheFile(const std::string& name, HANDLE h);
  void MoveToOwnName(HANDLE h);
  void RemoveByHandle(HANDLE h);

  const Win32Calls& calls_;
  const Win32Holds& holds_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace sb
