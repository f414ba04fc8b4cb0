#include "preview/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "exchange/constants.h"
#include "preview/style.h"

namespace sb::preview {
namespace {

constexpr double kTextHeight = 2.5;
constexpr double kTextWidthPerCharacter = 0.6 * kTextHeight;  // a rough average
constexpr double kEmptySize = 10.0;     // the view of an empty drawing or a single point
constexpr double kSmallestSize = 0.01;  // keeps six decimals enough for the picture

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The smallest rectangle round everything drawn, in drawing units.
struct Bounds {
  bool empty = true;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

  void Add(Point p) {
    if (empty) {
      min_x = max_x = p.x;
      min_y = max_y = p.y;
      empty = false;
      return;
    }
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
};

Point OnCircle(Point centre, double radius, double angle) {
  return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

bool IsFullTurn(double extent) { return std::fabs(extent) >= 2 * kPi; }

// An arc reaches farthest at its ends and at the quarter-turn points of the
// circle that it passes.
void AddArc(Bounds& b, Point centre, double radius, double start, double extent) {
  if (IsFullTurn(extent)) {
    start = 0;
    extent = 2 * kPi;
  }
  if (extent < 0) {
    start += extent;
    extent = -extent;
  }
  b.Add(OnCircle(centre, radius, start));
  b.Add(OnCircle(centre, radius, start + extent));
  const double quarter = kPi / 2;
  for (double k = std::ceil(start / quarter); k * quarter <= start + extent; ++k) {
    b.Add(OnCircle(centre, radius, k * quarter));
  }
}

Bounds DrawingBounds(const Drawing& drawing) {
  Bounds b;
  for (const Shape& shape : drawing.shapes) {
    std::visit(
        Overloaded{
            [&](const Segment& s) {
              b.Add(s.from);
              b.Add(s.to);
            },
            [&](const Polygon& p) {
              for (Point corner : p.corners) b.Add(corner);
            },
            [&](const Sector& s) {
              AddArc(b, s.centre, s.radius, s.start, s.extent);
              if (s.inner_radius > 0) {
                AddArc(b, s.centre, s.inner_radius, s.start, s.extent);
              } else if (!IsFullTurn(s.extent)) {
                b.Add(s.centre);
              }
            },
            [&](const Arc& a) {
              AddArc(b, a.centre, a.radius, a.start, a.full ? 2 * kPi : a.extent);
            },
            [&](const Dot& d) { b.Add(d.at); },
            [&](const Text& t) {
              b.Add(t.at);
              b.Add(Point{t.at.x + kTextWidthPerCharacter * t.text.size(), t.at.y + kTextHeight});
            },
        },
        shape);
  }
  return b;
}

// A number for the picture: at most six decimals, without trailing zeros.
std::string Num(double value) {
  if (value == 0) value = 0;  // no "-0"
  char text[64];
  snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// Picture coordinates: y flipped, so that drawing units grow upward.
std::string Xy(Point p) { return Num(p.x) + "," + Num(-p.y); }

std::string Hex(Colour colour) {
  char text[8];
  snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

// The length of the valid UTF-8 sequence of a character allowed in XML that
// starts at `i`, or 0.
size_t XmlCharacterLength(const std::string& s, size_t i) {
  const auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned b0 = byte(i);
  if (b0 < 0x80) return b0 >= 0x20 || b0 == '\t' ? 1 : 0;
  size_t n;
  unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  if (b0 == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
  return n;
}

// Text content for the picture: markup characters escaped, and every byte
// that is not part of a valid UTF-8 character (texts in other code pages
// among them) shown as "?".
std::string XmlText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = XmlCharacterLength(text, i);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    switch (text[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

// SVG's arc flags for an extent in drawing angles. The y flip turns the
// drawing's counter-clockwise into the picture's negative angle direction.
std::string ArcFlags(double extent) {
  const bool large = std::fabs(extent) > kPi;
  const bool positive_in_picture = extent < 0;
  return std::string(large ? "1 " : "0 ") + (positive_in_picture ? "1 " : "0 ");
}

std::string ArcTo(Point centre, double radius, double end_angle, double extent) {
  return "A " + Num(radius) + " " + Num(radius) + " 0 " + ArcFlags(extent) +
         Xy(OnCircle(centre, radius, end_angle));
}

// A whole circle as a closed path of two half circles.
std::string CirclePath(Point centre, double radius) {
  return "M " + Xy(OnCircle(centre, radius, 0)) + " " + ArcTo(centre, radius, kPi, kPi) + " " +
         ArcTo(centre, radius, 2 * kPi, kPi) + " Z";
}

std::string SectorPath(const Sector& s) {
  if (IsFullTurn(s.extent)) {
    std::string d = CirclePath(s.centre, s.radius);
    if (s.inner_radius > 0) d += " " + CirclePath(s.centre, s.inner_radius);
    return d;
  }
  const double end = s.start + s.extent;
  std::string d = "M " + Xy(OnCircle(s.centre, s.radius, s.start)) + " " +
                  ArcTo(s.centre, s.radius, end, s.extent);
  if (s.inner_radius > 0) {
    d += " L " + Xy(OnCircle(s.centre, s.inner_radius, end)) + " " +
         ArcTo(s.centre, s.inner_radius, s.start, -s.extent);
  } else {
    d += " L " + Xy(s.centre);
  }
  return d + " Z";
}

// Everything the elements of one picture share.
struct Layout {
  double line_width;
};

std::string StrokeAttributes(const Stroke& stroke, const Layout& layout) {
  std::string a = "fill=\"none\" stroke=\"" + Hex(stroke.colour) + "\"";
  std::vector<double> dashes = DashPattern(stroke.line_type);
  if (!dashes.empty()) {
    a += " stroke-dasharray=\"";
    for (size_t i = 0; i < dashes.size(); ++i) {
      a += (i ? " " : "") + Num(dashes[i] * layout.line_width);
    }
    a += "\"";
  }
  return a;
}

// Fills get a thin outline of their own colour: without it, antialiasing
// leaves a faint light seam where two fills of one shadow step meet.
std::string FillAttributes(Colour colour, const Layout& layout) {
  return "fill=\"" + Hex(colour) + "\" stroke=\"" + Hex(colour) + "\" stroke-width=\"" +
         Num(layout.line_width / 2) + "\"";
}

std::string Element(const Shape& shape, const Layout& layout) {
  return std::visit(
      Overloaded{
          [&](const Segment& s) {
            Point a{s.from.x, -s.from.y}, b{s.to.x, -s.to.y};
            return "<line class=\"line\" x1=\"" + Num(a.x) + "\" y1=\"" + Num(a.y) + "\" x2=\"" +
                   Num(b.x) + "\" y2=\"" + Num(b.y) + "\" " + StrokeAttributes(s.stroke, layout) +
                   "/>";
          },
          [&](const Polygon& p) {
            std::string points;
            for (Point corner : p.corners) points += (points.empty() ? "" : " ") + Xy(corner);
            return "<polygon class=\"polygon\" points=\"" + points + "\" " +
                   FillAttributes(p.colour, layout) + "/>";
          },
          [&](const Sector& s) {
            const bool ring = IsFullTurn(s.extent) && s.inner_radius > 0;
            return "<path class=\"sector\" d=\"" + SectorPath(s) + "\" " +
                   FillAttributes(s.colour, layout) + (ring ? " fill-rule=\"evenodd\"" : "") + "/>";
          },
          [&](const Arc& a) {
            if (a.full) {
              return "<circle class=\"circle\" cx=\"" + Num(a.centre.x) + "\" cy=\"" +
                     Num(-a.centre.y) + "\" r=\"" + Num(a.radius) + "\" " +
                     StrokeAttributes(a.stroke, layout) + "/>";
            }
            return "<path class=\"arc\" d=\"M " + Xy(OnCircle(a.centre, a.radius, a.start)) + " " +
                   ArcTo(a.centre, a.radius, a.start + a.extent, a.extent) + "\" " +
                   StrokeAttributes(a.stroke, layout) + "/>";
          },
          [&](const Dot& d) {
            return "<circle class=\"point\" cx=\"" + Num(d.at.x) + "\" cy=\"" + Num(-d.at.y) +
                   "\" r=\"" + Num(2 * layout.line_width) + "\" fill=\"" + Hex(d.colour) + "\"/>";
          },
          [&](const Text& t) {
            return "<text class=\"text\" x=\"" + Num(t.at.x) + "\" y=\"" + Num(-t.at.y) +
                   "\" font-size=\"" + Num(kTextHeight) + "\" font-family=\"sans-serif\" fill=\"" +
                   Hex(t.colour) + "\">" + XmlText(t.text) + "</text>";
          },
      },
      shape);
}

// A drawing of no size (nothing, or a single point) is shown in a view of
// kEmptySize about its centre, a very small one in one of kSmallestSize.
void Widen(Bounds& b) {
  if (b.empty) b.Add(Point{0, 0});
  const double size = std::max(b.max_x - b.min_x, b.max_y - b.min_y);
  const double least = size == 0 ? kEmptySize : kSmallestSize;
  if (size >= least) return;
  const Point centre{(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};
  b.Add(Point{centre.x - least / 2, centre.y - least / 2});
  b.Add(Point{centre.x + least / 2, centre.y + least / 2});
}

}  // namespace

void WriteSvg(const Drawing& drawing, std::ostream& out) {
  Bounds b = DrawingBounds(drawing);
  Widen(b);
  const double size = std::max(b.max_x - b.min_x, b.max_y - b.min_y);
  const Layout layout{size / 400};
  const double margin = size / 20;
  const double view_x = b.min_x - margin;
  const double view_y = -b.max_y - margin;  // the flipped top edge
  const double view_w = (b.max_x - b.min_x) + 2 * margin;
  const double view_h = (b.max_y - b.min_y) + 2 * margin;
  const double scale = kPictureSide / std::max(view_w, view_h);
  const std::string box = Num(view_x) + " " + Num(view_y) + " " + Num(view_w) + " " + Num(view_h);

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << box << "\" width=\""
      << std::max(1L, std::lround(view_w * scale)) << "\" height=\""
      << std::max(1L, std::lround(view_h * scale))
      << "\">\n"
      // The sheet reaches beyond the view, so that no edge of it shows.
      << "<rect class=\"sheet\" x=\"" << Num(view_x - view_w) << "\" y=\"" << Num(view_y - view_h)
      << "\" width=\"" << Num(3 * view_w) << "\" height=\"" << Num(3 * view_h)
      << "\" fill=\"#ffffff\"/>\n"
      << "<g stroke-width=\"" << Num(layout.line_width)
      << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (const Shape& shape : drawing.shapes) out << Element(shape, layout) << "\n";
  out << "</g>\n</svg>\n";
}

}  // namespace sb::preview
