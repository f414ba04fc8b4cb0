#include "tests/support/number_format_diff.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/exact_digits.h"
#include "format/printf_format.h"

namespace sb {
namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kMantissaMask = (uint64_t{1} << 52) - 1;
constexpr uint64_t kExponentMask = uint64_t{0x7ff} << 52;

// Room for every text compared: FormatFixed's longest at 1100 decimals, and a
// record of several fields.
constexpr size_t kTextSize = 1600;
// Bytes past the buffer that must be left alone.
constexpr size_t kGuard = 16;

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double DoubleOf(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool IsNan(uint64_t bits) {
  return (bits & kExponentMask) == kExponentMask && (bits & kMantissaMask) != 0;
}

// splitmix64: a stream of 64-bit numbers from a seed, good enough to spread
// test values and cheap to start at any index.
class Draw {
 public:
  Draw(uint64_t seed, uint64_t family, uint64_t index)
      : state_(Mix(seed ^ Mix(family * 0x9E3779B97F4A7C15u + index))) {}

  uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15u); }
  // Uniform in [0, n), n > 0.
  uint64_t Below(uint64_t n) { return Next() % n; }
  bool Coin() { return (Next() & 1) != 0; }
  double Sign() { return Coin() ? -1.0 : 1.0; }

 private:
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  uint64_t state_;
};

// Mostly the precisions the records use, now and then 0, 17 or any up to
// 19, the last one of the fast route.
int RecordPrecision(Draw* draw) {
  static constexpr int kMain[] = {1, 2, 6, 8, 10, 12};
  const uint64_t r = draw->Next();
  switch (r % 32) {
    case 0:
      return 0;
    case 1:
      return 17;
    case 2:
      return static_cast<int>((r >> 8) % 20);
    default:
      return kMain[(r >> 8) % 6];
  }
}

// A coordinate of the tool's scale: k / 10^d within +-1e6, d <= 5.
double Coordinate(Draw* draw) {
  const int d = static_cast<int>(draw->Below(6));
  const double scale = kExactPowersOfTen[d];
  const uint64_t span = static_cast<uint64_t>(2e6 * scale) + 1;
  const double k = static_cast<double>(draw->Below(span)) - 1e6 * scale;
  return k / scale;
}

// The arithmetic of the stages on coordinates: offsets by pen widths, halved
// steps, midpoints, scalings.
double CoordinateSum(Draw* draw) {
  const double x = Coordinate(draw);
  const double n = static_cast<double>(draw->Below(2000));
  const double m = static_cast<double>(draw->Below(2000));
  switch (draw->Below(5)) {
    case 0:
      return (x + 0.8 * n) + 0.2 * m;
    case 1:
      return x - 0.15 * n * 0.5;
    case 2:
      return (x + Coordinate(draw)) / 2;
    case 3:
      return x * 0.001 * n;
    default:
      return x / 3.0 + m * 0.1;
  }
}

// A decimal literal whose last digit is a 5 right after the p-th decimal: the
// double is next to a halfway point, on either side.
double DecimalHalfway(Draw* draw, int precision) {
  // k = 10 j + 5 stays below 2^53, so k and the quotient are as a parser
  // would read the literal.
  const double limit = std::fmin(2e6 * kExactPowersOfTen[precision], 9e14);
  const double k = 10 * static_cast<double>(draw->Below(static_cast<uint64_t>(limit))) + 5;
  return draw->Sign() * (k / kExactPowersOfTen[precision + 1]);
}

// An exact halfway case of `precision` decimals: t / 2^(p+1) with t odd has
// the fraction .5 exactly at the next decimal, since t * 5^p is odd.
double ExactHalfway(Draw* draw, int precision) {
  const int bits = 1 + static_cast<int>(draw->Below(53));
  const uint64_t t = (draw->Next() >> (64 - bits)) | 1 | (uint64_t{1} << (bits - 1));
  return draw->Sign() * std::ldexp(static_cast<double>(t), -(precision + 1));
}

// Precisions past the fast route, up to beyond every exact digit.
int LongPrecision(Draw* draw) {
  static constexpr int kLong[] = {18, 19, 20, 21, 25, 30, 40, 60, 100, 330, 767, 1074, 1075, 1100};
  return kLong[draw->Below(sizeof kLong / sizeof kLong[0])];
}

