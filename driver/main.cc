#include <string>
#include <vector>

#include "base/console.h"
#include "base/disk.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  sb::StdConsole console;
  return sb::RunMain(words, sb::RealDisk(), console);
}
