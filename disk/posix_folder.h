// The POSIX folder, reachable for its tests: every system call it makes goes
// through the table of posix_calls.h. The product's one folder,
// RealFolder(), uses the system's own calls.
#pragma once

#include <memory>

#include "disk/disk.h"
#include "disk/posix_calls.h"

namespace sb {

// A folder on the current directory that makes its system calls through
// `calls`.
std::unique_ptr<Folder> NewPosixFolder(PosixCalls calls);

}  // namespace sb
