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
  char out[1024];
  size_t used = 0;
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    if (used + 2 > sizeof out) {
      ok = streams.disk->Write(f, out, used) && ok;
      used = 0;
    }
    if (text[i] == '\n') out[used++] = '\r';
    out[used++] = text[i];
  }
  if (used > 0) ok = streams.disk->Write(f, out, used) && ok;
  return ok;
}

}  // namespace sb
