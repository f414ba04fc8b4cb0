#include <string>
#include <vector>

#include "format/console.h"
#include "disk/disk.h"
#include "disk/waiting_disk.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  sb::StdConsole console;
#ifdef _WIN32
  // Waits out another program's short hold on a file; only Windows has them.
  sb::WaitingDisk disk(sb::RealDisk(), sb::PauseMs);
  return sb::RunMain(words, disk, console);
#else
  return sb::RunMain(words, sb::RealDisk(), console);
#endif
}
