/*
 * Runs a stage in memory and formats expected text. UseTestLevel builds a chain of sink, text
 * writer and record writer; Scan sends its records through that chain, and Work finishes the text
 * writer before it returns the sink's bytes.
 */
#include "tests/support/stage_fixture.h"

#include <cstdarg>
#include <cstdio>

namespace sb {
namespace {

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
  va_copy(again, args);
  // This pass only measures, and uses up args, so the second needs the copy. For "ab" it gives 2;
  // the buffer takes 3 with the terminator and is cut back to 2.
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void StageTest::UseTestLevel(int level) {
  diagnostics_ = DiagnosticsFor(level);
  // The record writer was built on the text writer, and that on the sink, so they go in reverse
  // order.
  out_.reset();
  writer_.reset();
  work_ = std::make_unique<StringSink>();
  writer_ = std::make_unique<TextWriter>(*work_);
  out_ = std::make_unique<RecordWriter>(*writer_, console_);
}

ScanResult StageTest::Scan(const std::string& input, unsigned limit, RecordValues values) {
  StringSource source(input);
  LineReader reader(source);
  return ScanExchange(reader, *out_, diagnostics_.trace_scan, LineCount(input), limit, values);
}

std::string StageTest::Work() {
  writer_->Finish();
  return work_->bytes;
}

}  // namespace sb
