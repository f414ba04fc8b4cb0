#include "exchange/emit.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/settings.h"
#include "driver/streams.h"
#include "exchange/textfile.h"

namespace sb {
namespace {

// Eight fields of %.12f for the largest doubles still fit; only a text record
// with a very long text needs the fallback.
constexpr size_t kRecordBuffer = 4096;

// Right-aligns the characters from `field` to `text_end` in a field of
// `width` characters, filling on the left with `fill`. Returns the field's
// end, or null when the field does not fit before `limit`.
char* Pad(char* field, char* text_end, char* limit, int width, char fill) {
  const ptrdiff_t n = text_end - field;
  if (n >= width) return text_end;
  if (limit - field < width) return nullptr;
  memmove(field + (width - n), field, static_cast<size_t>(n));
  memset(field, fill, static_cast<size_t>(width - n));
  return field + width;
}

// One conversion of a record's format: "%", an optional "0", a width, an
// optional precision, and the conversion character.
struct Conversion {
  bool zero_fill = false;
  int width = 0;
  int precision = -1;  // none given
  char kind = '\0';
};

const char* ReadDigits(const char* f, int& number) {
  for (number = 0; *f >= '0' && *f <= '9'; ++f) number = number * 10 + (*f - '0');
  return f;
}

// Reads the conversion after a "%"; returns the position of its conversion
// character, stored in `c.kind`.
const char* ReadConversion(const char* f, Conversion& c) {
  c.zero_fill = *f == '0';
  if (c.zero_fill) ++f;
  f = ReadDigits(f, c.width);
  if (*f == '.') f = ReadDigits(f + 1, c.precision);
  c.kind = *f;
  return f;
}

char* CopyWord(const char* word, char* out, char* limit) {
  const size_t n = strlen(word);
  if (static_cast<size_t>(limit - out) < n) return nullptr;
  memcpy(out, word, n);
  return out + n;
}

// Writes the next argument as `c` asks, at `out` and before `limit`. Returns
// the end of the text written, or null when it does not fit or `c` is beyond
// what these records use.
char* WriteArgument(const Conversion& c, char* out, char* limit, va_list* args) {
  const bool plain = !c.zero_fill && c.width == 0;
  std::to_chars_result r{nullptr, std::errc()};
  switch (c.kind) {
    case 'd':
      if (!plain || c.precision >= 0) return nullptr;
      r = std::to_chars(out, limit, va_arg(*args, int));
      break;
    case 'u':
    case 'x':
      if (c.precision >= 0) return nullptr;
      r = std::to_chars(out, limit, va_arg(*args, unsigned), c.kind == 'x' ? 16 : 10);
      if (r.ec != std::errc()) return nullptr;
      return Pad(out, r.ptr, limit, c.width, c.zero_fill ? '0' : ' ');
    case 'f':
      if (!plain) return nullptr;
      r = std::to_chars(out, limit, va_arg(*args, double), std::chars_format::fixed,
                        c.precision < 0 ? 6 : c.precision);
      break;
    case 's': {
      const char* word = va_arg(*args, const char*);
      if (!plain || c.precision >= 0 || !word) return nullptr;
      return CopyWord(word, out, limit);
    }
    default:
      return nullptr;
  }
  return r.ec == std::errc() ? r.ptr : nullptr;
}

// Formats a record without the C library's general printf, for the
// conversions that the records use: "%d", "%u", "%x" (also with a width, as
// in "%06x"), "%s" and "%.Nf". std::to_chars gives the same characters as
// printf in the "C" locale, "%.Nf" rounded alike, in a fraction of the time;
// printf's formatting was most of a typical run's own work. Returns the
// length of the zero-terminated text, or -1 when the text does not fit into
// `size` characters or the format holds anything else; the caller then
// formats with vsnprintf.
int FormatRecord(char* text, size_t size, const char* format, va_list args) {
  va_list rest;
  va_copy(rest, args);
  char* out = text;
  char* const limit = text + size - 1;  // the terminating zero stays inside
  for (const char* f = format; out && *f != '\0'; ++f) {
    if (*f != '%') {
      if (out == limit) out = nullptr;
      if (out) *out++ = *f;
      continue;
    }
    Conversion c;
    f = ReadConversion(f + 1, c);
    if (c.kind == '\0') {  // a format that ends in "%" is left to vsnprintf
      out = nullptr;
      break;
    }
    out = WriteArgument(c, out, limit, &rest);
  }
  va_end(rest);
  if (!out) return -1;
  *out = '\0';
  return static_cast<int>(out - text);
}

// Hands one formatted record to the work file; remembers a failed write.
int Deliver(const char* text, int n) {
  if (n < 0 || !WriteText(streams.fpw, text, static_cast<size_t>(n))) {
    streams.fpw_failed = true;
    return -1;
  }
  return n;
}

// The C library's formatting, for what FormatRecord does not take.
int WriteWithPrintf(const char* format, va_list args) {
  char text[kRecordBuffer];
  va_list again;
  va_copy(again, args);
  const int n = vsnprintf(text, sizeof text, format, args);
  int written;
  if (n < 0 || static_cast<size_t>(n) < sizeof text) {
    written = Deliver(text, n);
  } else {
    std::string long_text(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&long_text[0], long_text.size(), format, again);
    written = Deliver(long_text.data(), n);
  }
  va_end(again);
  return written;
}

int VWriteRecord(const char* format, va_list args) {
  char text[kRecordBuffer];
  const int n = FormatRecord(text, sizeof text, format, args);  // reads a copy of `args`
  return n >= 0 ? Deliver(text, n) : WriteWithPrintf(format, args);
}

// The three sector records differ only in their tag.
int WriteSector(const char* tag, double cx, double cy, double r, double f4, double f5, double start,
                double extent, double f8) {
  return WriteRecord("%s %.10f %.10f %.10f %.10f %.10f %.10f %.10f %.2f\n", tag, cx, cy, r, f4, f5,
                     start, extent, f8);
}

}  // namespace

int WriteRecord(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VWriteRecord(format, args);
  va_end(args);
  return n;
}

void Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(streams.out, format, args);
  va_end(args);
}

