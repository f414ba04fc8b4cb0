// The Windows folder's look at its entries (Folder::LookUp): one pass over
// the listing.
#pragma once

#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/win32_calls.h"

namespace sb {

// The entries that answer to any of `names` in any letter case, each with
// the identity of the file it reaches, and whether the folder tells letter
// cases apart.
FolderLook Win32LookUp(const Win32Calls& calls, const std::vector<std::string>& names);

}  // namespace sb
