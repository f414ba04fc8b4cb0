// The decorative frame round the box, in one of seven styles (iDECO 0..6).
#pragma once

#include "exchange/constants.h"
#include "exchange/record_writer.h"

namespace sb {

// The option settings that shape the frame, as the driver's option table
// reads them from the option words; a caller gives every one.
struct FrameSettings {
  int iDECO;  // style: none, single, rounded, double, triple, double rounded, mitred
  int iPEN1;  // pen of the outer lines
  int iPEN2;  // pen of the inner lines of styles 3, 4 and 5
};

// Writes the frame's records on the corners (x1, y1) and (x2, y2), taken as
// they are: normally the set-up box's lower-left and upper-right corners.
void DECO_WAKU1(const Corners& corners, const FrameSettings& settings, RecordWriter& fpw);

}  // namespace sb
