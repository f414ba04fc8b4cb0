// The box set-up: decides whether a shadow is drawn, orders the picked range
// into the box, raises it to the minimum size and derives the shadow geometry.
#include "exchange/emit.h"
#include "exchange/frame_styles.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// Writes the points and the range as the scan stored them, before any ordering, and the settings
// before grey is raised or blur lowered. The option line goes out twice, as a trace and as a
// record.
void TracePickedPoints(const ScanState& scan, const ShadowSettings& s, RecordWriter& out) {
  out.Trace("# ZUNDRA_KEL1 ---- SHADED_SQ1() --- POINTcnt<%d>----- \n", scan.iPOINTcnt);
  for (int k = 0; k <= kMostPointIndex; ++k) {
    out.Trace("#     PX[%d]=%.1f PY[%d]=%.1f \n", k, scan.PX[k], k, scan.PY[k]);
  }
  out.Trace("#     PNX1[%.1f] PNY1[%.1f]   PNX2[%.1f] PNY2[%.1f] \n", scan.PNX1, scan.PNY1,
            scan.PNX2, scan.PNY2);
  const char* options = "#     COMMAND-Option /c(%d)  /d(%d) /f(%d) /b(%d)\n";
  out.Trace(options, s.grey, s.depth, s.frame_style, s.blur);
  out.Record(options, s.grey, s.depth, s.frame_style, s.blur);
}

// Lower-left corner first, upper-right second.
Corners OrderBox(const ScanState& scan) {
  // Each axis is swapped on its own, so any two opposite corners work: (110, 20)-(10, 70) becomes
  // (10, 20)-(110, 70).
  Corners c{scan.PNX1, scan.PNY1, scan.PNX2, scan.PNY2};
  if (scan.PNX1 > scan.PNX2) {
    c.x1 = scan.PNX2;
    c.x2 = scan.PNX1;
  }
  if (scan.PNY1 > scan.PNY2) {
    c.y1 = scan.PNY2;
    c.y2 = scan.PNY1;
  }
  return c;
}

void WriteMarkers(RecordWriter& out) {
  for (int k = 0; k < 4; ++k) WriteSegment(out, 0, 0, 0, 0);
  WritePoint(out, 0, 0);
  for (int k = 0; k < 4; ++k) WriteSegment(out, 0, 0, 0, 0);
}

// Reads the corners, shadow_x and offset_x, so all three must be final before the call. The strips
// lie below and to the right of the box. For a box 0 to 100 by 0 to 50 with depth 3 and gap 2,
// shadow_x is 2.4 and offset_x 0.4, which gives left 2.8, right 102.8, bottom -2.8 and top 47.2.
void DeriveShadowEdges(Box& box) {
  const Corners& c = box.corners;
  box.shadow_left = (c.x1 + box.shadow_x) + box.offset_x;
  box.inner_x = c.x2 + box.offset_x;
  box.shadow_top = (c.y2 - box.shadow_x) - box.offset_x;
  box.inner_y = c.y1 - box.offset_x;
  box.shadow_right = (c.x2 + box.offset_x) + box.shadow_x;
  box.shadow_bottom = (c.y1 - box.offset_x) - box.shadow_x;
}

// The ordered box, enlarged to the minimum size, with its shadow geometry.
Box SetUpBox(const ScanState& scan, const ShadowSettings& s, const Diagnostics& diagnostics,
             RecordWriter& out) {
  Box box;
  box.corners = OrderBox(scan);
  Corners& c = box.corners;
  // Measured before the enlargement, so the trace shows the picked size.
  const double box_w = c.x2 - c.x1;
  const double box_h = c.y2 - c.y1;
  if (diagnostics.trace_set_up) out.Trace("#   box-size=( %.2f  x  %.2f)\n", box_w, box_h);

  box.shadow_x = 0.8 * s.depth;
  // The lower-left corner stays put and the box grows right or up: x from 10 to 30 becomes 10 to
  // 36. A width of exactly 26 is left alone.
  if (box_w < kMinBoxWidth) {
    c.x2 = c.x1 + kMinBoxWidth;
    box.enlarged = true;
  }
  if (box_h < kMinBoxHeight) {
    c.y2 = c.y1 + kMinBoxHeight;
    box.enlarged = true;
  }
  box.offset_x = 0.2 * s.gap;

  if (diagnostics.mark_geometry) {
    out.Trace("#   shadow_x=%.2f   offset_x=%.2f \n", box.shadow_x, box.offset_x);
    WriteMarkers(out);
  }
  if (diagnostics.trace_set_up) {
    // The options keep grey within 0..5, so the index stays inside the table.
    out.Trace("#   Solid(%d)  color-hex(#%x)\n", s.grey,
              s.grey >= 0 && s.grey < 16 ? static_cast<unsigned>(kGreyPalette[s.grey]) : 0u);
  }
  DeriveShadowEdges(box);
  return box;
}

}  // namespace

// Level 2 gives 0.21; level 0, the solid shadow, falls through to the caller's own value.
double GradientStepWidth(int lowered_blur, double otherwise) {
  constexpr double kWidths[] = {0.17, 0.19, 0.21, 0.23, 0.25};
  return lowered_blur >= 1 && lowered_blur <= 5 ? kWidths[lowered_blur - 1] : otherwise;
}

ShadowResult DrawShadow(const ScanState& scan, const ShadowSettings& s,
                        const Diagnostics& diagnostics, RecordWriter& out) {
  ShadowResult result;
  // Both checks precede all output, so an early stop writes nothing and returns a default box.
  // With count and index both 3, the count decides the outcome.
  if (scan.iPOINTcnt > 2) {
    result.outcome = ShadowOutcome::kTooManyPickedPoints;
    return result;
  }
  if (scan.iPOINT > 2) {
    result.outcome = ShadowOutcome::kPickedPointIndexAbove2;
    return result;
  }
  if (diagnostics.trace_box) TracePickedPoints(scan, s, out);

  result.box = SetUpBox(scan, s, diagnostics, out);
  // The shadow works with its own grey index (the darkest step) and blur.
  const int raised_gray = s.grey + 10;
  // Grey 5 reaches 15, the last shade; 6 gives 16 and stops here. The box is already in the
  // result, so set_up() still holds.
  if (raised_gray > 15) {
    GreyErrorMessage(out);
    result.outcome = ShadowOutcome::kGreyError;
    return result;
  }
  // Blur 0 and 1 both become 0, the solid shadow; 3 becomes 2.
  const int lowered_blur = s.blur - 1 < 0 ? 0 : s.blur - 1;

  if (FrameStyleOf(s.frame_style).rounded) {
    RoundShadow(result.box, raised_gray, lowered_blur, diagnostics, out);
  } else {
    SquareShadow(result.box, raised_gray, lowered_blur, diagnostics, out);
  }
  return result;
}

}  // namespace sb
