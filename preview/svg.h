// Writing a drawing as an SVG picture: a white sheet, then the shapes in
// record order, so that later shapes paint over earlier ones. Drawing units
// grow upward, so every y is flipped; the viewBox fits everything drawn with a
// margin of a twentieth of the drawing's size on each side. Lines are drawn a
// four-hundredth of the drawing's size wide, points as dots of twice that
// radius, texts 2.5 drawing units high; fills have an outline of their own
// colour half a line wide.
#pragma once

#include <ostream>

#include "preview/drawing.h"

namespace sb::preview {

// The pixel size that a viewer shows the picture at: its longer side.
constexpr int kPictureSide = 800;

void WriteSvg(const Drawing& drawing, std::ostream& out);

}  // namespace sb::preview
