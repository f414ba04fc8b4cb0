// The POSIX folder's look at its entries: the listing, and the quick look
// at a few spellings (Folder::LookUp and Folder::Probe).
#pragma once

#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/posix_calls.h"

namespace sb {

// One pass over the folder's listing; only the few entries that match an
// asked name are looked at further.
FolderLook PosixLookUp(const PosixCalls& calls, const std::vector<std::string>& names);

// Each spelling by itself, without the listing, so that the look costs the
// same however many other entries the folder holds.
FolderLook PosixProbe(const PosixCalls& calls, const std::vector<std::string>& spellings);

}  // namespace sb
