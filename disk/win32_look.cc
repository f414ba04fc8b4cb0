#include "disk/win32_look.h"

#include <algorithm>

#include "disk/win32_entry.h"
#include "format/ascii.h"

namespace sb {

FolderLook Win32LookUp(const Win32Calls& calls, const std::vector<std::string>& names) {
  FolderLook look;
  look.tells_case_apart = false;
  WIN32_FIND_DATAW found;
  const HANDLE search = calls.FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = calls.GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return look;  // the empty root of a drive
    look.status = DiskStatus::Failure(
        DiskOp::kLookUp, error == ERROR_ACCESS_DENIED ? DiskCause::kDenied : DiskCause::kFailed,
        FolderPath(calls));
    return look;
  }
  std::string name;
  do {
    if (!AsciiName(found.cFileName, &name) || name == "." || name == "..") continue;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& asked) { return SameNameIgnoringCase(asked, name); })) {
      continue;
    }
    FolderEntry entry{name, EntryKind::kRegularFile, false, {}};
    DWORD attributes = found.dwFileAttributes;
    {
      // What the name reaches, a link seen through to its target; a link
      // that reaches nothing is absent. Another entry that cannot be opened
      // for its attributes (a name pending removal) keeps a zero identity.
      Handle reached(calls, calls.CreateFileW(found.cFileName, FILE_READ_ATTRIBUTES, kShareAll,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
      DWORD seen = attributes;
      const bool identified =
          reached.ok() && Identify(calls, reached.get(), &entry.identity, &seen);
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (identified) {
          attributes = seen;
        } else {
          entry.kind = EntryKind::kAbsent;
        }
      }
    }
    if (entry.kind != EntryKind::kAbsent) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = EntryKind::kDirectory;
      } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
        entry.kind = EntryKind::kSpecial;
      } else {
        entry.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
      }
    }
    look.entries.push_back(entry);
  } while (calls.FindNextFileW(search, &found));
  calls.FindClose(search);
  std::sort(look.entries.begin(), look.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });

  // Two entries that differ only in letter case show a folder that tells
  // them apart (a Linux folder under Wine); so does the flag of a folder
  // made case-sensitive (WSL), where the system reports it. Only that flag
  // makes the system find each name in its exact spelling alone; without
  // it, a name missing in its own spelling finds another (Wine).
  bool two_spellings = false;
  for (size_t i = 0; i < look.entries.size(); ++i) {
    for (size_t j = i + 1; j < look.entries.size(); ++j) {
      if (SameNameIgnoringCase(look.entries[i].name, look.entries[j].name)) two_spellings = true;
    }
  }
  Handle folder(calls, OpenCurrentFolder(calls));
  FILE_CASE_SENSITIVE_INFO info{0};
  const bool case_sensitive =
      folder.ok() &&
      calls.GetFileInformationByHandleEx(folder.get(), kCaseSensitiveInfo, &info, sizeof info) &&
      (info.Flags & kCaseSensitiveDirectory) != 0;
  look.tells_case_apart = two_spellings || case_sensitive;
  look.finds_any_spelling = two_spellings && !case_sensitive;
  return look;
}

}  // namespace sb
