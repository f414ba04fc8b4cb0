#include "tests/test_support.h"

#include <cstdarg>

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

std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    size_t end = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
    lines.push_back(text.substr(start, end - start));
    start = nl + 1;
  }
  return lines;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

void StageTest::UseTestLevel(int level) {
  diagnostics_ = DiagnosticsFor(level);
  fpw_ = std::make_unique<RecordWriter>(disk_, console_);
  if (!fpw_->Create(kWork)) ADD_FAILURE() << "cannot create the work file in memory";
}

ScanResult StageTest::Scan(const std::string& input, unsigned limit) {
  disk_.PutFile(kInput, input);
  const FileId fp = disk_.OpenForReading(kInput);
  ScanResult result =
      VX_PATTERN(disk_, fp, *fpw_, diagnostics_.trace_scan, LineCount(input), limit);
  disk_.Close(fp);
  return result;
}

std::string StageTest::Work() { return disk_.FileBytes(kWork); }

}  // namespace sb
