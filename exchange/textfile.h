// Line-wise text files with the tool's own line-end handling, the same on
// every platform: reading turns CR LF into one newline, and every newline
// written becomes CR LF. Files are opened in binary mode.
#pragma once

#include <cstddef>
#include <cstdio>

namespace sb {

// A line read holds at most this many characters; a longer line arrives in
// pieces, each one a record and one line of its own.
constexpr size_t kPieceMax = 254;

struct LineReader {
  FILE* f = nullptr;
  bool failed = false;  // a read error, as opposed to the end of the file
  size_t pos = 0;
  size_t end = 0;
  bool at_end = false;
  // 32 KiB: few reads for a long file, and still so little that the peak
  // memory of a 50000-line run stays that of a short one (bench/run.sh).
  char data[1 << 15];
};

// Reads the next piece into `buf`, zero-terminated, and returns its length:
// up to and including the next newline, but at most kPieceMax characters.
// Returns 0 at the end of the file or after a read error (see `failed`).
size_t ReadPiece(LineReader& reader, char (&buf)[kPieceMax + 1]);

// Writes `n` characters to `f`, each newline as CR LF. False when the write
// did not go through.
bool WriteText(FILE* f, const char* text, size_t n);

}  // namespace sb