// Formats of Format's part of the check: every one takes a width, a
// precision and the value.
constexpr const char* kFieldFormats[] = {
    "%*.*f",   "%-*.*f", "%+*.*f",  "% *.*f",  "%0*.*f",  "%#*.*f",   "%+0*.*f",
    "%-+*.*f", "%*.*F",  "%#0*.*f", "% 0*.*f", "%- *.*f", "%+-0*.*f", "<%*.*lf>",
};
constexpr size_t kFieldFormatCount = sizeof kFieldFormats / sizeof kFieldFormats[0];

// What a buffer shows after a call: the text up to its zero and the length
// returned, and whether the call wrote past the size it was given.
struct Written {
  Written(const char* buffer, size_t size, int returned) : buffer(buffer), returned(returned) {
    const void* zero = size > 0 ? std::memchr(buffer, '\0', size) : nullptr;
    length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : 0;
    terminated = size == 0 || zero != nullptr;
    for (size_t i = size; i < size + kGuard; ++i) overran = overran || buffer[i] != '@';
  }

  bool operator==(const Written& other) const {
    return returned == other.returned && length == other.length && terminated == other.terminated &&
           overran == other.overran && std::memcmp(buffer, other.buffer, length) == 0;
  }

  std::string Describe() const {
    std::string text =
        "\"" + std::string(buffer, length) + "\" returns " + std::to_string(returned);
    if (!terminated) text += " without a terminating zero";
    if (overran) text += " and wrote past the buffer";
    return text;
  }

  const char* buffer;
  int returned;
  size_t length = 0;
  bool terminated = true;
  bool overran = false;
};

// Two buffers with '@' past the size the calls get, so that writes there
// show.
struct Buffers {
  explicit Buffers(size_t size) {
    std::memset(expected + size, '@', kGuard);
    std::memset(actual + size, '@', kGuard);
  }
  char expected[kTextSize + kGuard];
  char actual[kTextSize + kGuard];
};

class Checker {
 public:
  Checker(const FormatDiffOptions& options, FormatDiffResult* result)
      : options_(options), result_(result) {}

  void Fixed(double value, int precision) {
    if (Skips(value)) return;
    Buffers b(kTextSize);
    const int n = std::snprintf(b.expected, kTextSize, "%.*f", precision, value);
    char* end = FormatFixed(b.actual, value, precision);
    *end = '\0';
    Compare(value, Written(b.expected, kTextSize, n),
            Written(b.actual, kTextSize, static_cast<int>(end - b.actual)),
            [&] { return "%." + std::to_string(precision) + "f"; });
  }

  // Format with a random layout and, now and then, a buffer too small.
  void Field(double value, Draw* draw) {
    if (Skips(value)) return;
    const char* format = kFieldFormats[draw->Below(kFieldFormatCount)];
    const int width = static_cast<int>(draw->Below(41)) - 10;  // negative: left-aligned
    const int precision =
        draw->Coin() ? RecordPrecision(draw) : static_cast<int>(draw->Below(30)) - 1;
    const size_t size = draw->Below(4) == 0 ? draw->Below(24) : kTextSize;
    Buffers b(size);
    const int n = std::snprintf(b.expected, size, format, width, precision, value);
    const int m = Format(b.actual, size, format, width, precision, value);
    Compare(value, Written(b.expected, size, n), Written(b.actual, size, m), [&] {
      return std::string(format) + " width " + std::to_string(width) + " precision " +
             std::to_string(precision) + " size " + std::to_string(size);
    });
  }

  // A record line of several fields, as the emitters write them.
  void RecordLine(double value, Draw* draw) {
    if (Skips(value)) return;
    const double other = CoordinateSum(draw);
    const int pen = static_cast<int>(draw->Below(1000)) - 500;
    Buffers b(kTextSize);
    const int n = std::snprintf(b.expected, kTextSize, "ci %.12f %.12f %.10f 0 %.10f %.2f %d\n",
                                value, other, value * 0.5, other - value, value + other, pen);
    const int m = Format(b.actual, kTextSize, "ci %.12f %.12f %.10f 0 %.10f %.2f %d\n", value,
                         other, value * 0.5, other - value, value + other, pen);
    Compare(value, Written(b.expected, kTextSize, n), Written(b.actual, kTextSize, m),
            [] { return std::string("a ci record"); });
  }

 private:
  bool Skips(double value) const { return !options_.include_nan && IsNan(BitsOf(value)); }

