/*
 * Keeps the scan's input and the work file as named files on one disk object. UseTestLevel creates
 * the work file and its record writer, which Scan dereferences and so needs first; Scan stores and
 * opens the input, runs VX_PATTERN over it and closes it.
 */
#include "tests/test_support.h"

#include <cstdarg>
#include <cstdio>

namespace sb {
namespace {

constexpr const char* kWork = "work";
constexpr const char* kInput = "input";

unsigned LineCount(const std::string& text) {
  unsigned n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

std::string StringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // Copied before the measuring pass, because a va_list cannot be read twice.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  // Drops the terminator's byte; a formatting error gives an empty string.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void StageTest::UseTestLevel(int level) {
  diagnostics_ = DiagnosticsFor(level);
  fpw_ = std::make_unique<RecordWriter>(disk_, console_);
  // ADD_FAILURE marks the test as failed but lets it run on.
  if (!fpw_->Create(kWork)) ADD_FAILURE() << "cannot create the work file in memory";
}

ScanResult StageTest::Scan(const std::string& input, unsigned limit, RecordValues values) {
  disk_.PutFile(kInput, input);
  const FileId fp = disk_.OpenForReading(kInput);
  ScanResult result =
      VX_PATTERN(disk_, fp, *fpw_, diagnostics_.trace_scan, LineCount(input), limit, values);
  disk_.Close(fp);
  return result;
}

std::string StageTest::Work() { return disk_.FileBytes(kWork); }

}  // namespace sb
