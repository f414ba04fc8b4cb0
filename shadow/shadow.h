// The drop shadow: the box set-up shared by both shadow forms, then the
// square-cornered or the round-cornered gradient shadow.
#pragma once

#include "exchange/constants.h"
#include "exchange/diagnostics.h"
#include "exchange/record_writer.h"
#include "exchange/scan.h"

namespace sb {

// The option settings that shape the shadow, as the driver's option table
// reads them from the option words; a caller gives every one.
struct ShadowSettings {
  int grey;         // grey level; the stage works with it raised by 10
  int depth;        // depth, in units of 0.8
  int blur;         // blur; the stage works with it lowered by 1
  int gap;          // gap, in units of 0.2
  int frame_style;  // a rounded style of kFrameStyles gets the round-cornered shadow
};

// The box and its shadow geometry, derived once by the set-up.
struct Box {
  Corners corners;             // lower left (x1, y1), upper right (x2, y2)
  bool enlarged = false;       // the range was enlarged to the minimum size
  double shadow_x = 0.0;       // thickness of both shadow strips
  double offset_x = 0.0;       // gap between the box and the strips
  double shadow_left = 0.0;    // left end of the bottom strip
  double shadow_right = 0.0;   // outer edge of the right strip
  double shadow_bottom = 0.0;  // outer edge of the bottom strip
  double shadow_top = 0.0;     // top end of the right strip
  double inner_x = 0.0;        // inner edge of the right strip
  double inner_y = 0.0;        // inner edge of the bottom strip
};

constexpr double kMinBoxWidth = 26.0;
constexpr double kMinBoxHeight = 18.0;

// How the shadow stage ended.
enum class ShadowOutcome {
  kDrawn,
  kTooManyPickedPoints,     // more than two "hp" records: no set-up, no shadow
  kPickedPointIndexAbove2,  // the last "hp" index above 2: no set-up, no shadow
  kGreyError,               // the box was set up, but the grey left the palette: no shadow
};

struct ShadowResult {
  ShadowOutcome outcome = ShadowOutcome::kDrawn;
  Box box;  // set up unless the stage stopped before the set-up
  bool set_up() const {
    return outcome == ShadowOutcome::kDrawn || outcome == ShadowOutcome::kGreyError;
  }
};

// The shadow stage: sets up the box from the scan's picked range and writes
// the shadow's records, with the traces that `diagnostics` ask for.
ShadowResult DrawShadow(const ScanState& scan, const ShadowSettings& settings,
                        const Diagnostics& diagnostics, RecordWriter& out);

// Step width of a gradient shadow for the lowered blur level 1 to 5, and
// `otherwise` for any other level.
double GradientStepWidth(int lowered_blur, double otherwise);

// The two shadow forms, with the raised grey index and the lowered blur.
void SquareShadow(const Box& box, int raised_gray, int lowered_blur, const Diagnostics& diagnostics,
                  RecordWriter& out);
void RoundShadow(const Box& box, int raised_gray, int lowered_blur, const Diagnostics& diagnostics,
                 RecordWriter& out);

}  // namespace sb
