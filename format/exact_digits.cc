// FormatFixed splits a double into mantissa * 2^exponent and takes one of two
// exact routes:
// - the fast one, for up to 19 decimals and values below 2^64 (every
//   coordinate of a drawing): the integer part is an unsigned 64-bit number,
//   and the binary fraction times 10^decimals is a 128-bit product whose bits
//   below the binary point decide the rounding, ties to even;
// - the exact one, for everything else (longer precisions, huge integers): the
//   full decimal expansion, mantissa * 2^exponent or mantissa * 5^k / 10^k,
//   computed in base 10^9 and rounded as a digit string.
#include "format/exact_digits.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace sb {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr uint64_t kMantissaMask = (uint64_t{1} << 52) - 1;
constexpr int kExponentAllOnes = 0x7ff;
// Below 2^64: mantissa < 2^53 times at most 2^11.
constexpr int kMaxFastExponent = 11;
// 10^19 is the largest power of ten in 64 bits; the 128-bit product of a
// 53-bit fraction and 10^19 still fits.
constexpr int kMaxFastDecimals = 19;

constexpr std::array<uint64_t, kMaxFastDecimals + 1> PowersOfTen() {
  std::array<uint64_t, kMaxFastDecimals + 1> powers{};
  powers[0] = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}
constexpr std::array<uint64_t, kMaxFastDecimals + 1> kPow10 = PowersOfTen();

// |value| = mantissa * 2^exponent.
struct BinaryValue {
  uint64_t mantissa;
  int exponent;
};

BinaryValue Decompose(uint64_t bits) {
  const uint64_t fraction = bits & kMantissaMask;
  const int biased = static_cast<int>((bits >> 52) & kExponentAllOnes);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (uint64_t{1} << 52), biased - 1075};
}

// The characters of `text` without its terminating zero.
char* WriteText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

