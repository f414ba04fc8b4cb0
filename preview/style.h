// How pens and line types look in the preview.
//
// Pens, on a white sheet:
//   0 black    #000000     4 green   #00a000     8  grey       #808080
//   1 blue     #0000ff     5 cyan    #00a0a0     9  orange     #e08000
//   2 red      #ff0000     6 yellow  #c0a000     10 dark grey  #404040
//   3 magenta  #ff00ff     7 black   #000000        (pen 10 without "#rrggbb")
// Pen 7 is white on a dark screen and drawn black on the white sheet; yellow
// and the greens are darkened to stay visible on white.
//
// Line types, as dash patterns in multiples of the line width:
//   1 solid            4 dash-dot         7 long dash-dot
//   2 dashed   8 4     5 dash-dot-dot     8 long dash-dot-dot
//   3 dotted           6 long dash 16 4   9 short dash 4 2
#pragma once

#include <optional>
#include <vector>

#include "preview/drawing.h"

namespace sb::preview {

constexpr int kPenCount = 11;              // pens 0 to 10
constexpr Colour kStartColour = 0x000000;  // before the first colour record
constexpr int kSolidLineType = 1;

// The colour of a pen, or nothing for a number outside 0 to 10.
std::optional<Colour> PenColour(int pen);

// True for the line types of the table above.
bool IsKnownLineType(int line_type);

// The dash pattern of a line type in multiples of the line width; empty for
// a solid line.
std::vector<double> DashPattern(int line_type);

}  // namespace sb::preview
