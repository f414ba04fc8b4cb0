// The Windows folder, reachable for its tests: every Win32 call through
// which it opens, reads, rewinds, writes, flushes, closes, renames, removes,
// lists or locks goes through the table of win32_calls.h. The product's
// folder, RealFolder(), uses the real calls.
#pragma once

#include <memory>

#include "disk/disk.h"
#include "disk/win32_calls.h"

namespace sb {

// A folder on the current directory that makes its Win32 calls through `calls`.
std::unique_ptr<Folder> NewWin32Folder(Win32Calls calls);

}  // namespace sb
