// The decorative frame round the box, in one of the seven styles of
// exchange/frame_styles.h.
#pragma once

#include "exchange/constants.h"
#include "exchange/record_writer.h"

namespace sb {

// The option settings that shape the frame, as the driver's option table
// reads them from the option words; a caller gives every one.
struct FrameSettings {
  int frame_style;  // the style's number in kFrameStyles
  int outer_pen;    // pen of the outer lines
  int inner_pen;    // pen of the inner lines (the styles that draw inner parts)
};

// Writes the frame's records on the corners (x1, y1) and (x2, y2), taken as
// they are: normally the set-up box's lower-left and upper-right corners.
void DrawFrame(const Corners& corners, const FrameSettings& settings, RecordWriter& out);

}  // namespace sb
