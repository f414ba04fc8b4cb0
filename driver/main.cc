#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/waiting_folder.h"
#include "driver/language.h"
#include "driver/run.h"
#include "driver/stop_request.h"
#include "format/console.h"
#ifdef _WIN32
#include "driver/lines.h"
#include "driver/windows_words.h"
#endif

int main(int argc, char** argv) {
  // First of all, so that a stop asked at any moment of the run is seen.
  const sb::StopRequest& stop = sb::CatchStopRequests();
  sb::StdConsole console;
  // Read once, before any line is said: SHADOWBOX_LANG, then the Windows UI
  // language or the locale's variables.
  const sb::Language language = sb::UserLanguage();
#ifdef _WIN32
  (void)argc;
  (void)argv;
  // The "Word ignored:" line is said in the user's language too.
  sb::Speaker speaker(console, language);
  const std::vector<std::string> words = sb::WindowsWords(speaker);
#else
  const std::vector<std::string> words(argv + 1, argv + argc);
#endif
  // Waits out another program's short hold on a file; only Windows has
  // them, and elsewhere no failure is a hold, so nothing ever waits.
  sb::WaitingFolder folder(sb::RealFolder(), sb::PauseMs);
  return sb::RunMain(words, folder, console, language, stop);
}
