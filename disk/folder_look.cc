#include "disk/folder_look.h"

#include <algorithm>

#include "format/ascii.h"

namespace sb {
namespace {

// `names` as they stand, in upper case and in lower case, each once.
std::vector<std::string> SpellingsOf(const std::vector<std::string>& names) {
  std::vector<std::string> spellings;
  for (const std::string& name : names) {
    for (const std::string& spelled : {name, UpperCased(name), LowerCased(name)}) {
      if (std::find(spellings.begin(), spellings.end(), spelled) == spellings.end()) {
        spellings.push_back(spelled);
      }
    }
  }
  return spellings;
}

}  // namespace

FolderLook LookOnce(Folder& folder, const std::vector<std::string>& names,
                    const std::string& wanted) {
  FolderLook look = folder.Probe(SpellingsOf(names));
  const bool wanted_spelled_so =
      std::any_of(look.entries.begin(), look.entries.end(),
                  [&](const FolderEntry& entry) { return entry.name == wanted; });
  if (look.complete || (look.status.ok() && look.tells_case_apart && wanted_spelled_so)) {
    return look;
  }
  return folder.LookUp(names);
}

}  // namespace sb
