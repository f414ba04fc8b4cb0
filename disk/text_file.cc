#include "disk/text_file.h"

#include <cstring>

namespace sb {
namespace {

// Copies `n` characters of `text` into `out` (room for 2 * n), each newline
// as CR LF, and returns the count written. Copies the runs between newlines
// whole rather than character by character.
size_t ToCrLf(const char* text, size_t n, char* out) {
  const char* const end = text + n;
  char* o = out;
  while (text < end) {
    const char* nl = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
    const char* stop = nl ? nl : end;
    memcpy(o, text, static_cast<size_t>(stop - text));
    o += stop - text;
    if (!nl) break;
    *o++ = '\r';
    *o++ = '\n';
    text = nl + 1;
  }
  return static_cast<size_t>(o - out);
}

}  // namespace

// Keeps at least one piece's worth of bytes (and the byte after it, to see
// whether a CR is followed by LF) in the buffer, unless the file ends first.
// Called when NextMovesBuffer().
void LineReader::Refill() {
  memmove(data_, data_ + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  fast_after_ = 0;
  while (!at_end_ && end_ - pos_ <= kPieceMax + 1) {
    const long got = source_.Read(data_ + end_, kBufferBytes - end_);
    if (got < 0) failed_ = true;
    if (got <= 0) at_end_ = true;
    if (got > 0) end_ += static_cast<size_t>(got);
  }
}

void LineReader::SkipByteOrderMark() {
  at_start_ = false;
  if (end_ >= 3 && memcmp(data_, "\xEF\xBB\xBF", 3) == 0) {
    pos_ = 3;
    if (NextMovesBuffer()) Refill();
  }
}

// The chunk over which the copy counts line ends at once. When every chunk
// holds a newline, two newlines lie less than two chunks apart, so each line
// fits in a piece: a chunk of 128 bytes keeps the longest such line at 254
// characters, its CR LF included as one (and a whole number of vector
// registers of the compiler's choice).
constexpr size_t kCountChunk = 128;
static_assert(2 * kCountChunk - 2 <= kPieceMax, "a line between two chunks' newlines fits a piece");

size_t LineReader::SkipShortCrLfLines(size_t most) {
  // Every piece must start where NextMovesBuffer() is still false, and the
  // byte before pos_ is looked at.
  if (pos_ == 0 || end_ - pos_ < kPieceMax + 1 + kCountChunk || data_[pos_] == '\n') return 0;
  const size_t stop = end_ - (kPieceMax + 1);
  size_t lines = 0;
  size_t p = pos_;
  for (; p + kCountChunk <= stop; p += kCountChunk) {
    // Counted over the whole chunk without a branch per byte, so that the
    // compiler can take many bytes at a time. The byte before the chunk lies
    // in the buffer: the chunk's first byte is a newline only past pos_.
    // Byte-wide sums: a chunk holds fewer than 256 bytes.
    const unsigned char* c = reinterpret_cast<const unsigned char*>(data_ + p);
    unsigned char newlines = 0;
    unsigned char bare = 0;  // newlines without a CR before them
    for (size_t i = 0; i < kCountChunk; ++i) {
      const unsigned char newline = c[i] == '\n';
      newlines = static_cast<unsigned char>(newlines + newline);
      bare |= static_cast<unsigned char>(newline & (c[static_cast<ptrdiff_t>(i) - 1] != '\r'));
    }
    if (newlines == 0 || bare != 0 || lines + newlines > most) break;
    lines += newlines;
  }
  if (lines == 0) return 0;
  while (data_[p - 1] != '\n') --p;  // back to the end of the last whole line
  pos_ = p;
  return lines;
}

size_t LineReader::CountPieces(size_t limit) {
  Restore();
  size_t count = 0;
  while (count < limit) {
    if (NextMovesBuffer()) Refill();
    if (at_start_) SkipByteOrderMark();
    if (pos_ == end_) break;
    // The pieces that Next would read before its next refill, taken in place.
    while (count < limit && pos_ < end_ && !NextMovesBuffer()) {
      if (pos_ >= fast_after_) {
        const size_t lines = SkipShortCrLfLines(limit - count);
        count += lines;
        // Where the chunks gave out, the pieces are taken one by one until
        // the next chunk.
        fast_after_ = pos_ + kCountChunk;
        if (lines > 0) continue;
      }
      size_t taken;
      size_t length;
      bool crlf;
      Measure(taken, length, crlf);
      pos_ += taken;
      ++count;
    }
  }
  return count;
}

void TextWriter::Drain() {
  if (used_ > 0 && !sink_.Write(buffer_, used_)) failed_ = true;
  used_ = 0;
}

void TextWriter::Write(const char* text, size_t n) {
  // Each chunk doubles at most in its CR LF form; a record fits in one chunk
  // (a piece or a drawing record).
  constexpr size_t kChunk = 512;
  char out[2 * kChunk];
  for (size_t done = 0; done < n; done += kChunk) {
    const size_t part = n - done < kChunk ? n - done : kChunk;
    WriteFileBytes(out, ToCrLf(text + done, part, out));
  }
}

void TextWriter::WriteFileBytes(const char* bytes, size_t n) {
  while (n > 0) {
    const size_t part = n < sizeof buffer_ - used_ ? n : sizeof buffer_ - used_;
    memcpy(buffer_ + used_, bytes, part);
    used_ += part;
    bytes += part;
    n -= part;
    if (used_ == sizeof buffer_) Drain();
  }
}

bool TextWriter::Finish() {
  Drain();
  return !failed_;
}

}  // namespace sb
