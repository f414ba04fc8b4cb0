// What the preview draws: the shapes of an exchange file's drawing records, in
// record order, each with the colour (and for strokes the line type) that was
// in force when its record was read. Coordinates are drawing units, y growing
// upward; angles are radians, counter-clockwise from the positive x axis.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sb::preview {

using Colour = uint32_t;  // packed 0xRRGGBB

struct Point {
  double x;
  double y;
};

// What strokes (line segments, arcs) are drawn with.
struct Stroke {
  Colour colour;
  int line_type;
};

// A plain line segment.
struct Segment {
  Point from;
  Point to;
  Stroke stroke;
};

// A filled polygon through its corners in order.
struct Polygon {
  std::vector<Point> corners;
  Colour colour;
};

// A filled sector from `start` through `extent` (negative: clockwise). With an
// inner radius above 0 only the ring between the two radii is filled.
struct Sector {
  Point centre;
  double radius;
  double inner_radius;
  double start;
  double extent;
  Colour colour;
};

// A circular arc drawn as a line; `full` marks a whole circle.
struct Arc {
  Point centre;
  double radius;
  double start;
  double extent;
  bool full;
  Stroke stroke;
};

// A point, drawn as a small dot.
struct Dot {
  Point at;
  Colour colour;
};

// A text whose baseline starts at `at`.
struct Text {
  Point at;
  std::string text;
  Colour colour;
};

using Shape = std::variant<Segment, Polygon, Sector, Arc, Dot, Text>;

struct Drawing {
  std::vector<Shape> shapes;     // in record order: later shapes paint over earlier ones
  int malformed = 0;             // records skipped because they did not read
  int first_malformed_line = 0;  // line number (from 1) of the first of them
};

}  // namespace sb::preview
