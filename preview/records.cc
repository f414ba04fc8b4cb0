#include "preview/records.h"

#include <cmath>
#include <cstring>

#include "exchange/constants.h"
#include "exchange/fields.h"

namespace sb::preview {
namespace {

// Far beyond any drawing; a larger number would only overflow the picture's
// arithmetic, so a record that holds one is malformed.
constexpr double kLargestNumber = 1e12;

// The fields of a record from character `position` (counting from 1), or the
// empty end when the record is shorter.
FieldReader FieldsFrom(const std::string& record, size_t position) {
  const char* text = record.c_str();
  size_t length = strlen(text);  // a NUL byte ends the record
  return FieldReader{text + (position - 1 < length ? position - 1 : length)};
}

bool Usable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestNumber; }

// Reads `count` numbers; false unless every one converts and is usable.
bool ReadNumbers(FieldReader& r, double* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ReadReal(r, values[i]) || !Usable(values[i])) return false;
  }
  return true;
}

// Reads one more number when the record holds one; `value` keeps its default
// otherwise. False only for a number that converts but is not usable.
bool ReadOptionalNumber(FieldReader& r, double& value) {
  FieldReader probe = r;
  double read;
  if (!ReadReal(probe, read)) return true;
  r = probe;
  value = read;
  return Usable(read);
}

bool OnlySpaceLeft(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  return *p == '\0';
}

// " x1 y1 x2 y2 "
RecordOutcome ReadSegment(const std::string& record, const Pen& pen, Drawing& drawing) {
  FieldReader r = FieldsFrom(record, 2);
  double v[4];
  if (!ReadNumbers(r, v, 4)) return RecordOutcome::kMalformed;
  drawing.shapes.push_back(Segment{{v[0], v[1]}, {v[2], v[3]}, {pen.colour, pen.line_type}});
  return RecordOutcome::kDrawn;
}

// "sl x1 y1 x2 y2 ...": two or more corners, nothing else.
RecordOutcome ReadPolygon(const std::string& record, const Pen& pen, Drawing& drawing) {
  FieldReader r = FieldsFrom(record, 3);
  Polygon polygon{{}, pen.colour};
  while (!OnlySpaceLeft(r.p)) {
    double xy[2];
    if (!ReadNumbers(r, xy, 2)) return RecordOutcome::kMalformed;
    polygon.corners.push_back(Point{xy[0], xy[1]});
  }
  if (polygon.corners.size() < 2) return RecordOutcome::kMalformed;
  drawing.shapes.push_back(std::move(polygon));
  return RecordOutcome::kDrawn;
}

// "so", "sc", "se": centre x, centre y, radius, two fields the picture does
// not use, start angle and extent in radians, and an eighth field. An eighth
// field between 0 and the radius is the inner radius of a ring sector: the
// tool writes the corner radius there for the sector that turns round the
// box's rounded corner, and 0.01 for the end caps, which are full sectors.
RecordOutcome ReadSector(const std::string& record, const Pen& pen, Drawing& drawing) {
  FieldReader r = FieldsFrom(record, 3);
  double v[8];
  if (!ReadNumbers(r, v, 8) || v[2] < 0) return RecordOutcome::kMalformed;
  const double radius = v[2];
  const double inner = v[7] > 0 && v[7] < radius ? v[7] : 0.0;
  drawing.shapes.push_back(Sector{{v[0], v[1]}, radius, inner, v[5], v[6], pen.colour});
  return RecordOutcome::kDrawn;
}

// "ci cx cy r [start end f6 f7]": angles in degrees, counter-clockwise from
// start to end; without angles, or when they meet, a whole circle.
RecordOutcome ReadArc(const std::string& record, const Pen& pen, Drawing& drawing) {
  FieldReader r = FieldsFrom(record, 3);
  double v[3];
  double start = 0.0;
  double end = 360.0;
  if (!ReadNumbers(r, v, 3) || v[2] < 0) return RecordOutcome::kMalformed;
  if (!ReadOptionalNumber(r, start) || !ReadOptionalNumber(r, end)) {
    return RecordOutcome::kMalformed;
  }
  double sweep = std::fmod(end - start, 360.0);
  if (sweep < 0) sweep += 360.0;
  const double to_radians = kPi / 180.0;
  drawing.shapes.push_back(Arc{{v[0], v[1]},
                               v[2],
                               start * to_radians,
                               sweep * to_radians,
                               sweep == 0.0,
                               {pen.colour, pen.line_type}});
  return RecordOutcome::kDrawn;
}

