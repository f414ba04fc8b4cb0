// In-process helpers for the unit tests: scratch streams for the work file
// and the console, and a fixture that resets every run-wide record.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sb {

// A temporary FILE* whose contents a test can read back.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& contents = "");
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  FILE* get() const { return file_; }
  // Everything written so far.
  std::string Text() const;

 private:
  FILE* file_;
};

// printf into a string, for building the expected text of a record.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The lines of a text whose lines end in CR LF (or LF), without their ends.
std::vector<std::string> Lines(const std::string& text);

// Resets the run and points the work file and the console at scratch files.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The records written so far, one string per line, line ends removed.
  std::vector<std::string> Records() const { return Lines(work_.Text()); }
  std::string Work() const { return work_.Text(); }
  std::string Out() const { return out_.Text(); }
  std::string Err() const { return err_.Text(); }

  ScratchFile work_;
  ScratchFile out_;
  ScratchFile err_;
};

}  // namespace sb
