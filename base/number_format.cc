// FormatFixed splits a double into mantissa * 2^exponent and takes one of two
// exact routes:
// - the fast one, for up to 19 decimals and values below 2^64 (every
//   coordinate of a drawing): the integer part is an unsigned 64-bit number,
//   and the binary fraction times 10^decimals is a 128-bit product whose bits
//   below the binary point decide the rounding, ties to even;
// - the exact one, for everything else (longer precisions, huge integers): the
//   full decimal expansion, mantissa * 2^exponent or mantissa * 5^k / 10^k,
//   computed in base 10^9 and rounded as a digit string.
// FormatV parses printf's directives, %[flags][width][.precision][length]
// conversion, and writes into a sink that truncates to the caller's buffer
// but keeps counting.
#include "base/number_format.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>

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
// Every double's exact expansion ends within 1074 decimals (2^-1074 is the
// smallest subnormal), so more decimals are all zeros and need no rounding.
constexpr int kMaxExactDecimals = 1074;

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

char* WriteText(char* out, const char* text) {
  const size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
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

namespace {

// Collects the text: writes what fits into the caller's buffer, counts all.
class Sink {
 public:
  Sink(char* buf, size_t size)
      : buf_(size > 0 ? buf : nullptr), capacity_(size > 0 ? size - 1 : 0) {}

  void Put(const char* text, size_t n) {
    const size_t room = Room();
    if (room > 0) std::memcpy(buf_ + length_, text, n < room ? n : room);
    length_ += n;
  }

  void Repeat(char c, uint64_t n) {
    const size_t room = Room();
    if (room > 0) std::memset(buf_ + length_, c, n < room ? static_cast<size_t>(n) : room);
    length_ += n;
  }

  void PutChar(char c) { Repeat(c, 1); }

  // Writes the terminating zero; returns the full length, -1 past INT_MAX.
  int Finish() {
    if (buf_ != nullptr) buf_[length_ < capacity_ ? length_ : capacity_] = '\0';
    return length_ > static_cast<uint64_t>(INT_MAX) ? -1 : static_cast<int>(length_);
  }

 private:
  size_t Room() const { return length_ < capacity_ ? capacity_ - static_cast<size_t>(length_) : 0; }

  char* buf_;
  size_t capacity_;
  uint64_t length_ = 0;
};

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kIntMax, kSize, kPtrDiff, kLongDouble };

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;  // none
  Length length = Length::kNone;
  char conversion = '\0';
};

int ParseNumber(const char** p) {
  int64_t n = 0;
  while (**p >= '0' && **p <= '9') {
    n = n * 10 + (**p - '0');
    if (n > INT_MAX) n = INT_MAX;  // the text then exceeds INT_MAX: -1
    ++*p;
  }
  return static_cast<int>(n);
}

void ParseFlags(const char** p, Directive* directive) {
  for (;; ++*p) {
    switch (**p) {
      case '-':
        directive->left = true;
        break;
      case '+':
        directive->plus = true;
        break;
      case ' ':
        directive->space = true;
        break;
      case '0':
        directive->zero = true;
        break;
      case '#':
        directive->alternate = true;
        break;
      default:
        return;
    }
  }
}

void ParseWidth(const char** p, va_list* args, Directive* directive) {
  if (**p != '*') {
    directive->width = ParseNumber(p);
    return;
  }
  ++*p;
  const int width = va_arg(*args, int);
  if (width < 0) {
    directive->left = true;
    directive->width = width == INT_MIN ? INT_MAX : -width;
  } else {
    directive->width = width;
  }
}

void ParsePrecision(const char** p, va_list* args, Directive* directive) {
  if (**p != '.') return;
  ++*p;
  if (**p == '*') {
    ++*p;
    const int precision = va_arg(*args, int);
    directive->precision = precision < 0 ? -1 : precision;  // negative: as if none
  } else {
    directive->precision = ParseNumber(p);
  }
}

Length ParseLength(const char** p) {
  const char c = **p;
  // Only after an 'h' or 'l' is there a next character to look at.
  const bool doubled = (c == 'h' || c == 'l') && (*p)[1] == c;
  Length length = Length::kNone;
  switch (c) {
    case 'h':
      length = doubled ? Length::kChar : Length::kShort;
      break;
    case 'l':
      length = doubled ? Length::kLongLong : Length::kLong;
      break;
    case 'j':
      length = Length::kIntMax;
      break;
    case 'z':
      length = Length::kSize;
      break;
    case 't':
      length = Length::kPtrDiff;
      break;
    case 'L':
      length = Length::kLongDouble;
      break;
    default:
      return Length::kNone;
  }
  *p += doubled ? 2 : 1;
  return length;
}

// Parses the directive after a '%'; *p then points past the conversion
// character (or at the terminating zero when there is none).
Directive ParseDirective(const char** p, va_list* args) {
  Directive directive;
  ParseFlags(p, &directive);
  ParseWidth(p, args, &directive);
  ParsePrecision(p, args, &directive);
  directive.length = ParseLength(p);
  directive.conversion = **p;
  if (**p != '\0') ++*p;
  return directive;
}

