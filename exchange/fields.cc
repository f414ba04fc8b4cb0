#include "exchange/fields.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/ascii.h"
#include "format/exact_digits.h"

namespace sb {
namespace {

int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

const char* SkipSpace(const char* p) {
  while (IsAsciiSpace(*p)) ++p;
  return p;
}

// Length of the case-insensitive prefix `word` at `p`, or 0 if it is not there.
size_t MatchWord(const char* p, const char* word) {
  size_t n = strlen(word);
  for (size_t i = 0; i < n; ++i) {
    if ((p[i] | 0x20) != word[i]) return 0;
  }
  return n;
}

// Digits of base 10 or 16 after an optional sign; the magnitude saturates at
// `kLimit` (at most 2^32, so that one more digit cannot overflow). Returns the
// end of the number, or null when there is no digit.
template <uint64_t kBase, uint64_t kLimit>
const char* ScanMagnitude(const char* p, bool& negative, uint64_t& magnitude) {
  static_assert(kLimit <= uint64_t{1} << 32, "a saturated magnitude times the base must fit");
  negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (kBase == 16 && p[0] == '0' && (p[1] | 0x20) == 'x' && IsAsciiHexDigit(p[2])) p += 2;
  const char* digits = p;
  magnitude = 0;
  while (kBase == 16 ? IsAsciiHexDigit(*p) : IsAsciiDigit(*p)) {
    const uint64_t digit = static_cast<uint64_t>(kBase == 16 ? HexDigitValue(*p) : *p - '0');
    const uint64_t next = magnitude * kBase + digit;
    magnitude = next > kLimit ? kLimit : next;
    ++p;
  }
  return p == digits ? nullptr : p;
}

const char* ScanDecimal(const char* p, int& value) {
  bool negative;
  uint64_t magnitude;
  p = ScanMagnitude<10, uint64_t{INT_MAX} + 1>(p, negative, magnitude);
  if (!p) return nullptr;
  if (negative) {
    value = magnitude > uint64_t{INT_MAX} ? INT_MIN : -static_cast<int>(magnitude);
  } else {
    value = magnitude > uint64_t{INT_MAX} ? INT_MAX : static_cast<int>(magnitude);
  }
  return p;
}

// Length of the longest case-insensitive prefix of `word` at `p`.
size_t CommonPrefix(const char* p, const char* word) {
  size_t n = 0;
  while (word[n] != '\0' && (p[n] | 0x20) == word[n]) ++n;
  return n;
}

// The longest prefix at `p` that a "%lf" conversion takes: a decimal or
// hexadecimal floating constant, "inf", "infinity", "nan" or "nan(...)".
// Returns its length, 0 when the text ends inside a number (such as "1e",
// "infin" or "nan(1"): the conversion takes those characters and fails.
size_t RealLength(const char* p) {
  const char* s = p;
  if (*s == '+' || *s == '-') ++s;
  const size_t sign = static_cast<size_t>(s - p);
  const size_t inf = CommonPrefix(s, "infinity");
  if (inf == 8 || inf == 3) return sign + inf;
  if (inf > 3) return 0;
  if (size_t n = MatchWord(s, "nan")) {
    s += n;
    if (*s == '(') {
      const char* q = s + 1;
      while (IsAsciiDigit(*q) || IsAsciiLetter(*q) || *q == '_') ++q;
      if (*q != ')') return 0;
      s = q + 1;
    }
    return static_cast<size_t>(s - p);
  }
  bool hex = s[0] == '0' && (s[1] | 0x20) == 'x';
  if (hex) s += 2;
  auto is_digit = [hex](char c) { return hex ? IsAsciiHexDigit(c) : IsAsciiDigit(c); };
  bool digits = false;
  for (; is_digit(*s); ++s) digits = true;
  if (*s == '.') {
    for (++s; is_digit(*s); ++s) digits = true;
  }
  if (!digits) return 0;  // "0x" alone, "." or "-" is a matching failure
  if ((*s | 0x20) == (hex ? 'p' : 'e')) {
    const char* e = s + 1;
    if (*e == '+' || *e == '-') ++e;
    if (!IsAsciiDigit(*e)) return 0;  // "1e" and "1e+" end inside the number
    while (IsAsciiDigit(*e)) ++e;
    s = e;
  }
  return static_cast<size_t>(s - p);
}

// Adds one digit to a mantissa of at most 19 significant digits; leading
// zeros are not significant. False when the mantissa would grow beyond.
bool AddDigit(uint64_t& mantissa, int& significant, char digit) {
  if (mantissa == 0 && digit == '0') return true;
  if (significant == 19) return false;
  mantissa = mantissa * 10 + static_cast<uint64_t>(digit - '0');
  ++significant;
  return true;
}

// Reads the `n` characters at `p` as a plain decimal number (sign, digits,
// fraction, exponent) when a single multiplication or division of exact
// doubles gives its value: a mantissa up to 2^53 and a power of ten up to
// 10^22. That one operation rounds correctly, as strtod does, so both give
// the same double at a fraction of strtod's cost. False for every other
// number (hexadecimal, "inf", "nan", too many digits, a large exponent).
bool ReadShortDecimal(const char* p, size_t n, double& value) {
  const char* const end = p + n;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint64_t mantissa = 0;
  int significant = 0;
  int power = 0;
  for (; p < end && IsAsciiDigit(*p); ++p) {
    if (!AddDigit(mantissa, significant, *p)) return false;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsAsciiDigit(*p); ++p, --power) {
      if (!AddDigit(mantissa, significant, *p)) return false;
    }
  }
  if (p < end && (*p | 0x20) == 'e') {
    const bool negative_exponent = p[1] == '-';
    p += p[1] == '+' || p[1] == '-' ? 2 : 1;
    int exponent = 0;
    for (; p < end && IsAsciiDigit(*p) && exponent <= kMaxExactPowerOfTen * 10; ++p) {
      exponent = exponent * 10 + (*p - '0');
    }
    power += negative_exponent ? -exponent : exponent;
  }
  if (p != end || mantissa > (uint64_t{1} << 53)) return false;
  if (power < -kMaxExactPowerOfTen || power > kMaxExactPowerOfTen) return false;
  const double magnitude = static_cast<double>(mantissa);
  const double exact =
      power < 0 ? magnitude / kExactPowersOfTen[-power] : magnitude * kExactPowersOfTen[power];
  value = negative ? -exact : exact;
  return true;
}

// The number most records hold: a sign, digits and a fraction, with no
// exponent, of at most 19 digits, whose value one exact division gives. Read
// in one pass, to the same double and the same end as the general way below;
// false (and nothing read) for every other number.
bool ReadPlainDecimal(const char*& text, double& value) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (p[0] == '0' && (p[1] | 0x20) == 'x') return false;  // hexadecimal
  // Nineteen digits always fit; a longer number (wrapped here, unsigned) is
  // left to the general way.
  uint64_t mantissa = 0;
  const char* const integer = p;
  for (unsigned d; (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p) {
    mantissa = mantissa * 10 + d;
  }
  ptrdiff_t count = p - integer;
  ptrdiff_t fraction = 0;
  if (*p == '.') {
    const char* const first = ++p;
    for (unsigned d; (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p) {
      mantissa = mantissa * 10 + d;
    }
    fraction = p - first;
    count += fraction;
  }
  if (count == 0 || count > 19 || (*p | 0x20) == 'e') return false;
  if (mantissa > (uint64_t{1} << 53) || fraction > kMaxExactPowerOfTen) return false;
  const double exact = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
  value = negative ? -exact : exact;
  text = p;
  return true;
}

}  // namespace

bool ReadInt(FieldReader& r, int& value) {
  if (!r.ok) return false;
  const char* end = ScanDecimal(SkipSpace(r.p), value);
  if (!end) return r.ok = false;
  r.p = end;
  return true;
}

bool ReadHex(FieldReader& r, int& value) {
  if (!r.ok) return false;
  bool negative;
  uint64_t magnitude;
  const char* end = ScanMagnitude<16, UINT32_MAX>(SkipSpace(r.p), negative, magnitude);
  if (!end) return r.ok = false;
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<int>(bits);  // the bits of the unsigned value, as "%x" stores them
  r.p = end;
  return true;
}

bool ReadReal(FieldReader& r, double& value) {
  if (!r.ok) return false;
  const char* p = SkipSpace(r.p);
  if (ReadPlainDecimal(p, value)) {
    r.p = p;
    return true;
  }
  size_t n = RealLength(p);
  if (n == 0) return r.ok = false;
  r.p = p + n;
  if (ReadShortDecimal(p, n, value)) return true;
  char number[256];  // a record piece is at most 254 characters
  if (n >= sizeof number) n = sizeof number - 1;
  memcpy(number, p, n);
  number[n] = '\0';
  value = strtod(number, nullptr);
  return true;
}

bool ReadFiniteReal(FieldReader& r, double& value) {
  double read = value;
  if (!ReadReal(r, read)) return false;
  if (!std::isfinite(read)) return r.ok = false;
  value = read;
  return true;
}

bool ReadWord(FieldReader& r, char* word, size_t size) {
  if (!r.ok) return false;
  const char* p = SkipSpace(r.p);
  if (*p == '\0') return r.ok = false;
  size_t n = 0;
  for (; *p != '\0' && !IsAsciiSpace(*p); ++p) {
    if (n + 1 < size) word[n++] = *p;
  }
  word[n] = '\0';
  r.p = p;
  return true;
}

bool MatchChar(FieldReader& r, char c) {
  if (!r.ok) return false;
  const char* p = SkipSpace(r.p);
  if (*p != c) return r.ok = false;
  r.p = p + 1;
  return true;
}

int DecimalValue(const char* text) {
  int value = 0;
  if (!ScanDecimal(SkipSpace(text), value)) return 0;
  return value;
}

}  // namespace sb
