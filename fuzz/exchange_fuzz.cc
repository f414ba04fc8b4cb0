// Runs arbitrary bytes as the content of an exchange file through the whole
// pipeline (scan, shadow, frame, restore) in process, with option words made
// from the last bytes of the input, and checks that what the stages wrote is
// one record per line. Any crash, sanitizer report or leak is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "driver/memory_run.h"
#include "driver/options.h"
#include "driver/run.h"
#include "tests/support/record_lines.h"
#include "tests/support/test_level.h"

namespace {

// Letters of every option, a few in upper case, one the parser does not know,
// and none at all (a word of its lead character alone).
constexpr const char* kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "m", "n",
                                    "o", "s", "t", "u", "w", "B", "F", "T", "x", ""};

// Up to four option words such as "/f2", "-T3" or "/c".
std::vector<std::string> OptionWords(FuzzedDataProvider& provider) {
  std::vector<std::string> words;
  const int count = provider.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < count; ++i) {
    std::string word = provider.ConsumeBool() ? "/" : "-";
    word += provider.PickValueInArray(kLetters);
    const int value = provider.ConsumeIntegralInRange(-2, 12);
    if (value >= -1) word += std::to_string(value);
    words.push_back(word);
  }
  return words;
}

[[noreturn]] void Fail(const std::string& what, const std::vector<std::string>& words) {
  fprintf(stderr, "%s\noption words:", what.c_str());
  for (const std::string& w : words) fprintf(stderr, " %s", w.c_str());
  fprintf(stderr, "\n");
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::vector<std::string> words = OptionWords(provider);
  const std::string content = provider.ConsumeRemainingBytesAsString();

  const sb::RunResult run = sb::RunInMemory(words, {{sb::kHostExchangeName, content}});
  if (run.status != 0) return 0;  // only an input of more than 50000 lines is refused
  if (sb::HelpRequested(words) != sb::HelpRequest::kNone) {  // "-h", "-v": only a text printed
    if (run.files.size() != 1 || run.files.begin()->second != content) {
      Fail("a request for help touched a file", words);
    }
    return 0;
  }
  const bool test_level = sb::KeepsInput(words);
  const auto result = run.files.find(test_level ? sb::kWorkName : sb::kHostExchangeName);
  if (result == run.files.end()) Fail("a completed run left no result", words);
  if (test_level && run.files.at(sb::kHostExchangeName) != content) {
    Fail("a test level changed the exchange file", words);
  }
  const std::string fault = sb::CheckRecordLines(content, result->second);
  if (!fault.empty()) Fail("one record per line broken: " + fault, words);
  return 0;
}