  template <typename DescribeFormat>
  void Compare(double value, const Written& expected, const Written& actual,
               DescribeFormat describe_format) {
    ++result_->compared;
    if (expected == actual) return;
    if (result_->mismatches++ == 0) {
      result_->first = {BitsOf(value), describe_format(), expected.Describe(), actual.Describe()};
    }
  }

  const FormatDiffOptions& options_;
  FormatDiffResult* result_;
};

enum class Family {
  kRandomBits,
  kRandomMagnitude,
  kCoordinate,
  kCoordinateSum,
  kExactHalfway,
  kDecimalHalfway,
  kSubnormal,
  kLongPrecision,
};

struct FamilyShare {
  Family family;
  uint64_t per_mille;        // of the random values
  uint64_t values_per_draw;  // FormatFixed comparisons of one draw
};

// Random bit patterns are half of them past 2^64, whose hundreds of integer
// digits cost snprintf some microseconds each: a small share. Random
// mantissas between 2^-70 and 2^64 cover every shift of the fast route.
constexpr FamilyShare kShares[] = {
    {Family::kRandomBits, 40, 1},    {Family::kRandomMagnitude, 200, 1},
    {Family::kCoordinate, 210, 1},   {Family::kCoordinateSum, 180, 1},
    {Family::kExactHalfway, 180, 3}, {Family::kDecimalHalfway, 150, 1},
    {Family::kSubnormal, 39, 1},     {Family::kLongPrecision, 1, 1},
};

uint64_t RandomBits(Draw* draw, bool include_nan) {
  uint64_t bits = draw->Next();
  // Clearing the exponent's top bit keeps the value finite.
  if (!include_nan && IsNan(bits)) bits &= ~(uint64_t{1} << 62);
  return bits;
}

// The value of one draw and its checks.
void CheckDraw(Family family, uint64_t index, Draw* draw, const FormatDiffOptions& options,
               Checker* check) {
  double value = 0;
  switch (family) {
    case Family::kRandomBits:
      value = DoubleOf(RandomBits(draw, options.include_nan));
      check->Fixed(value, RecordPrecision(draw));
      break;
    case Family::kRandomMagnitude: {
      const int exponent = static_cast<int>(draw->Below(134)) - 70 - 52;
      const uint64_t mantissa = (draw->Next() >> 11) | (uint64_t{1} << 52);
      value = draw->Sign() * std::ldexp(static_cast<double>(mantissa), exponent);
      check->Fixed(value, RecordPrecision(draw));
      break;
    }
    case Family::kCoordinate:
      value = Coordinate(draw);
      check->Fixed(value, RecordPrecision(draw));
      break;
    case Family::kCoordinateSum:
      value = CoordinateSum(draw);
      check->Fixed(value, RecordPrecision(draw));
      break;
    case Family::kExactHalfway: {
      const int precision = RecordPrecision(draw);
      value = ExactHalfway(draw, precision);
      check->Fixed(value, precision);
      check->Fixed(std::nextafter(value, -INFINITY), precision);
      check->Fixed(std::nextafter(value, INFINITY), precision);
      break;
    }
    case Family::kDecimalHalfway: {
      const int precision = RecordPrecision(draw);
      value = DecimalHalfway(draw, precision);
      check->Fixed(value, precision);
      break;
    }
    case Family::kSubnormal:
      value = DoubleOf((draw->Next() & (kSignBit | kMantissaMask)) | 1);
      check->Fixed(value, RecordPrecision(draw));
      break;
    case Family::kLongPrecision: {
      const int precision = LongPrecision(draw);
      const uint64_t kind = draw->Below(3);
      if (kind == 0 && precision < 1074) {
        value = ExactHalfway(draw, precision);  // t * 2^-(p+1) is still a double
      } else if (kind == 1) {
        value = DoubleOf(draw->Next() & (kSignBit | kMantissaMask));
      } else {
        value = DoubleOf(RandomBits(draw, options.include_nan));
      }
      check->Fixed(value, precision);
      return;
    }
  }
  if (index % 8 == 0) check->Field(value, draw);
  if (index % 64 == 1 && (family == Family::kCoordinate || family == Family::kCoordinateSum)) {
    check->RecordLine(value, draw);
  }
}

void AddWithNeighbours(double value, std::vector<double>* values) {
  values->push_back(value);
  values->push_back(std::nextafter(value, -INFINITY));
  values->push_back(std::nextafter(value, INFINITY));
}

