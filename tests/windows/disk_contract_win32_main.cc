// The Folder contract (tests/disk/disk_contract.h) on the Windows folder, for the
// Windows build, which has no GoogleTest: each case runs in a fresh folder
// under the temporary directory, with a Windows folder of its own on the
// system's calls, and the runner prints one line per case and exits with 1
// when any promise is broken.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "disk/win32_folder.h"
#include "tests/disk/disk_contract.h"
#include "tests/windows/file_bytes.h"

namespace sb {
namespace {

// Another run of the tool that holds the folder's lock: a thread of its
// own with a folder and a lock file handle of its own, as another process
// has, and one that lives until the case ends, since the lock goes with
// that folder.
class OtherRun {
 public:
  OtherRun() = default;
  ~OtherRun() {
    if (!thread_) return;
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
    CloseHandle(locked_);
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;

  // Takes the lock of the current folder; true once it holds it.
  bool Lock() {
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    locked_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    if (!thread_) return false;
    WaitForSingleObject(locked_, INFINITE);
    return holds_;
  }

 private:
  static DWORD WINAPI Run(void* data) {
    auto* run = static_cast<OtherRun*>(data);
    std::unique_ptr<Folder> folder = NewWin32Folder(RealWin32Calls());
    run->holds_ = folder->Lock().ok();
    SetEvent(run->locked_);
    WaitForSingleObject(run->done_, INFINITE);
    return 0;
  }

  HANDLE thread_ = nullptr;
  HANDLE done_ = nullptr;
  HANDLE locked_ = nullptr;
  bool holds_ = false;
};

// A fresh folder under the temporary directory, entered for the case's whole
// life and removed with what it holds (it holds no subfolder with entries).
class Win32ContractFolder : public ContractFolder {
 public:
  explicit Win32ContractFolder(int serial) {
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    const std::string base = n > 0 && n < sizeof temp ? std::string(temp, n) : std::string(".\\");
    path_ = base + "shadowbox-contract-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(serial);
    char previous[MAX_PATH];
    const DWORD m = GetCurrentDirectoryA(sizeof previous, previous);
    previous_ = m > 0 && m < sizeof previous ? std::string(previous, m) : std::string();
    entered_ = CreateDirectoryA(path_.c_str(), nullptr) && SetCurrentDirectoryA(path_.c_str());
    folder_ = NewWin32Folder(RealWin32Calls());
  }
  ~Win32ContractFolder() override {
    folder_.reset();
    if (!entered_) return;  // never clear a folder the case did not make
    other_run_.reset();
    for (HANDLE pipe : pipes_) CloseHandle(pipe);
    for (const auto& [name, what] : Entries()) {
      SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (what == "<directory>") {
        RemoveDirectoryA(name.c_str());
      } else {
        DeleteFileA(name.c_str());
      }
    }
    SetCurrentDirectoryA(previous_.c_str());
    RemoveDirectoryA(path_.c_str());
  }
  Win32ContractFolder(const Win32ContractFolder&) = delete;
  Win32ContractFolder& operator=(const Win32ContractFolder&) = delete;

  bool entered() const { return entered_; }

  Folder& folder() override { return *folder_; }
  void PutFile(const std::string& name, const std::string& bytes) override {
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
  }
  void AppendTo(const std::string& name, const std::string& bytes) override {
    HANDLE h = CreateFileA(name.c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
  }
  void ChangeLater(const std::string& name) override {
    HANDLE h = CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    FILETIME written;
    if (GetFileTime(h, nullptr, nullptr, &written)) {
      ULARGE_INTEGER t;
      t.LowPart = written.dwLowDateTime;
      t.HighPart = written.dwHighDateTime;
      t.QuadPart += 10000000;  // a second, in 100 ns steps
      written.dwLowDateTime = t.LowPart;
      written.dwHighDateTime = t.HighPart;
      SetFileTime(h, nullptr, nullptr, &written);
    }
    CloseHandle(h);
  }
  void PutReadOnlyFile(const std::string& name, const std::string& bytes) override {
    PutFile(name, bytes);
    SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  void PutDirectory(const std::string& name) override { CreateDirectoryA(name.c_str(), nullptr); }
  // A named pipe with no writer: it stands in the pipe namespace, not in the folder.
  std::string PutFifo(const std::string& name) override {
    const std::string pipe =
        "\\\\.\\pipe\\" + path_.substr(path_.find_last_of('\\') + 1) + "-" + name;
    HANDLE h = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1,
                                4096, 4096, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "";
    pipes_.push_back(h);
    return pipe;
  }
  std::string PutDevice(const std::string&) override { return "NUL"; }
  std::string PutLink(const std::string&, const std::string&) override { return ""; }
  bool HoldLockAsAnotherRun() override {
    other_run_ = std::make_unique<OtherRun>();
    return other_run_->Lock();
  }
  std::string Look(const std::string& name) override {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "<absent>";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "<directory>";
    return FileBytes(name.c_str(), "<unreadable>");
  }
  std::map<std::string, std::string> Entries() override {
    std::map<std::string, std::string> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("*", &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") entries[name] = Look(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
  }
  // Symbolic links need a privilege on Windows, and pipes stand outside the folder.
  static constexpr unsigned kHolds = 0;
  unsigned Holds() override { return kHolds; }
  std::string ExpectedPath() override { return path_; }

 private:
  std::string path_;
  std::unique_ptr<Folder> folder_;
  std::unique_ptr<OtherRun> other_run_;
  std::string previous_;
  bool entered_ = false;
  std::vector<HANDLE> pipes_;
};

// True when every heap of the process is intact: a write outside an allocated
// block, which the disk would not notice itself, breaks one of them.
bool HeapsIntact() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapValidate(heaps[i], 0, nullptr)) return false;
  }
  return count > 0;
}

int RunContract() {
  int broken = 0;
  int serial = 0;
  const std::vector<ContractCase> cases = DiskContractFor(Win32ContractFolder::kHolds);
  for (const ContractCase& c : cases) {
    Win32ContractFolder folder(serial++);
    Verdict verdict;
    if (folder.entered()) {
      c.check(folder, verdict);
      verdict.Expect(HeapsIntact(), "every heap of the process intact after the case");
    } else {
      verdict.Expect(false, "the case's folder could not be made and entered");
    }
    if (!verdict.broken().empty()) {
      ++broken;
      std::printf("FAILED  %s\n", c.name);
      for (const std::string& promise : verdict.broken())
        std::printf("        %s\n", promise.c_str());
    } else {
      std::printf("ok      %s\n", c.name);
    }
  }
  // The cases that need links, FIFO entries or case variants do not run here.
  std::printf(
      "Folder contract on the Windows folder: %d cases, %d failed; %d of the table need what this "
      "folder cannot hold\n",
      static_cast<int>(cases.size()), broken,
      static_cast<int>(DiskContract().size() - cases.size()));
  return broken == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sb

int main() { return sb::RunContract(); }