using SignedSize = std::make_signed_t<size_t>;
using UnsignedPtrDiff = std::make_unsigned_t<ptrdiff_t>;

int64_t SignedArgument(Length length, va_list* args) {
  switch (length) {
    case Length::kChar:
      return static_cast<signed char>(va_arg(*args, int));
    case Length::kShort:
      return static_cast<short>(va_arg(*args, int));
    case Length::kLong:
      return va_arg(*args, long);
    case Length::kLongLong:
    case Length::kLongDouble:
      return va_arg(*args, long long);
    case Length::kIntMax:
      return va_arg(*args, intmax_t);
    case Length::kSize:
      return va_arg(*args, SignedSize);
    case Length::kPtrDiff:
      return va_arg(*args, ptrdiff_t);
    case Length::kNone:
      break;
  }
  return va_arg(*args, int);
}

uint64_t UnsignedArgument(Length length, va_list* args) {
  switch (length) {
    case Length::kChar:
      return static_cast<unsigned char>(va_arg(*args, unsigned));
    case Length::kShort:
      return static_cast<unsigned short>(va_arg(*args, unsigned));
    case Length::kLong:
      return va_arg(*args, unsigned long);
    case Length::kLongLong:
    case Length::kLongDouble:
      return va_arg(*args, unsigned long long);
    case Length::kIntMax:
      return va_arg(*args, uintmax_t);
    case Length::kSize:
      return va_arg(*args, size_t);
    case Length::kPtrDiff:
      return va_arg(*args, UnsignedPtrDiff);
    case Length::kNone:
      break;
  }
  return va_arg(*args, unsigned);
}

