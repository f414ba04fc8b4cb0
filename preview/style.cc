/*
 * Looks pens and line types up in fixed tables. PenColour and IsKnownLineType let the record
 * reader refuse a number before it reaches the pen, while DashPattern accepts any number and
 * treats one it does not list as solid.
 */
#include "preview/style.h"

namespace sb::preview {
namespace {

constexpr Colour kPens[kPenCount] = {
    0x000000, 0x0000ff, 0xff0000, 0xff00ff, 0x00a000, 0x00a0a0,
    0xc0a000, 0x000000, 0x808080, 0xe08000, 0x404040,
};

// A new case in DashPattern needs this raised too, or its "lt" records stay malformed.
constexpr int kLineTypeCount = 9;

}  // namespace

std::optional<Colour> PenColour(int pen) {
  if (pen < 0 || pen >= kPenCount) return std::nullopt;
  return kPens[pen];
}

bool IsKnownLineType(int line_type) { return line_type >= 1 && line_type <= kLineTypeCount; }

std::vector<double> DashPattern(int line_type) {
  // Dots are short dashes that the round line caps turn into dots.
  switch (line_type) {
    case 2:
      return {8, 4};
    case 3:
      return {0.5, 3};
    case 4:
      return {8, 3, 0.5, 3};
    case 5:
      return {8, 3, 0.5, 3, 0.5, 3};
    case 6:
      return {16, 4};
    case 7:
      return {16, 3, 0.5, 3};
    case 8:
      return {16, 3, 0.5, 3, 0.5, 3};
    case 9:
      return {4, 2};
    default:
      return {};
  }
}

}  // namespace sb::preview
