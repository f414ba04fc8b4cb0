#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/waiting_folder.h"
#include "driver/lines.h"
#include "driver/run.h"
#include "driver/stop_request.h"
#include "format/console.h"
#ifdef _WIN32
#include "driver/windows_words.h"
#endif

int main(int argc, char** argv) {
  // First of all, so that a stop asked at any moment of the run is seen.
  const sb::StopRequest& stop = sb::CatchStopRequests();
  sb::StdConsole console;
  // The language of the lines on standard error.
  constexpr sb::Language kLanguage = sb::Language::kEnglish;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  sb::Speaker speaker(console, kLanguage);
  const std::vector<std::string> words = sb::WindowsWords(speaker);
#else
  const std::vector<std::string> words(argv + 1, argv + argc);
#endif
  // Waits out another program's short hold on a file; only Windows has
  // them, and elsewhere no failure is a hold, so nothing ever waits.
  sb::WaitingFolder folder(sb::RealFolder(), sb::PauseMs);
  return sb::RunMain(words, folder, console, kLanguage, stop);
}
