// The tool's handler of the console's events, for the Windows build, which
// has no GoogleTest: Ctrl+C, Ctrl+Break and the console's closing, each
// handed to the handler as the system hands it (on a thread of its own)
// while a run on the Windows folder holds its claim. The run ends its
// hand-over first, the host's file given back, and ends as a stopped run;
// for the closing console the handler has not returned when the run ends,
// since Windows ends the process as soon as it returns (or after its
// time-out, SPI_GETHUNGAPPTIMEOUT, 5 s), and main's return ends the process
// at once with the run's status. Wine delivers none of these events as
// Windows does (it turns a SIGINT of the process into CTRL_C_EVENT, and
// nothing else), so the events go through the handler itself here. Each
// event runs in a process of its own, since a stop once asked stays asked:
// the runner starts itself with the event's number. It prints one line per
// case and exits with 1 when any check fails.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/waiting_folder.h"
#include "disk/win32_folder.h"
#include "driver/run.h"
#include "driver/stop_request.h"
#include "format/console.h"
#include "tests/support/slow_calls.h"
#include "tests/windows/file_bytes.h"

namespace sb {
namespace {

constexpr char kInput[] = "# drawn by the host\r\nlc5\r\nhn 0 0 40 30\r\n";
constexpr char kStopped[] =
    "Interrupted: the tool was asked to stop, and stopped once the exchange file was safe: the "
    "exchange file keeps its input; start the command again.";

// What the thread that the system would make for the event does: hands
// the event to the handler, and notes when it returns.
struct HandedEvent {
  unsigned long event;
  std::atomic<bool> returned{false};
};

DWORD WINAPI HandTheEvent(void* handed) {
  auto* e = static_cast<HandedEvent*>(handed);
  HandleConsoleEvent(e->event);
  e->returned = true;
  return 0;
}

// The child: one run that is handed `event` as it creates its work file,
// while it holds its claim. Prints whether the handler had returned when
// the run ended, and exits with the run's status.
int RunHandedAnEvent(unsigned long event) {
  const StopRequest& stop = CatchStopRequests();
  static HandedEvent handed;  // lives until the process ends, as the thread may
  handed.event = event;
  HANDLE thread = nullptr;
  Win32Calls calls = Slowed(RealWin32Calls(), 1000);
  calls.CreateFileW = [real = calls.CreateFileW, &stop, &thread](const wchar_t* name, DWORD access,
                                                                 DWORD share, DWORD disposition,
                                                                 DWORD flags) {
    if (disposition == CREATE_NEW && std::wstring(name) == L"VXK_TEMP.$$$" && !thread) {
      thread = CreateThread(nullptr, 0, HandTheEvent, &handed, 0, nullptr);
      while (!stop.asked()) Sleep(1);  // the system's thread has marked it
    }
    return real(name, access, share, disposition, flags);
  };
  const std::unique_ptr<Folder> windows = NewWin32Folder(calls);
  WaitingFolder folder(*windows, PauseMs);
  StdConsole console;
  const int status = RunMain({"/f2"}, folder, console, Language::kEnglish, stop);
  // Ctrl+C and Ctrl+Break return at once; the closing console's handler
  // waits on, and main's return ends it with the process.
  if (event != CTRL_CLOSE_EVENT && thread) WaitForSingleObject(thread, 5000);
  std::printf("handler %s\n", handed.returned ? "returned" : "still waiting");
  std::fflush(stdout);
  return status;
}

struct Child {
  DWORD status = 0;
  DWORD ms = 0;
  std::string out;
  std::string err;
};

// This program again, in the current folder, as the child for `event`.
Child StartChild(unsigned long event) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + std::to_wstring(event);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE out = CreateFileW(L"..\\child.out", GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
  const HANDLE err = CreateFileW(L"..\\child.err", GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION process = {};
  Child child;
  const DWORD began = GetTickCount();
  if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                     &process)) {
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &child.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    child.status = 999;
  }
  child.ms = GetTickCount() - began;
  CloseHandle(out);
  CloseHandle(err);
  child.out = FileBytes("..\\child.out", "");
  child.err = FileBytes("..\\child.err", "");
  DeleteFileW(L"..\\child.out");
  DeleteFileW(L"..\\child.err");
  return child;
}

// The files of the current folder, by name.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

int RunAll() {
  const struct {
    unsigned long event;
    const char* name;
  } events[] = {{CTRL_C_EVENT, "CTRL_C_EVENT"},
                {CTRL_BREAK_EVENT, "CTRL_BREAK_EVENT"},
                {CTRL_CLOSE_EVENT, "CTRL_CLOSE_EVENT"}};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  int failed = 0;
  for (const auto& e : events) {
    const std::wstring folder = std::wstring(temp) + L"shadowbox-stop-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(e.event);
    if (!CreateDirectoryW(folder.c_str(), nullptr) || !SetCurrentDirectoryW(folder.c_str())) {
      std::printf("FAILED  %s: no folder of its own\n", e.name);
      return 1;
    }
    const HANDLE input = CreateFileA(kHostExchangeName, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    WriteFile(input, kInput, sizeof kInput - 1, &put, nullptr);
    CloseHandle(input);
    const Child child = StartChild(e.event);
    std::vector<std::string> wrong;
    if (child.status != 1) wrong.push_back("status " + std::to_string(child.status));
    if (child.err.find(kStopped) == std::string::npos) wrong.push_back("lines: " + child.err);
    const bool close = e.event == CTRL_CLOSE_EVENT;
    if (child.out.find(close ? "handler still waiting" : "handler returned") == std::string::npos) {
      wrong.push_back("the handler: " + child.out);
    }
    if (child.ms > 4000) wrong.push_back("ended after " + std::to_string(child.ms) + " ms");
    if (FileBytes(kExchangeName, "(none)") != kInput) {
      wrong.push_back("the input is not given back");
    }
    for (const std::string& name : Names()) {
      if (name != kExchangeName && name != kHostExchangeName && name != kWorkName) {
        wrong.push_back("left " + name);
      }
      DeleteFileA(name.c_str());
    }
    SetCurrentDirectoryW(temp);
    RemoveDirectoryW(folder.c_str());
    std::printf("%s  %s handed to the handler while the run held its claim\n",
                wrong.empty() ? "ok    " : "FAILED", e.name);
    for (const std::string& what : wrong) std::printf("        %s\n", what.c_str());
    failed += wrong.empty() ? 0 : 1;
  }
  std::printf("stop events: %d cases, %d failed\n", 3, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sb

int main(int argc, char** argv) {
  if (argc > 1) return sb::RunHandedAnEvent(std::strtoul(argv[1], nullptr, 10));
  return sb::RunAll();
}