int Sen(double x1, double y1, double x2, double y2) {
  return WriteRecord(" %.12f %.12f %.12f %.12f \n", x1, y1, x2, y2);
}

int Ten(double x, double y) { return WriteRecord("pt %.12f %.12f \n", x, y); }

int Lcout(int pen) { return WriteRecord("lc%d \n", pen); }

int Ltout(int line_type) { return WriteRecord("lt%d \n", line_type); }

int S16RGBout(int rgb) { return WriteRecord("lc10 #%06x\n", static_cast<unsigned>(rgb)); }

int SRGBout(int red, int green, int blue) {
  // No masking: a component above 255 carries into its neighbour. Unsigned
  // arithmetic keeps that defined for any component.
  unsigned rgb = static_cast<unsigned>(red) * 65536u + static_cast<unsigned>(green) * 256u +
                 static_cast<unsigned>(blue);
  return WriteRecord("lc10 #%06x\n", rgb);
}

int SL2out(double x1, double y1, double x2, double y2) {
  return WriteRecord("sl %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2);
}

int SL3out(double x1, double y1, double x2, double y2, double x3, double y3) {
  return WriteRecord("sl %.12f %.12f %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2, x3, y3);
}

int SL4out(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (settings.isTest == 1) {  // short figures make the test-level-1 output readable
    return WriteRecord("sl %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", x1, y1, x2, y2, x3, y3, x4,
                       y4);
  }
  return WriteRecord("sl %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2, x3, y3,
                     x4, y4);
}

int SCout(double cx, double cy, double r, double f4, double f5, double start, double extent,
          double f8) {
  return WriteSector("sc", cx, cy, r, f4, f5, start, extent, f8);
}

int SEout(double cx, double cy, double r, double f4, double f5, double start, double extent,
          double f8) {
  return WriteSector("se", cx, cy, r, f4, f5, start, extent, f8);
}

int SOout(double cx, double cy, double r, double f4, double f5, double start, double extent,
          double f8) {
  return WriteSector("so", cx, cy, r, f4, f5, start, extent, f8);
}

int Cnout(int size_class) { return WriteRecord("cn%d \n", size_class); }

int MojiOutS(double x, double y, const char* text) {
  return WriteRecord("ch %.6f %.6f 3 0 \"%s\n", x, y, text);
}

int MojiOutSD(double x, double y, double value, const char* text) {
  return WriteRecord("ch %.6f %.6f 3 0 \"%s %.2f\n", x, y, text, value);
}

int MojiOutD1(double x, double y, int value) {
  return WriteRecord("ch %.6f %.6f 3 0 \"%d\n", x, y, value);
}

int MojiOutD2(double x, double y, int value1, int value2) {
  return WriteRecord("ch %.6f %.6f 3 0 \"%d,%d\n", x, y, value1, value2);
}

int Kci(double cx, double cy, double r) {
  return WriteRecord("ci %.12f %.12f %.12f \n", cx, cy, r);
}

int Kdci(double cx, double cy, double r, double start, double end, double f6, double f7) {
  return WriteRecord("ci %.12f %.12f %.12f %.12f %.12f %.12f %.12f \n", cx, cy, r, start, end, f6,
                     f7);
}

double LengSen(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

int IniZokusei() {
  const AttributeSnapshots& s = snapshots;
  if (s.MOJIWi > 0) {  // NaN compares false: no explicit size
    WriteRecord("cn0 %.2f %.2f %.2f %d\n", s.MOJIWi, s.MOJIHi, s.MOJIDi, s.MOJICi);
  }
  if (s.MOJISi != 0 && s.MOJISi <= 10) WriteRecord("cn%d\n", s.MOJISi);
  WriteRecord("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(s.GROUPi),
              static_cast<unsigned>(s.LAYERi), s.TYPEi, s.COLORi);
  if (s.TENSi <= 9) WriteRecord("pn%d\n", s.TENSi);
  return 0;
}

}  // namespace sb
