#include "exchange/textfile.h"

#include <cstring>

#include "driver/streams.h"

namespace sb {
namespace {

// Keeps at least one piece's worth of bytes (and the byte after it, to see
// whether a CR is followed by LF) in the buffer, unless the file ends first.
void Refill(LineReader& r) {
  if (r.at_end || r.end - r.pos > kPieceMax + 1) return;
  memmove(r.data, r.data + r.pos, r.end - r.pos);
  r.end -= r.pos;
  r.pos = 0;
  while (!r.at_end && r.end - r.pos <= kPieceMax + 1) {
    long got = streams.disk->Read(r.f, r.data + r.end, sizeof r.data - r.end);
    if (got < 0) r.failed = true;
    if (got <= 0) r.at_end = true;
    if (got > 0) r.end += static_cast<size_t>(got);
  }
}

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

size_t ReadPiece(LineReader& r, char (&buf)[kPieceMax + 1]) {
  Refill(r);
  const char* start = r.data + r.pos;
  size_t avail = r.end - r.pos;
  // A CR LF pair counts as one character, so a full piece can span one more byte.
  size_t window = avail < kPieceMax + 1 ? avail : kPieceMax + 1;
  const char* nl = static_cast<const char*>(memchr(start, '\n', window));
  size_t taken;  // bytes consumed from the file
  size_t n;      // characters of the piece
  if (nl && nl > start && nl[-1] == '\r') {
    taken = static_cast<size_t>(nl - start) + 1;
    n = taken - 1;
    memcpy(buf, start, n - 1);
    buf[n - 1] = '\n';
  } else {
    if (nl && static_cast<size_t>(nl - start) < kPieceMax) {
      taken = static_cast<size_t>(nl - start) + 1;
    } else {
      taken = avail < kPieceMax ? avail : kPieceMax;
    }
    n = taken;
    memcpy(buf, start, n);
  }
  r.pos += taken;
  buf[n] = '\0';
  return n;
}

bool WriteText(FILE* f, const char* text, size_t n) {
  // Each chunk of the text doubles at most in its CR LF form; a record fits
  // in one chunk (a piece or a drawing record), so it reaches the disk in one write.
  constexpr size_t kChunk = 512;
  char out[2 * kChunk];
  bool ok = true;
  for (size_t done = 0; done < n; done += kChunk) {
    const size_t part = n - done < kChunk ? n - done : kChunk;
    ok = streams.disk->Write(f, out, ToCrLf(text + done, part, out)) && ok;
  }
  return ok;
}

}  // namespace sb
