/*
 * Turns numbers, colours and texts into the lines of the work file, each with a fixed format
 * handed to RecordWriter::Record. No state is kept between calls, so records stand in the order in
 * which the emitters are called. Coordinates use fixed-point conversions, which never produce an
 * exponent however large or small the value. The space before some line ends belongs to the
 * record, and the tests compare it too.
 */
#include "exchange/emit.h"

#include <cmath>

namespace sb {
namespace {

// The three sector records differ only in their tag.
void WriteSector(RecordWriter& fpw, const char* tag, double cx, double cy, double r, double f4,
                 double f5, double start, double extent, double f8) {
  // Seven numbers get ten decimals and the last gets two, so an f8 of 12.346 is written as 12.35.
  fpw.Record("%s %.10f %.10f %.10f %.10f %.10f %.10f %.10f %.2f\n", tag, cx, cy, r, f4, f5, start,
             extent, f8);
}

}  // namespace

void Sen(RecordWriter& fpw, double x1, double y1, double x2, double y2) {
  // A segment has no tag; the record starts with a space and goes straight to its numbers.
  fpw.Record(" %.12f %.12f %.12f %.12f \n", x1, y1, x2, y2);
}

void Ten(RecordWriter& fpw, double x, double y) { fpw.Record("pt %.12f %.12f \n", x, y); }

void Lcout(RecordWriter& fpw, int pen) { fpw.Record("lc%d \n", pen); }

void Ltout(RecordWriter& fpw, int line_type) { fpw.Record("lt%d \n", line_type); }

void S16RGBout(RecordWriter& fpw, int rgb) {
  // The cast gives %x the unsigned argument it requires, and the zero padding keeps six digits:
  // 255 becomes #0000ff.
  fpw.Record("lc10 #%06x\n", static_cast<unsigned>(rgb));
}

void SRGBout(RecordWriter& fpw, int red, int green, int blue) {
  // No masking: a component above 255 carries into its neighbour. Unsigned
  // arithmetic keeps that defined for any component.
  const unsigned rgb = static_cast<unsigned>(red) * 65536u + static_cast<unsigned>(green) * 256u +
                       static_cast<unsigned>(blue);
  // Six is only the least width: a red of 256 gives 0x1000000 and so seven digits.
  fpw.Record("lc10 #%06x\n", rgb);
}

void SL2out(RecordWriter& fpw, double x1, double y1, double x2, double y2) {
  fpw.Record("sl %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2);
}

void SL3out(RecordWriter& fpw, double x1, double y1, double x2, double y2, double x3, double y3) {
  fpw.Record("sl %.12f %.12f %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2, x3, y3);
}

void SL4out(RecordWriter& fpw, FillFigures figures, double x1, double y1, double x2, double y2,
            double x3, double y3, double x4, double y4) {
  if (figures == FillFigures::kShort) {
    fpw.Record("sl %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", x1, y1, x2, y2, x3, y3, x4, y4);
    return;
  }
  fpw.Record("sl %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2, x3, y3, x4,
             y4);
}

void SCout(RecordWriter& fpw, double cx, double cy, double r, double f4, double f5, double start,
           double extent, double f8) {
  WriteSector(fpw, "sc", cx, cy, r, f4, f5, start, extent, f8);
}

void SEout(RecordWriter& fpw, double cx, double cy, double r, double f4, double f5, double start,
           double extent, double f8) {
  WriteSector(fpw, "se", cx, cy, r, f4, f5, start, extent, f8);
}

void SOout(RecordWriter& fpw, double cx, double cy, double r, double f4, double f5, double start,
           double extent, double f8) {
  WriteSector(fpw, "so", cx, cy, r, f4, f5, start, extent, f8);
}

void Cnout(RecordWriter& fpw, int size_class) { fpw.Record("cn%d \n", size_class); }

void MojiOutS(RecordWriter& fpw, double x, double y, const char* text) {
  // The quote is opened but not closed, so the text runs to the line end and a newline inside it
  // would split the record.
  fpw.Record("ch %.6f %.6f 3 0 \"%s\n", x, y, text);
}

void MojiOutSD(RecordWriter& fpw, double x, double y, double value, const char* text) {
  // The text comes before the value here, the reverse of the parameter order.
  fpw.Record("ch %.6f %.6f 3 0 \"%s %.2f\n", x, y, text, value);
}

void MojiOutD1(RecordWriter& fpw, double x, double y, int value) {
  fpw.Record("ch %.6f %.6f 3 0 \"%d\n", x, y, value);
}

void MojiOutD2(RecordWriter& fpw, double x, double y, int value1, int value2) {
  fpw.Record("ch %.6f %.6f 3 0 \"%d,%d\n", x, y, value1, value2);
}

void Kci(RecordWriter& fpw, double cx, double cy, double r) {
  fpw.Record("ci %.12f %.12f %.12f \n", cx, cy, r);
}

void Kdci(RecordWriter& fpw, double cx, double cy, double r, double start, double end, double f6,
          double f7) {
  fpw.Record("ci %.12f %.12f %.12f %.12f %.12f %.12f %.12f \n", cx, cy, r, start, end, f6, f7);
}

double LengSen(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

void EnlargedBoxMessage(RecordWriter& fpw) {
  // The message is passed as an argument to "%s", so none of its bytes can be read as a
  // conversion.
  fpw.Record("%s",
             "h# \x8e\x77\x92\xe8\x82\xcc\x98\x67\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xad\x82\xb5"
             "\x82\xdc\x82\xb5\x82\xbd\x81\x42\x82\xe0\x82\xc1\x82\xc6\x91\xe5\x82\xab\x82\xc8"
             "\x98\x67\x82\xc8\x82\xe7\x82\xa2\x82\xa2\x82\xcc\x82\xbe\x82\xaf\x82\xc7\x81\x42"
             "\x81\x42\x81\x42\n");
}

void OverLimitLine(RecordWriter& fpw, unsigned limit) {
  fpw.Record("he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=%u\n", limit);
}

void GreyErrorMessage(RecordWriter& fpw) { fpw.Record("h#  iGRAY ERROR \n"); }

void IniZokusei(RecordWriter& fpw, const AttributeSnapshots& s) {
  // The width alone decides; the other three fields are written as they stand.
  if (s.MOJIWi > 0) {  // NaN compares false: no explicit size
    fpw.Record("cn0 %.2f %.2f %.2f %d\n", s.MOJIWi, s.MOJIHi, s.MOJIDi, s.MOJICi);
  }
  // Only zero and values above 10 are left out; a negative class passes, so -2 gives cn-2.
  if (s.MOJISi != 0 && s.MOJISi <= 10) fpw.Record("cn%d\n", s.MOJISi);
  // These four are written whatever their values, group and layer in hexadecimal: 31 becomes lg1f,
  // and -1 becomes lgffffffff.
  fpw.Record("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(s.GROUPi),
             static_cast<unsigned>(s.LAYERi), s.TYPEi, s.COLORi);
  // There is no lower bound: 0 and negative values are written, 10 and above are not.
  if (s.TENSi <= 9) fpw.Record("pn%d\n", s.TENSi);
}

}  // namespace sb
