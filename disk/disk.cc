/*
 * Picks from a look already taken the entries that answer to one name, exact spelling first,
 * others in the look's order.
 */
#include "disk/disk.h"

#include "format/ascii.h"

namespace sb {

std::vector<FolderEntry> FolderLook::Matching(const std::string& name) const {
  std::vector<FolderEntry> found;
  for (const FolderEntry& entry : entries) {
    if (!SameNameIgnoringCase(entry.name, name)) continue;
    if (entry.name == name) {
      found.insert(found.begin(), entry);
    } else {
      found.push_back(entry);
    }
  }
  return found;
}

}  // namespace sb
