// FormatV parses printf's directives, %[flags][width][.precision][length]
// conversion, and writes into a sink that truncates to the caller's buffer
// but keeps counting.
#include "format/printf_format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "format/ascii.h"
#include "format/exact_digits.h"

namespace sb {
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
  while (IsAsciiDigit(**p)) {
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
    // intmax_t, the signed size_t and ptrdiff_t are long here, long long on
    // 64-bit Windows.
    // NOLINTNEXTLINE(bugprone-branch-clone): the types differ between platforms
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
    // uintmax_t, size_t and the unsigned ptrdiff_t are unsigned long here,
    // unsigned long long on 64-bit Windows.
    // NOLINTNEXTLINE(bugprone-branch-clone): the types differ between platforms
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
  const bool finite = IsAsciiDigit(body[0]);
  if (!finite && directive.conversion == 'F') std::transform(text, end, text, AsciiUpper);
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
      // NOLINTNEXTLINE(bugprone-branch-clone): the branches take arguments of different types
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
    // NOLINTNEXTLINE(bugprone-branch-clone): a character's argument is no string's
    case 'c':
      // NOLINTNEXTLINE(bugprone-branch-clone): a wide character is 16 bits on Windows
      if (directive.length == Length::kLong) {
        (void)va_arg(*args, PromotedWint);
      } else {
        (void)va_arg(*args, int);
      }
      break;
    case 's':
      // NOLINTNEXTLINE(bugprone-branch-clone): the branches take pointers of different types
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
