// A differential check of FormatFixed and Format against the C library's
// snprintf, shared by the unit test and by a plain program that runs it
// against another platform's C library (the Windows build under Wine).
//
// The values come in families: random bit patterns over the whole exponent
// range, coordinates of the tool's scale (k / 10^d) and the sums and
// products the stages compute from them, exact halfway cases of each
// precision (odd multiples of 2^-(p+1)) with their neighbours one ulp either
// side, decimal halfway literals (…5 / 10^(p+1)), subnormals, long
// precisions, and a fixed list of landmarks: powers of ten and two with their
// neighbours, zeros, infinities, NaNs and the ends of the fast route. Each
// random value is drawn from a counter-based generator, so a run compares the
// same values however it is split into shards.
#pragma once

#include <cstdint>
#include <string>

namespace sb {

struct FormatDiffOptions {
  // How many FormatFixed comparisons the random families make in total;
  // every eighth value also goes through Format with a random width, flags
  // and buffer size, every 64th coordinate through a whole record. The
  // landmarks come on top.
  uint64_t random_values = 10000000;
  // A C library that prints NaN without its sign (mingw-w64's) is compared
  // on every other value only.
  bool include_nan = true;
  uint64_t seed = 0x5b0c5eedu;
};

struct FormatMismatch {
  uint64_t bits = 0;     // the value's bit pattern
  std::string format;    // the format and its arguments
  std::string expected;  // snprintf's text and return value
  std::string actual;    // FormatFixed's or Format's
};

struct FormatDiffResult {
  uint64_t compared = 0;    // comparisons made
  uint64_t mismatches = 0;  // of them, those that differed
  FormatMismatch first;     // the first difference, when there is one

  // Adds the counts of a later part of the run; the first difference stays
  // the earliest one.
  void Merge(const FormatDiffResult& later);
};

// The part `shard` of `shards` (0 <= shard < shards): every shard once covers
// the whole run.
FormatDiffResult RunFormatDiffShard(const FormatDiffOptions& options, int shard, int shards);

// The whole run in this thread.
FormatDiffResult RunFormatDiff(const FormatDiffOptions& options);

// One line: the value's bits in hex, the format, both texts.
std::string DescribeMismatch(const FormatMismatch& mismatch);

}  // namespace sb
