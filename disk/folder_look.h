// The one look a run takes at its folder: a quick one where it tells all a
// run needs, the whole listing otherwise.
#pragma once

#include <string>
#include <vector>

#include "disk/disk.h"

namespace sb {

// The entries of `folder` that answer to any of `names` in any letter case.
// Where letter cases count and an entry stands under exactly `wanted`, the
// spellings that a quick look probes (each name as given, in upper and in
// lower case) are all a run needs: that entry is the one it works on, and a
// rename fails only on an entry of exactly its target's spelling, which the
// quick look sees too. Otherwise (no entry spelled `wanted`, a folder that
// ignores letter case) only the whole listing tells which spellings there
// are. Either way the folder is looked at once, and the quick look keeps the
// cost of a run the same however many other files the folder holds.
FolderLook LookOnce(Folder& folder, const std::vector<std::string>& names,
                    const std::string& wanted);

}  // namespace sb
