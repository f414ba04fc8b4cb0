// The one output object of a run: the work file's writer that receives the
// records, and the console that receives the traces. The emitters and the
// stages write through it; who owns the work file decides what becomes of it.
#pragma once

#include <cstddef>

#include "disk/text_file.h"
#include "format/console.h"
#include "format/printf_format.h"

namespace sb {

class RecordWriter {
 public:
  RecordWriter(TextWriter& work, Console& console) : work_(work), console_(console) {}

  // Formats one record (or any text line of the stages: messages, trace
  // comments) into the work file; its newlines reach the file as CR LF.
  void Record(const char* format, ...) SB_PRINTF(2, 3);
  // Copies text as it stands into the work file (newlines as CR LF).
  void Text(const char* text, size_t n) { work_.Write(text, n); }
  // Copies bytes that already have the file's form (CR LF line ends) into
  // the work file unchanged.
  void Verbatim(const char* bytes, size_t n) { work_.WriteFileBytes(bytes, n); }

  // Formats a trace line onto standard output.
  void Trace(const char* format, ...) SB_PRINTF(2, 3);
  Console& console() { return console_; }

 private:
  TextWriter& work_;
  Console& console_;
};

}  // namespace sb
