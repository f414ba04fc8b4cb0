// The one output object of a run: the work file that receives the records,
// the console that receives the traces and the messages, and whether every
// record got through. The emitters write through it; the driver reads its
// failure state when it closes the work file.
#pragma once

#include <cstddef>

#include "format/console.h"
#include "disk/disk.h"
#include "format/printf_format.h"
#include "disk/text_file.h"

namespace sb {

class RecordWriter {
 public:
  RecordWriter(Disk& disk, Console& console) : work_(disk), console_(console) {}

  // Creates the work file `name` (see TextWriter::Create).
  bool Create(const char* name) { return work_.Create(name); }
  // Formats one record (or any text line of the stages: messages, trace
  // comments) into the work file; its newlines reach the file as CR LF.
  void Record(const char* format, ...) SB_PRINTF(2, 3);
  // Copies text as it stands into the work file (newlines as CR LF).
  void Text(const char* text, size_t n) { work_.Write(text, n); }
  // Copies bytes that already have the file's form (CR LF line ends) into
  // the work file unchanged.
  void Verbatim(const char* bytes, size_t n) { work_.WriteFileBytes(bytes, n); }
  // Closes the work file: true when every record got through.
  bool Close() { return work_.Close(); }
  // Hands every record to the disk and keeps the work file open for its
  // delivery: true when every record got through.
  bool Flush() { return work_.Flush(); }
  FileId file() const { return work_.file(); }

  // Formats a trace line onto standard output.
  void Trace(const char* format, ...) SB_PRINTF(2, 3);
  Console& console() { return console_; }

 private:
  TextWriter work_;
  Console& console_;
};

}  // namespace sb
