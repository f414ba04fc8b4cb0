#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/waiting_disk.h"
#include "driver/run.h"
#include "format/console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  sb::StdConsole console;
  // Waits out another program's short hold on a file; only Windows has
  // them, and elsewhere no failure is a hold, so nothing ever waits.
  sb::WaitingFolder folder(sb::RealFolder(), sb::PauseMs);
  return sb::RunMain(words, folder, console);
}
