// Reading an exchange file's drawing records into the shapes they draw.
//
// Records that draw: plain line segments (a line that begins with a blank),
// "sl" filled polygons, "so", "sc" and "se" filled sectors, "ci" circles and
// arcs, "pt" points and text records ("ch"). "lc" and "lt" set the colour and
// line type of what follows. Comments, messages ("h#", "he") and every other
// record draw nothing. A record whose fields do not read (a field missing or
// not a number, a number that is not finite, a pen or line type outside its
// table, a negative radius) is malformed: it is skipped and changes nothing.
#pragma once

#include <istream>
#include <string>

#include "preview/drawing.h"
#include "preview/style.h"

namespace sb::preview {

// The colour and line type in force.
struct Pen {
  Colour colour = kStartColour;
  int line_type = kSolidLineType;
};

enum class RecordOutcome {
  kDrawn,      // a shape was added
  kPenSet,     // the colour or the line type changed
  kNothing,    // a record that draws nothing, or an unknown kind
  kMalformed,  // skipped
};

// Reads one record, a line without its line end.
RecordOutcome ReadRecord(const std::string& record, Pen& pen, Drawing& drawing);

// Reads every record of an exchange file (CR LF or LF line ends).
Drawing ReadDrawing(std::istream& in);

}  // namespace sb::preview
