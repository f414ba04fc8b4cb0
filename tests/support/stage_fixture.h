// In-process helpers for the unit tests: a stage's output on an in-memory
// disk and console, and small text helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disk/stream.h"
#include "disk/text_file.h"
#include "exchange/diagnostics.h"
#include "exchange/record_writer.h"
#include "exchange/scan.h"
#include "format/console.h"
#include "tests/support/line_ends.h"

namespace sb {

// The C library's printf into a string, for building the expected text of a
// record independently of the tool's own formatter.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A stage's surroundings: a work file in memory, written through `out()`,
// and a console that keeps what it is given.
class StageTest : public ::testing::Test {
 protected:
  StageTest() { UseTestLevel(0); }

  // Starts the work file again, with the record format of test level `level`.
  void UseTestLevel(int level);
  RecordWriter& out() { return *out_; }
  StringConsole& console() { return console_; }
  Diagnostics diagnostics() const { return diagnostics_; }

  // Scans `input` as the exchange file, echoing into the work file. The
  // values of every record are read, unless `values` says otherwise.
  ScanResult Scan(const std::string& input, unsigned limit = kLineLimit,
                  RecordValues values = RecordValues::kAll);

  // The records written so far, one string per line, line ends removed.
  std::vector<std::string> Records() { return Lines(Work()); }
  std::string Work();
  std::string Out() const { return console_.out; }
  std::string Err() const { return console_.err; }

 private:
  StringConsole console_;
  Diagnostics diagnostics_;
  std::unique_ptr<StringSink> work_;
  std::unique_ptr<TextWriter> writer_;
  std::unique_ptr<RecordWriter> out_;
};

}  // namespace sb
