// Line-wise text files with the tool's own line-end handling, the same on
// every platform: reading turns CR LF into one newline, and every newline
// written becomes CR LF. Both sides go through a Disk.
#pragma once

#include <cstddef>

#include "base/disk.h"

namespace sb {

// A line read holds at most this many characters; a longer line arrives in
// pieces, each one a record and one line of its own.
constexpr size_t kPieceMax = 254;

class LineReader {
 public:
  LineReader(Disk& disk, FileId file) : disk_(disk), file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next piece into `buf`, zero-terminated, and returns its length:
  // up to and including the next newline, but at most kPieceMax characters.
  // A UTF-8 byte-order mark at the very start of the file (what some editors
  // put there) is skipped, so that the first record reads as written.
  // Returns 0 at the end of the file or after a read error (see failed()).
  size_t ReadPiece(char (&buf)[kPieceMax + 1]);
  // True after a read error, as opposed to the end of the file.
  bool failed() const { return failed_; }

 private:
  void Refill();

  Disk& disk_;
  FileId file_;
  bool failed_ = false;
  bool at_end_ = false;
  bool at_start_ = true;
  size_t pos_ = 0;
  size_t end_ = 0;
  // 32 KiB: few reads for a long file, and still so little that the peak
  // memory of a 50000-line run stays that of a short one (bench/run.sh).
  char data_[1 << 15];
};

// A file being written: text goes in with LF line ends and reaches the disk
// with CR LF. Like a lock file, it owns its handle and remembers whether
// every byte got through. The disk buffers the writes (the real disks keep
// one large buffer for the one file being written).
class TextWriter {
 public:
  explicit TextWriter(Disk& disk) : disk_(disk) {}
  ~TextWriter();  // closes a file still open; what it held counts as lost
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates `name` as a new file of its own (Disk::CreateNew). False when it
  // cannot be created.
  bool Create(const char* name);
  // Writes `n` characters, each newline as CR LF.
  void Write(const char* text, size_t n);
  // Closes the file. True when every byte written since Create got through
  // and the close succeeded.
  bool Close();
  bool is_open() const { return file_ != kNoFile; }
  bool failed() const { return failed_; }

 private:
  Disk& disk_;
  FileId file_ = kNoFile;
  bool failed_ = false;
};

}  // namespace sb
