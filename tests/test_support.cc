#include "tests/test_support.h"

#include <cstdarg>

#include "driver/run.h"
#include "driver/streams.h"

namespace sb {

ScratchFile::ScratchFile(const std::string& contents) : file_(tmpfile()) {
  if (!file_) ADD_FAILURE() << "tmpfile failed";
  if (file_ && !contents.empty()) {
    fwrite(contents.data(), 1, contents.size(), file_);
    rewind(file_);
  }
}

ScratchFile::~ScratchFile() {
  if (file_) fclose(file_);
}

std::string ScratchFile::Text() const {
  std::string text;
  if (!file_) return text;
  fflush(file_);
  long here = ftell(file_);
  rewind(file_);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
  fseek(file_, here, SEEK_SET);
  return text;
}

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

void StageTest::SetUp() {
  ResetRun();
  streams.fpw = work_.get();
  streams.out = out_.get();
  streams.err = err_.get();
}

}  // namespace sb