char* WriteZeros(char* out, int count) {
  if (count <= 0) return out;
  std::memset(out, '0', static_cast<size_t>(count));
  return out + count;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes exactly `count` digits of value (the low ones, with leading zeros)
// ending at `end`, two at a time.
void WriteDigitsBackwards(char* end, uint64_t value, int count) {
  while (count >= 2) {
    const char* pair = &kDigitPairs[2 * (value % 100)];
    value /= 100;
    end -= 2;
    end[0] = pair[0];
    end[1] = pair[1];
    count -= 2;
  }
  if (count == 1) *--end = static_cast<char>('0' + value % 10);
}

int DecimalDigitCount(uint64_t value) {
  int count = 1;
  while (count <= kMaxFastDecimals && value >= kPow10[count]) ++count;
  return count;
}

char* WriteUnsigned(char* out, uint64_t value) {
  const int count = DecimalDigitCount(value);
  WriteDigitsBackwards(out + count, value, count);
  return out + count;
}

char* WritePoint(char* out, int decimals) {
  if (decimals > 0) *out++ = '.';
  return out;
}

// round(fraction / 2^shift * 10^decimals), ties to the even last digit (that
// of the integer part when there are no decimals); 10^decimals when the
// fraction rounds up to one. fraction < 2^53, 1 <= shift.
uint64_t RoundedFraction(uint64_t fraction, int shift, int decimals, bool integer_odd) {
  // The product stays below 2^117 and so below half of 2^shift.
  if (shift >= 118) return 0;
  const Uint128 product = static_cast<Uint128>(fraction) * kPow10[decimals];
  const Uint128 unit = static_cast<Uint128>(1) << shift;
  Uint128 scaled = product >> shift;
  const Uint128 remainder = product & (unit - 1);
  const Uint128 half = unit >> 1;
  const bool odd = decimals > 0 ? (scaled & 1) != 0 : integer_odd;
  if (remainder > half || (remainder == half && odd)) ++scaled;
  return static_cast<uint64_t>(scaled);
}

char* FormatFast(char* out, BinaryValue v, int decimals) {
  uint64_t integer = 0;
  uint64_t fraction = 0;
  if (v.exponent >= 0) {
    integer = v.mantissa << v.exponent;
  } else {
    const int shift = -v.exponent;
    integer = shift < 64 ? v.mantissa >> shift : 0;
    const uint64_t below_point =
        shift < 64 ? v.mantissa & ((uint64_t{1} << shift) - 1) : v.mantissa;
    fraction = RoundedFraction(below_point, shift, decimals, (integer & 1) != 0);
    if (fraction == kPow10[decimals]) {
      fraction = 0;
      ++integer;
    }
  }
  out = WriteUnsigned(out, integer);
  out = WritePoint(out, decimals);
  WriteDigitsBackwards(out + decimals, fraction, decimals);
  return out + decimals;
}

// A natural number in base 10^9, least significant limb first, big enough for
// 2^53 * 5^1074 (767 digits) and for DBL_MAX (309 digits).
class DecimalNumber {
 public:
  static constexpr int kMaxDigits = 780;

  explicit DecimalNumber(uint64_t value) {
    do {
      limbs_[size_++] = static_cast<uint32_t>(value % kBase);
      value /= kBase;
    } while (value != 0);
  }

  void MultiplyByPowerOf(uint32_t base, int power) {
    // base^step stays below 2^31, so limb * factor + carry fits in 64 bits.
    const int step = base == 2 ? 28 : 13;
    uint32_t step_factor = 1;
    for (int i = 0; i < step; ++i) step_factor *= base;
    for (; power >= step; power -= step) Multiply(step_factor);
    uint32_t factor = 1;
    for (int i = 0; i < power; ++i) factor *= base;
    if (factor != 1) Multiply(factor);
  }

  // Writes the digits without leading zeros; returns their count.
  int WriteDigits(char* out) const {
    char* p = WriteUnsigned(out, limbs_[size_ - 1]);
    for (int i = size_ - 2; i >= 0; --i) {
      WriteDigitsBackwards(p + 9, limbs_[i], 9);
      p += 9;
    }
    return static_cast<int>(p - out);
  }

 private:
  static constexpr uint32_t kBase = 1000000000;
  static constexpr int kMaxLimbs = (kMaxDigits + 8) / 9;

  void Multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const uint64_t product = uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_[size_++] = static_cast<uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  uint32_t limbs_[kMaxLimbs] = {};
  int size_ = 0;
};

// The exact decimal expansion: digits[first, first + count) with the last
// `fraction_digits` of them after the point. digits[0] is kept free for the
// carry of a rounding.
struct ExactDecimal {
  char digits[DecimalNumber::kMaxDigits + 1];
  int first = 1;
  int count = 0;
  int fraction_digits = 0;
};

void ExpandExactly(BinaryValue v, ExactDecimal* x) {
  DecimalNumber number(v.mantissa);
  if (v.exponent >= 0) {
    number.MultiplyByPowerOf(2, v.exponent);
  } else {
    // m / 2^k = m * 5^k / 10^k.
    number.MultiplyByPowerOf(5, -v.exponent);
    x->fraction_digits = -v.exponent;
  }
  x->digits[0] = '0';
  x->count = number.WriteDigits(x->digits + 1);
}

// Whether dropping the digits from `kept` on rounds the kept ones up.
bool RoundsUp(const ExactDecimal& x, int kept) {
  const char* d = x.digits + x.first;
  const char next = d[kept];
  if (next != '5') return next > '5';
  for (int i = kept + 1; i < x.count; ++i) {
    if (d[i] != '0') return true;
  }
  const char last = kept > 0 ? d[kept - 1] : '0';
  return (last - '0') % 2 != 0;
}

// Adds one to the first `kept` digits; a carry out of the top one makes the
// number one digit longer at the front.
void AddOne(ExactDecimal* x, int* kept) {
  char* d = x->digits + x->first;
  int i = *kept - 1;
  while (i >= 0 && d[i] == '9') d[i--] = '0';
  if (i >= 0) {
    ++d[i];
    return;
  }
  --x->first;
  x->digits[x->first] = '1';
  ++*kept;
}

// The number round(|value| * 10^decimals) as the kept digits of the expansion
// followed by `zeros` zeros, written with the point before its last
// `decimals` digits.
char* WriteScaled(char* out, const char* digits, int kept, int zeros, int decimals) {
  const int length = kept + zeros;
  if (length <= decimals) {
    *out++ = '0';
    out = WritePoint(out, decimals);
    out = WriteZeros(out, decimals - length);
    std::memcpy(out, digits, static_cast<size_t>(kept));
    return WriteZeros(out + kept, zeros);
  }
  const int integer_digits = length - decimals;
  if (integer_digits <= kept) {
    std::memcpy(out, digits, static_cast<size_t>(integer_digits));
    out = WritePoint(out + integer_digits, decimals);
    std::memcpy(out, digits + integer_digits, static_cast<size_t>(kept - integer_digits));
    return WriteZeros(out + kept - integer_digits, zeros);
  }
  // Some integer digits are zeros: a huge integer, no fraction digits kept.
  std::memcpy(out, digits, static_cast<size_t>(kept));
  out = WriteZeros(out + kept, integer_digits - kept);
  out = WritePoint(out, decimals);
  return WriteZeros(out, decimals);
}

char* FormatExact(char* out, BinaryValue v, int decimals) {
  ExactDecimal x;
  ExpandExactly(v, &x);
  // The digits of the expansion that the scaled number keeps.
  int kept = x.count - x.fraction_digits + decimals;
  int zeros = 0;
  if (kept >= x.count) {
    zeros = kept - x.count;
    kept = x.count;
  } else if (kept < 0) {
    kept = 0;  // below half a unit of the last decimal: rounds to zero
  } else if (RoundsUp(x, kept)) {
    AddOne(&x, &kept);
  }
  return WriteScaled(out, x.digits + x.first, kept, zeros, decimals);
}

}  // namespace

char* FormatFixed(char* out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if ((bits >> 63) != 0) *out++ = '-';
  if (((bits >> 52) & kExponentAllOnes) == kExponentAllOnes) {
    return WriteText(out, (bits & kMantissaMask) != 0 ? "nan" : "inf");
  }
  const BinaryValue v = Decompose(bits);
  if (v.mantissa == 0) {
    *out++ = '0';
    out = WritePoint(out, decimals);
    return WriteZeros(out, decimals);
  }
  if (decimals <= kMaxFastDecimals && v.exponent <= kMaxFastExponent) {
    return FormatFast(out, v, decimals);
  }
  return FormatExact(out, v, decimals);
}

}  // namespace sb