size_t Narrow(int64_t n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// [spaces][prefix][zeros][body][spaces] with the width filled as the flags
// say; `zeros` already counts the precision's leading zeros.
void PutField(Sink* sink, const Directive& directive, const char* prefix, size_t prefix_length,
              int64_t zeros, const char* body, size_t body_length) {
  const int64_t used = static_cast<int64_t>(prefix_length + body_length) + zeros;
  const int64_t pad = directive.width - used;
  if (!directive.left) sink->Repeat(' ', Narrow(pad));
  sink->Put(prefix, prefix_length);
  sink->Repeat('0', Narrow(zeros));
  sink->Put(body, body_length);
  if (directive.left) sink->Repeat(' ', Narrow(pad));
}

char SignChar(const Directive& directive, bool negative) {
  if (negative) return '-';
  if (directive.plus) return '+';
  return directive.space ? ' ' : '\0';
}

void PutInteger(Sink* sink, const Directive& directive, uint64_t magnitude, bool negative) {
  const bool hex = directive.conversion == 'x' || directive.conversion == 'X';
  const char* digit_chars = directive.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const unsigned base = hex ? 16 : 10;
  char digits[24];
  char* end = digits + sizeof digits;
  char* begin = end;
  // An explicit precision of 0 prints no digit for 0.
  for (uint64_t n = magnitude; n != 0 || (begin == end && directive.precision != 0); n /= base) {
    *--begin = digit_chars[n % base];
  }
  char prefix[2];
  size_t prefix_length = 0;
  const bool is_signed = directive.conversion == 'd' || directive.conversion == 'i';
  const char sign = is_signed ? SignChar(directive, negative) : '\0';
  if (sign != '\0') prefix[prefix_length++] = sign;
  if (hex && directive.alternate && magnitude != 0) {
    prefix[prefix_length++] = '0';
    prefix[prefix_length++] = directive.conversion;
  }
  const int64_t digit_count = end - begin;
  int64_t zeros = directive.precision > digit_count ? directive.precision - digit_count : 0;
  if (directive.zero && !directive.left && directive.precision < 0) {
    const int64_t fill = directive.width - static_cast<int64_t>(prefix_length) - digit_count;
    if (fill > zeros) zeros = fill;
  }
  PutField(sink, directive, prefix, prefix_length, zeros, begin, static_cast<size_t>(digit_count));
}

void UpperCase(char* begin, char* end) {
  for (char* c = begin; c != end; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
}

// [spaces][sign][zeros][digits][extra zeros][spaces]: the extra zeros are the
// decimals past every exact digit of a double, which are never rounded.
void PutFixed(Sink* sink, const Directive& directive, double value) {
  const int precision = directive.precision < 0 ? 6 : directive.precision;
  const int decimals = precision < kMaxExactDecimals ? precision : kMaxExactDecimals;
  const int64_t extra_zeros = precision - decimals;
  char text[FixedLength(kMaxExactDecimals) + 1];
  char* end = FormatFixed(text, value, decimals);
  const bool negative = text[0] == '-';
  const char* body = negative ? text + 1 : text;
  const bool finite = body[0] >= '0' && body[0] <= '9';
  if (!finite && directive.conversion == 'F') UpperCase(text, end);
  if (finite && precision == 0 && directive.alternate) *end++ = '.';
  const char sign = SignChar(directive, negative);
  const size_t sign_length = sign != '\0' ? 1 : 0;
  const size_t body_length = static_cast<size_t>(end - body);
  const int64_t fill =
      directive.width - static_cast<int64_t>(sign_length + body_length) - extra_zeros;
  // Infinity and NaN are padded with spaces even under the '0' flag.
  const bool zero_fill = finite && directive.zero && !directive.left;
  if (!directive.left && !zero_fill) sink->Repeat(' ', Narrow(fill));
  sink->Put(&sign, sign_length);
  if (zero_fill) sink->Repeat('0', Narrow(fill));
  sink->Put(body, body_length);
  sink->Repeat('0', Narrow(extra_zeros));
  if (directive.left) sink->Repeat(' ', Narrow(fill));
}

void PutString(Sink* sink, const Directive& directive, const char* text) {
  if (text == nullptr) text = directive.precision < 0 || directive.precision >= 6 ? "(null)" : "";
  size_t length;
  if (directive.precision < 0) {
    length = std::strlen(text);
  } else {
    // Reads no further than the precision: the text need not end in a zero.
    const void* zero = std::memchr(text, '\0', static_cast<size_t>(directive.precision));
    length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                             : static_cast<size_t>(directive.precision);
  }
  PutField(sink, directive, "", 0, 0, text, length);
}

// What a wint_t becomes in a variable argument list (Windows' is 16 bits).
using PromotedWint = std::conditional_t<(sizeof(wint_t) < sizeof(int)), int, wint_t>;

// Consumes the argument of a conversion that is not supported, so that the
// ones after it still get their own.
void SkipArgument(const Directive& directive, va_list* args) {
  switch (directive.conversion) {
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    case 'f':
    case 'F':
      if (directive.length == Length::kLongDouble) {
        (void)va_arg(*args, long double);
      } else {
        (void)va_arg(*args, double);
      }
      break;
    case 'o':
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      (void)UnsignedArgument(directive.length, args);
      break;
    case 'c':
      if (directive.length == Length::kLong) {
        (void)va_arg(*args, PromotedWint);
      } else {
        (void)va_arg(*args, int);
      }
      break;
    case 's':
      if (directive.length == Length::kLong) {
        (void)va_arg(*args, const wchar_t*);
      } else {
        (void)va_arg(*args, const char*);
      }
      break;
    case 'p':
    case 'n':  // %n's int* (or narrower) is skipped as the void* it converts to
      (void)va_arg(*args, void*);
      break;
    default:
      break;  // no conversion: no argument
  }
}

bool IsIntegerConversion(char c) {
  return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X';
}

// Whether FormatV prints this conversion itself (else it is copied).
bool IsSupported(const Directive& directive) {
  const char c = directive.conversion;
  if (IsIntegerConversion(c)) return directive.length != Length::kLongDouble;
  if (c == 'f' || c == 'F')
    return directive.length == Length::kNone || directive.length == Length::kLong;
  if (c == 'c' || c == 's') return directive.length == Length::kNone;
  return c == '%';
}

void PutConversion(Sink* sink, const Directive& directive, va_list* args) {
  switch (directive.conversion) {
    case 'd':
    case 'i': {
      const int64_t n = SignedArgument(directive.length, args);
      const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
      PutInteger(sink, directive, magnitude, n < 0);
      break;
    }
    case 'u':
    case 'x':
    case 'X':
      PutInteger(sink, directive, UnsignedArgument(directive.length, args), false);
      break;
    case 'f':
    case 'F':
      PutFixed(sink, directive, va_arg(*args, double));
      break;
    case 'c': {
      const char c = static_cast<char>(static_cast<unsigned char>(va_arg(*args, int)));
      PutField(sink, directive, "", 0, 0, &c, 1);
      break;
    }
    case 's':
      PutString(sink, directive, va_arg(*args, const char*));
      break;
    default:
      sink->PutChar('%');
      break;
  }
}

}  // namespace

int FormatV(char* buf, size_t size, const char* format, va_list args) {
  Sink sink(buf, size);
  va_list ap;
  va_copy(ap, args);
  const char* p = format;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      sink.Put(p, std::strlen(p));
      break;
    }
    sink.Put(p, static_cast<size_t>(percent - p));
    p = percent + 1;
    const Directive directive = ParseDirective(&p, &ap);
    if (IsSupported(directive)) {
      PutConversion(&sink, directive, &ap);
    } else {
      sink.Put(percent, static_cast<size_t>(p - percent));
      SkipArgument(directive, &ap);
    }
  }
  va_end(ap);
  return sink.Finish();
}

int Format(char* buf, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatV(buf, size, format, args);
  va_end(args);
  return n;
}

}  // namespace sb
