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

#include "driver/options.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "driver/streams.h"
#include "exchange/textfile.h"
#include "tests/record_lines.h"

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

// The line count that the run's counting copy would find, read the same way.
unsigned CountLines(FILE* f) {
  sb::LineReader reader;
  reader.f = f;
  char buf[sb::kPieceMax + 1];
  unsigned lines = 0;
  while (lines <= sb::jd_limit && sb::ReadPiece(reader, buf) > 0) ++lines;
  rewind(f);
  return lines;
}

FILE* Sink() {
  static FILE* sink = fopen("/dev/null", "w");
  return sink;
}

[[noreturn]] void Fail(const std::string& what, const std::vector<std::string>& words) {
  fprintf(stderr, "one record per line broken: %s\noption words:", what.c_str());
  for (const std::string& w : words) fprintf(stderr, " %s", w.c_str());
  fprintf(stderr, "\n");
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::vector<std::string> words = OptionWords(provider);
  std::string content = provider.ConsumeRemainingBytesAsString();

  sb::ResetRun();
  sb::streams.out = Sink();
  sb::streams.err = Sink();
  for (const std::string& w : words) sb::opt(w.c_str());

  FILE* in = fmemopen(&content[0], content.size(), "rb");
  char* written = nullptr;
  size_t written_size = 0;
  FILE* out = open_memstream(&written, &written_size);
  if (!in || !out) abort();
  sb::streams.fp = in;
  sb::streams.fpw = out;
  const unsigned lines = CountLines(in);
  if (lines <= sb::jd_limit) sb::RunPipeline(lines);
  const bool failed = sb::streams.fp_failed || sb::streams.fpw_failed;
  fclose(in);
  fclose(out);
  const std::string output(written, written_size);
  free(written);
  sb::ResetRun();

  if (failed) Fail("a read or write in memory failed", words);
  if (lines <= sb::jd_limit) {
    const std::string fault = sb::CheckRecordLines(content, output);
    if (!fault.empty()) Fail(fault, words);
  }
  return 0;
}
