#include "tests/support/test_level.h"

#include "driver/options.h"
#include "driver/settings.h"
#include "format/console.h"

namespace sb {

bool KeepsInput(const std::vector<std::string>& words) {
  StringConsole console;  // the words' own messages are no concern here
  Speaker speaker(console, Language::kEnglish);
  return DiagnosticsPart(ReadOptionWords(words, speaker)).keep_input;
}

}  // namespace sb
