/*
 * Turns numbers into lines of text, with a fixed printf-style format for each kind of record.
 * Nothing here keeps state or checks a coordinate: the arguments go to the RecordWriter in the
 * order of the fields, and the order of the calls is the order of the records. Only
 * RestoreAttributes decides from its values which records to write.
 */
#include "exchange/emit.h"

namespace sb {
void WriteSegment(RecordWriter& out, double x1, double y1, double x2, double y2) {
  out.Record(" %.12f %.12f %.12f %.12f \n", x1, y1, x2, y2);
}

void WritePoint(RecordWriter& out, double x, double y) { out.Record("pt %.12f %.12f \n", x, y); }

void WritePen(RecordWriter& out, int pen) { out.Record("lc%d \n", pen); }

void WriteLineType(RecordWriter& out, int line_type) { out.Record("lt%d \n", line_type); }

void WriteColour(RecordWriter& out, int rgb) {
  // %x takes an unsigned value, hence the cast; the padding to six digits keeps 255 as 0000ff.
  out.Record("lc10 #%06x\n", static_cast<unsigned>(rgb));
}

void WriteFilledQuad(RecordWriter& out, FillFigures figures, double x1, double y1, double x2,
                     double y2, double x3, double y3, double x4, double y4) {
  if (figures == FillFigures::kShort) {
    out.Record("sl %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", x1, y1, x2, y2, x3, y3, x4, y4);
    return;
  }
  out.Record("sl %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n", x1, y1, x2, y2, x3, y3, x4,
             y4);
}

void WriteFilledSector(RecordWriter& out, double cx, double cy, double r, double f4, double f5,
                       double start, double extent, double f8) {
  out.Record("so %.10f %.10f %.10f %.10f %.10f %.10f %.10f %.2f\n", cx, cy, r, f4, f5, start,
             extent, f8);
}

void WriteArc(RecordWriter& out, double cx, double cy, double r, double start, double end,
              double f6, double f7) {
  out.Record("ci %.12f %.12f %.12f %.12f %.12f %.12f %.12f \n", cx, cy, r, start, end, f6, f7);
}

void EnlargedBoxMessage(RecordWriter& out) {
  // The text goes through %s so that none of its bytes is read as a format directive.
  out.Record("%s",
             "h# \x8e\x77\x92\xe8\x82\xcc\x98\x67\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xad\x82\xb5"
             "\x82\xdc\x82\xb5\x82\xbd\x81\x42\x82\xe0\x82\xc1\x82\xc6\x91\xe5\x82\xab\x82\xc8"
             "\x98\x67\x82\xc8\x82\xe7\x82\xa2\x82\xa2\x82\xcc\x82\xbe\x82\xaf\x82\xc7\x81\x42"
             "\x81\x42\x81\x42\n");
}

void OverLimitLine(RecordWriter& out, unsigned limit) {
  out.Record("he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=%u\n", limit);
}

void GreyErrorMessage(RecordWriter& out) { out.Record("h#  iGRAY ERROR \n"); }

void RestoreAttributes(RecordWriter& out, const AttributeSnapshots& s) {
  if (s.MOJIWi > 0) {  // NaN compares false: no explicit size
    out.Record("cn0 %.2f %.2f %.2f %d\n", s.MOJIWi, s.MOJIHi, s.MOJIDi, s.MOJICi);
  }
  // Class 0 and classes above 10 write nothing; a negative one passes the test, so -2 gives cn-2.
  if (s.MOJISi != 0 && s.MOJISi <= 10) out.Record("cn%d\n", s.MOJISi);
  // Group and layer are hexadecimal, so 31 becomes 1f and -1 becomes its bits, ffffffff; type and
  // colour stay decimal.
  out.Record("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(s.GROUPi),
             static_cast<unsigned>(s.LAYERi), s.TYPEi, s.COLORi);
  if (s.TENSi <= 9) out.Record("pn%d\n", s.TENSi);
}

}  // namespace sb
