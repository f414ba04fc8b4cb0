// Line-wise text files with the tool's own line-end handling, the same on
// every platform: reading turns CR LF into one newline, and every newline
// written becomes CR LF. The reader reads a ByteSource and the writer writes
// a ByteSink: an open File, or a string.
#pragma once

#include <cstddef>
#include <cstring>

#include "disk/stream.h"

namespace sb {

// A line read holds at most this many characters; a longer line arrives in
// pieces, each one a record and one line of its own.
constexpr size_t kPieceMax = 254;

// One piece as the reader holds it in its buffer, valid until the reader's
// next call: `text` is zero-terminated, its line end (LF or CR LF in the
// file) one newline.
struct Piece {
  const char* text;
  size_t length;
  // The piece ended in a CR LF pair: the file's own bytes for it, the
  // `length + 1` bytes at `text` once the reader has put them back (see
  // LineReader::Restore), are exactly what writing it gives.
  bool crlf;
};

class LineReader {
 public:
  explicit LineReader(ByteSource& source) : source_(source) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next piece, read in place: up to and including the next newline, but
  // at most kPieceMax characters. A UTF-8 byte-order mark at the very start
  // of the file (what some editors put there) is skipped, so that the first
  // record reads as written. A length of 0 means the end of the file or a
  // read error (see failed()).
  Piece Next();
  // Puts back the bytes that the last piece's zero and newline replaced, so
  // that the buffer again holds the file's bytes; that piece's text is then
  // no longer zero-terminated.
  void Restore() {
    if (patched_ == nullptr) return;
    if (patched_crlf_) {
      patched_[-1] = '\r';
      patched_[0] = '\n';
    } else {
      patched_[0] = saved_;
    }
    patched_ = nullptr;
  }
  // True when the next call moves the bytes not yet read to the start of
  // the buffer: pointers into the buffer from earlier pieces then go stale.
  bool NextMovesBuffer() const { return !at_end_ && end_ - pos_ <= kPieceMax + 1; }

  // Counts the pieces up to `limit` or the end of the file: what as many
  // calls of Next would read, counted over the buffer in place.
  size_t CountPieces(size_t limit);

  // True after a read error, as opposed to the end of the file.
  bool failed() const { return failed_; }
  // The pieces Next has read since the start.
  size_t pieces() const { return pieces_; }

  // Starts again from the first byte of the source, which has been rewound
  // to it: one buffer serves every pass over a file.
  void Restart() {
    failed_ = false;
    at_end_ = false;
    at_start_ = true;
    pos_ = 0;
    end_ = 0;
    fast_after_ = 0;
    pieces_ = 0;
    patched_ = nullptr;
  }

 private:
  void Refill();
  void SkipByteOrderMark();
  // The byte count and character count of the piece at `pos_`.
  void Measure(size_t& taken, size_t& length, bool& crlf) const;
  // Moves `pos_` over whole lines, each of them a CR LF piece as Next would
  // read it, while the bytes ahead hold a CR LF in every chunk; at most
  // `most` lines, and none that NextMovesBuffer() would move. Returns their
  // count.
  size_t SkipShortCrLfLines(size_t most);

  ByteSource& source_;
  bool failed_ = false;
  bool at_end_ = false;
  bool at_start_ = true;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t fast_after_ = 0;  // where CountPieces next counts a chunk at once
  size_t pieces_ = 0;
  // Where the last piece's terminating zero stands, and what it replaced: the
  // LF of a CR LF piece (whose CR became its newline), or the byte `saved_`.
  char* patched_ = nullptr;
  bool patched_crlf_ = false;
  char saved_ = '\0';
  // 32 KiB: few reads for a long file, and still so little that the peak
  // memory of a 50000-line run stays that of a short one (bench/run.sh).
  // One byte more for the zero after a piece that ends the buffer.
  static constexpr size_t kBufferBytes = 1 << 15;
  char data_[kBufferBytes + 1];
};

inline void LineReader::Measure(size_t& taken, size_t& length, bool& crlf) const {
  const char* start = data_ + pos_;
  const size_t avail = end_ - pos_;
  // A CR LF pair counts as one character, so a full piece can span one more byte.
  const size_t window = avail < kPieceMax + 1 ? avail : kPieceMax + 1;
  const char* nl = static_cast<const char*>(memchr(start, '\n', window));
  if (nl != nullptr) {
    const size_t before = static_cast<size_t>(nl - start);
    crlf = before > 0 && nl[-1] == '\r';
    if (crlf || before < kPieceMax) {
      taken = before + 1;
      length = crlf ? before : taken;
      return;
    }
  }
  crlf = false;  // a piece cut from a longer line, or the file's last line
  taken = avail < kPieceMax ? avail : kPieceMax;
  length = taken;
}

// In the header, so that the scan's loop takes a piece without a call.
inline Piece LineReader::Next() {
  Restore();
  if (NextMovesBuffer()) Refill();
  if (at_start_) SkipByteOrderMark();
  size_t taken;
  size_t length;
  bool crlf;
  Measure(taken, length, crlf);
  char* text = data_ + pos_;
  pos_ += taken;
  if (length > 0) ++pieces_;
  // The piece is made to stand alone where it lies: its CR LF becomes one
  // newline and the byte after it a zero, both put back on the next call.
  patched_ = text + length;
  patched_crlf_ = crlf;
  if (crlf) {
    text[length - 1] = '\n';
  } else {
    saved_ = text[length];
  }
  text[length] = '\0';
  return Piece{text, length, crlf};
}

// Text being written: it goes in with LF line ends and reaches the sink with
// CR LF. It keeps the bytes in one large buffer, so that a long result takes
// few writes, every one but the last a whole 32 KiB block at a block
// boundary of the file (writes of odd sizes cost a file system several times
// as much), and it remembers whether every byte got through.
class TextWriter {
 public:
  explicit TextWriter(ByteSink& sink) : sink_(sink) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Writes `n` characters, each newline as CR LF.
  void Write(const char* text, size_t n);
  // Writes `n` bytes that already have the file's form (CR LF line ends)
  // unchanged.
  void WriteFileBytes(const char* bytes, size_t n);
  // Hands every byte held to the sink: true when every byte written so far
  // got through.
  bool Finish();
  bool failed() const { return failed_; }

 private:
  void Drain();

  ByteSink& sink_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[1 << 15];
};

}  // namespace sb
