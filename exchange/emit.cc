#include "exchange/emit.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "driver/settings.h"
#include "driver/streams.h"
#include "exchange/textfile.h"

namespace sb {
namespace {

// Eight fields of %.12f for the largest doubles still fit; only a text record
// with a very long text needs the fallback.
constexpr size_t kRecordBuffer = 4096;

int VWriteRecord(const char* format, va_list args) {
  char text[kRecordBuffer];
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(text, sizeof text, format, args);
  bool ok;
  if (n < 0) {
    ok = false;
  } else if (static_cast<size_t>(n) < sizeof text) {
    ok = WriteText(streams.fpw, text, static_cast<size_t>(n));
  } else {
    std::string long_text(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&long_text[0], long_text.size(), format, again);
    ok = WriteText(streams.fpw, long_text.data(), static_cast<size_t>(n));
  }
  va_end(again);
  if (!ok) {
    streams.fpw_failed = true;
    return -1;
  }
  return n;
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