// "pt x y"
RecordOutcome ReadDot(const std::string& record, const Pen& pen, Drawing& drawing) {
  FieldReader r = FieldsFrom(record, 3);
  double v[2];
  if (!ReadNumbers(r, v, 2)) return RecordOutcome::kMalformed;
  drawing.shapes.push_back(Dot{{v[0], v[1]}, pen.colour});
  return RecordOutcome::kDrawn;
}

// "ch x y f3 f4 "text": the text runs from the double quote to the line end.
RecordOutcome ReadText(const std::string& record, const Pen& pen, Drawing& drawing) {
  FieldReader r = FieldsFrom(record, 3);
  double v[4];
  if (!ReadNumbers(r, v, 4) || !MatchChar(r, '"')) return RecordOutcome::kMalformed;
  drawing.shapes.push_back(Text{{v[0], v[1]}, r.p, pen.colour});
  return RecordOutcome::kDrawn;
}

// "lc<pen>", or "lc10 #rrggbb" for a colour of its own.
RecordOutcome ReadColour(const std::string& record, Pen& pen) {
  FieldReader r = FieldsFrom(record, 3);
  int number;
  if (!ReadInt(r, number)) return RecordOutcome::kMalformed;
  std::optional<Colour> colour = PenColour(number);
  if (!colour) return RecordOutcome::kMalformed;
  FieldReader hash = r;
  if (number == 10 && MatchChar(hash, '#')) {
    int rgb;
    if (!ReadHex(hash, rgb) || rgb < 0 || rgb > 0xFFFFFF) return RecordOutcome::kMalformed;
    colour = static_cast<Colour>(rgb);
  }
  pen.colour = *colour;
  return RecordOutcome::kPenSet;
}

// "lt<type>"
RecordOutcome ReadLineType(const std::string& record, Pen& pen) {
  FieldReader r = FieldsFrom(record, 3);
  int type;
  if (!ReadInt(r, type) || !IsKnownLineType(type)) return RecordOutcome::kMalformed;
  pen.line_type = type;
  return RecordOutcome::kPenSet;
}

}  // namespace

RecordOutcome ReadRecord(const std::string& record, Pen& pen, Drawing& drawing) {
  const char first = record.c_str()[0];
  const char second = first == '\0' ? '\0' : record.c_str()[1];
  switch (first) {
    case ' ':
      return ReadSegment(record, pen, drawing);
    case 's':
      if (second == 'l') return ReadPolygon(record, pen, drawing);
      if (second == 'o' || second == 'c' || second == 'e') return ReadSector(record, pen, drawing);
      return RecordOutcome::kNothing;
    case 'c':
      if (second == 'i') return ReadArc(record, pen, drawing);
      if (second == 'c' || second == 'n') return RecordOutcome::kNothing;  // text sizes
      return ReadText(record, pen, drawing);
    case 'p':
      return second == 't' ? ReadDot(record, pen, drawing) : RecordOutcome::kNothing;
    case 'l':
      if (second == 'c') return ReadColour(record, pen);
      if (second == 't') return ReadLineType(record, pen);
      return RecordOutcome::kNothing;  // layer and group
    default:
      return RecordOutcome::kNothing;  // comments, messages, the host's own records
  }
}

Drawing ReadDrawing(std::istream& in) {
  Drawing drawing;
  Pen pen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ReadRecord(line, pen, drawing) == RecordOutcome::kMalformed) {
      if (drawing.malformed++ == 0) drawing.first_malformed_line = number;
    }
  }
  return drawing;
}

}  // namespace sb::preview
