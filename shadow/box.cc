// The box set-up: decides whether a shadow is drawn, orders the picked range
// into the box, raises it to the minimum size and derives the shadow geometry.
#include "exchange/emit.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// Writes to the trace output, except that the option line also goes out as a record, so the
// written records carry the options too.
void TracePickedPoints(const ScanState& scan, const ShadowSettings& s, RecordWriter& fpw) {
  fpw.Trace("# ZUNDRA_KEL1 ---- SHADED_SQ1() --- POINTcnt<%d>----- \n", scan.iPOINTcnt);
  for (int k = 0; k <= HPmax; ++k) {
    fpw.Trace("#     PX[%d]=%.1f PY[%d]=%.1f \n", k, scan.PX[k], k, scan.PY[k]);
  }
  fpw.Trace("#     PNX1[%.1f] PNY1[%.1f]   PNX2[%.1f] PNY2[%.1f] \n", scan.PNX1, scan.PNY1,
            scan.PNX2, scan.PNY2);
  const char* options = "#     COMMAND-Option /c(%d)  /d(%d) /f(%d) /b(%d)\n";
  fpw.Trace(options, s.iGRAY, s.iBACK, s.iDECO, s.iBOKE);
  fpw.Record(options, s.iGRAY, s.iBACK, s.iDECO, s.iBOKE);
}

// Lower-left corner first, upper-right second.
Corners OrderBox(const ScanState& scan) {
  // Each axis is swapped on its own, so any two opposite corners will do: (110, 20) and (10, 70)
  // become (10, 20) and (110, 70).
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

// Nine records, all at the origin: four zero-length segments, a point, four more segments.
void WriteMarkers(RecordWriter& fpw) {
  for (int k = 0; k < 4; ++k) Sen(fpw, 0, 0, 0, 0);
  Ten(fpw, 0, 0);
  for (int k = 0; k < 4; ++k) Sen(fpw, 0, 0, 0, 0);
}

// Needs the final corners, shadow_x and offset_x. For a box 0..100 by 0..50 with thickness 2.4 and
// gap 0.4, the right strip spans x 100.4 to 102.8 and ends at y 47.2; the bottom strip spans y
// -0.4 to -2.8 and starts at x 2.8.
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
             RecordWriter& fpw) {
  Box box;
  box.corners = OrderBox(scan);
  Corners& c = box.corners;
  // Measured before any enlargement, so the trace shows the size as picked.
  const double box_w = c.x2 - c.x1;
  const double box_h = c.y2 - c.y1;
  if (diagnostics.trace_set_up) fpw.Trace("#   box-size=( %.2f  x  %.2f)\n", box_w, box_h);

  box.shadow_x = 0.8 * s.iBACK;
  // The lower-left corner stays and the box grows right or up: x 10..30 becomes 10..36. A width of
  // exactly 26 is left alone.
  if (box_w < kMinBoxWidth) {
    c.x2 = c.x1 + kMinBoxWidth;
    box.iNOSHADOW = 1;
  }
  if (box_h < kMinBoxHeight) {
    c.y2 = c.y1 + kMinBoxHeight;
    box.iNOSHADOW = 1;
  }
  box.offset_x = 0.2 * s.iOFFSET;

  if (diagnostics.mark_geometry) {
    fpw.Trace("#   shadow_x=%.2f   offset_x=%.2f \n", box.shadow_x, box.offset_x);
    WriteMarkers(fpw);
  }
  if (diagnostics.trace_set_up) {
    // The options keep iGRAY within 0..5, so the index stays inside the table.
    fpw.Trace("#   Solid(%d)  color-hex(#%x)\n", s.iGRAY,
              s.iGRAY >= 0 && s.iGRAY < 16 ? static_cast<unsigned>(inGRAY[s.iGRAY]) : 0u);
  }
  // Has to follow the enlargement, or the strips would sit against the picked range instead of the
  // box.
  DeriveShadowEdges(box);
  return box;
}

}  // namespace

// Level 2, from a blur of 3, gives 0.19.
double GradientStepWidth(int lowered_boke, double otherwise) {
  constexpr double kWidths[] = {0.17, 0.19, 0.21, 0.23, 0.25};
  return lowered_boke >= 1 && lowered_boke <= 5 ? kWidths[lowered_boke - 1] : otherwise;
}

ShadowResult SHADED_SQ1(const ScanState& scan, const ShadowSettings& s,
                        const Diagnostics& diagnostics, RecordWriter& fpw) {
  ShadowResult result;
  // Both stops come before the first write and leave the box at its defaults. The count is tested
  // first, so it decides the outcome when both are too high.
  if (scan.iPOINTcnt > 2) {
    result.outcome = ShadowOutcome::kTooManyPickedPoints;
    return result;
  }
  if (scan.iPOINT > 2) {
    result.outcome = ShadowOutcome::kPickedPointIndexAbove2;
    return result;
  }
  if (diagnostics.trace_box) TracePickedPoints(scan, s, fpw);

  // Runs before the grey check, so a grey error still returns an ordered, enlarged box.
  result.box = SetUpBox(scan, s, diagnostics, fpw);
  // The shadow works with its own grey index (the darkest step) and blur.
  const int raised_gray = s.iGRAY + 10;
  // Grey 5 becomes 15, the last shade; grey 6 becomes 16 and ends here.
  if (raised_gray > 15) {
    GreyErrorMessage(fpw);
    result.outcome = ShadowOutcome::kGreyError;
    return result;
  }
  // Blur 0 and 1 both become 0, which selects the single solid step.
  const int lowered_boke = s.iBOKE - 1 < 0 ? 0 : s.iBOKE - 1;

  // Any other style, even an unknown one such as 7, gets the square shadow.
  if (s.iDECO == 2 || s.iDECO == 5) {
    RoundShadow(result.box, raised_gray, lowered_boke, diagnostics, fpw);
  } else {
    SquareShadow(result.box, raised_gray, lowered_boke, diagnostics, fpw);
  }
  return result;
}

}  // namespace sb
