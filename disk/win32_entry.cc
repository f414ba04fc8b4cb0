#include "disk/win32_entry.h"

#include <cstring>
#include <vector>

#include "format/ascii.h"

namespace sb {
namespace {

// The path the system gives the open handle `h`; empty when it cannot say.
std::wstring FinalPath(const Win32Calls& calls, HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = calls.GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) return path.substr(0, n);
    path.resize(n);  // too short: n is the length needed, the terminator included
  }
}

}  // namespace

bool AsciiName(const wchar_t* wide, std::string* name) {
  name->clear();
  for (const wchar_t* c = wide; *c != L'\0'; ++c) {
    if (*c > 0x7f) return false;
    name->push_back(static_cast<char>(*c));
  }
  return true;
}

bool NotOffered(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

HANDLE OpenCurrentFolder(const Win32Calls& calls) {
  return calls.CreateFileW(L".", FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS);
}

// A system that opens a link it does not show as one (Wine, for a Unix
// symbolic link) gives the handle of the link's target, whose path then
// names another entry. Where the system cannot name the handle or the
// folder, the handle is taken as opened: the link itself, on a system that
// shows its links as reparse points.
bool IsEntryItself(const Win32Calls& calls, HANDLE h, const std::string& name) {
  std::wstring expected;
  {
    Handle folder(calls, OpenCurrentFolder(calls));
    if (!folder.ok()) return true;
    expected = FinalPath(calls, folder.get());
  }
  const std::wstring entry = FinalPath(calls, h);
  if (expected.empty() || entry.empty()) return true;
  if (expected.back() != L'\\') expected += L'\\';
  if (entry.size() != expected.size() + name.size() ||
      entry.compare(0, expected.size(), expected) != 0) {
    return false;
  }
  // The stored spelling may differ from `name` in letter case alone.
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = entry[expected.size() + i];
    if (c > 0x7f || AsciiUpper(static_cast<char>(c)) != AsciiUpper(name[i])) return false;
  }
  return true;
}

HANDLE OpenEntryItself(const Win32Calls& calls, const std::string& name, DWORD access,
                       DWORD* error) {
  const HANDLE h =
      calls.CreateFileW(Wide(name).c_str(), access, kShareAll, OPEN_EXISTING, kEntryItself);
  if (h == INVALID_HANDLE_VALUE) {
    *error = calls.GetLastError();
    return h;
  }
  if (IsEntryItself(calls, h, name)) return h;
  calls.CloseHandle(h);
  *error = ERROR_CANT_ACCESS_FILE;
  return INVALID_HANDLE_VALUE;
}

bool Identify(const Win32Calls& calls, HANDLE h, FileIdentity* identity, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!calls.GetFileInformationByHandle(h, &info)) return false;
  *identity = IdentityOf(info);
  *attributes = info.dwFileAttributes;
  return true;
}

bool IdentityUnder(const Win32Calls& calls, const std::string& name, FileIdentity* identity) {
  DWORD error = 0;
  Handle entry(calls, OpenEntryItself(calls, name, FILE_READ_ATTRIBUTES, &error));
  DWORD attributes = 0;
  return entry.ok() && Identify(calls, entry.get(), identity, &attributes);
}

DWORD RenameHandle(const Win32Calls& calls, HANDLE h, const std::string& to) {
  const std::wstring target = Wide(to);
  std::vector<char> storage(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  memcpy(info->FileName, target.c_str(), info->FileNameLength);
  const DWORD size = static_cast<DWORD>(storage.size());
  if (calls.SetFileInformationByHandle(h, FileRenameInfo, info, size)) return ERROR_SUCCESS;
  return calls.GetLastError();
}

std::string FolderPath(const Win32Calls& calls) {
  wchar_t path[MAX_PATH];
  const DWORD n = calls.GetCurrentDirectoryW(MAX_PATH, path);
  if (n == 0 || n >= MAX_PATH) return ".";
  char narrow[4 * MAX_PATH];
  const int m = WideCharToMultiByte(CP_ACP, 0, path, static_cast<int>(n), narrow, sizeof narrow,
                                    nullptr, nullptr);
  return m > 0 ? std::string(narrow, static_cast<size_t>(m)) : std::string(".");
}

}  // namespace sb
