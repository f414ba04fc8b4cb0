// The tool as it runs in the current folder (the same words, the same
// waiting folder), on a POSIX folder whose every lock call fails with
// ENOLCK: two of these in one folder run at once as two runs on a file
// system without locks do.
#include <string>
#include <vector>

#include "disk/posix_folder.h"
#include "disk/waiting_folder.h"
#include "driver/run.h"
#include "format/console.h"
#include "tests/support/lockless_calls.h"

int main(int argc, char** argv) {
  sb::StdConsole console;
  const std::vector<std::string> words(argv + 1, argv + argc);
  const std::unique_ptr<sb::Folder> lockless =
      sb::NewPosixFolder(sb::WithoutLocks(sb::RealPosixCalls()));
  sb::WaitingFolder folder(*lockless, sb::PauseMs);
  return sb::RunMain(words, folder, console);
}