// Values every run checks: the powers of ten and two with their neighbours,
// the special values and the borders of the fast route, of both signs.
std::vector<double> Landmarks() {
  std::vector<double> values;
  for (int e = -330; e <= 310; ++e) {
    AddWithNeighbours(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr), &values);
  }
  for (int e = -1074; e <= 1023; ++e) AddWithNeighbours(std::ldexp(1.0, e), &values);
  const double kSpecial[] = {0.0, INFINITY, DBL_MAX, DBL_MIN, DBL_TRUE_MIN, DBL_MIN - DBL_TRUE_MIN};
  const double kNan[] = {DoubleOf(0x7ff8000000000000u), DoubleOf(0x7ff0000000000001u),
                         DoubleOf(0x7ffdeadbeef00001u)};
  // Around 2^53, and either side of 2^64, where the fast route ends.
  const double kBorders[] = {9007199254740991.0,
                             9007199254740992.0,
                             18446744073709549568.0,
                             18446744073709551616.0,
                             1e19,
                             1e20,
                             123456789012345678.0};
  const double kTies[] = {0.5, 1.5, 2.5, 9.5, 99.5, 0.125, 0.375, 0.25};
  const double kDecimals[] = {0.05,
                              0.15,
                              0.35,
                              1.005,
                              2.675,
                              15.27,
                              103.4,
                              2000000.05,
                              999999.9999999999,
                              0.1,
                              0.2,
                              0.3,
                              1.0 / 3,
                              0.9999999999999999,
                              9.9999999999999995};
  for (const double v : kSpecial) AddWithNeighbours(v, &values);
  for (const double v : kNan) values.push_back(v);
  for (const double v : kBorders) AddWithNeighbours(v, &values);
  for (const double v : kTies) AddWithNeighbours(v, &values);
  for (const double v : kDecimals) AddWithNeighbours(v, &values);
  const size_t positive = values.size();
  for (size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
  return values;
}

// The random stream of the landmarks' checks, apart from the families'.
constexpr uint64_t kLandmarkStream = 99;

void CheckLandmark(double value, uint64_t index, const FormatDiffOptions& options, Checker* check) {
  Draw draw(options.seed, kLandmarkStream, index);
  // Past 2^64 every decimal is a zero: the integer digits are what counts.
  if (std::fabs(value) < 0x1p64 || !std::isfinite(value)) {
    for (int precision = 0; precision <= 21; ++precision) check->Fixed(value, precision);
  } else {
    check->Fixed(value, 0);
    check->Fixed(value, RecordPrecision(&draw));
  }
  check->Fixed(value, LongPrecision(&draw));
  check->Field(value, &draw);
}

}  // namespace

void FormatDiffResult::Merge(const FormatDiffResult& later) {
  if (mismatches == 0 && later.mismatches > 0) first = later.first;
  compared += later.compared;
  mismatches += later.mismatches;
}

FormatDiffResult RunFormatDiffShard(const FormatDiffOptions& options, int shard, int shards) {
  FormatDiffResult result;
  Checker check(options, &result);
  const uint64_t part = static_cast<uint64_t>(shard);
  const uint64_t parts = static_cast<uint64_t>(shards);
  for (const FamilyShare& share : kShares) {
    const uint64_t draws = options.random_values * share.per_mille / 1000 / share.values_per_draw;
    const uint64_t begin = draws * part / parts;
    const uint64_t end = draws * (part + 1) / parts;
    for (uint64_t i = begin; i < end; ++i) {
      Draw draw(options.seed, static_cast<uint64_t>(share.family), i);
      CheckDraw(share.family, i, &draw, options, &check);
    }
  }
  const std::vector<double> landmarks = Landmarks();
  for (uint64_t i = part; i < landmarks.size(); i += parts) {
    CheckLandmark(landmarks[i], i, options, &check);
  }
  return result;
}

FormatDiffResult RunFormatDiff(const FormatDiffOptions& options) {
  return RunFormatDiffShard(options, 0, 1);
}

std::string DescribeMismatch(const FormatMismatch& mismatch) {
  char bits[32];
  std::snprintf(bits, sizeof bits, "0x%016llx", static_cast<unsigned long long>(mismatch.bits));
  return std::string("value bits ") + bits + ", format " + mismatch.format + ": snprintf " +
         mismatch.expected + ", ours " + mismatch.actual;
}

}  // namespace sb
