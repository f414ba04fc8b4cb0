// The round-cornered shadow of the frame styles 2 and 5: the L-shaped band
// with a quarter sector round the box's lower-right corner and rounded ends,
// drawn as gradient steps from light to dark, or as one solid step.
#include "exchange/emit.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

void RoundStep(const Box& b, int i, int raised_gray, bool solid, double inset, double full_inset,
               const Diagnostics& diagnostics, RecordWriter& out) {
  const double thickness = b.shadow_x - inset;
  WriteColour(out, kGreyPalette[i]);
  if (solid) WriteColour(out, kGreyPalette[raised_gray]);
  if (b.inner_y - (b.shadow_bottom + inset) > 0) {
    WriteFilledQuad(out, diagnostics.fill_figures, b.shadow_left + full_inset, b.inner_y,
                    b.shadow_left + full_inset, b.shadow_bottom + inset, b.inner_x - kCornerRadius,
                    b.shadow_bottom + inset, b.inner_x - kCornerRadius, b.inner_y);
  }
  if ((b.shadow_right - inset) - b.inner_x > 0) {
    WriteFilledQuad(out, diagnostics.fill_figures, b.inner_x, b.shadow_top - full_inset, b.inner_x,
                    b.inner_y + kCornerRadius, b.shadow_right - inset, b.inner_y + kCornerRadius,
                    b.shadow_right - inset, b.shadow_top - full_inset);
  }
  if (b.shadow_x - inset > 0) {
    WriteFilledSector(out, b.shadow_left + full_inset, b.inner_y, thickness, 1, 0, kPi, kPi * 0.5,
                      0.01);
    WriteFilledSector(out, b.inner_x - kCornerRadius, b.inner_y + kCornerRadius,
                      (b.shadow_x + kCornerRadius) - inset, 1, 0, kPi * 1.5, kPi * 0.5,
                      kCornerRadius);
    WriteFilledSector(out, b.inner_x, b.shadow_top - full_inset, thickness, 1, 0, 0, kPi * 0.5,
                      0.01);
  }
  if (diagnostics.trace_steps) {
    WritePoint(out, (b.shadow_left + full_inset) + kCornerRadius,
               (b.shadow_bottom + full_inset) + kCornerRadius);
    WritePoint(out, (b.shadow_right - full_inset) - kCornerRadius,
               (b.shadow_top - full_inset) - kCornerRadius);
  }
}

}  // namespace

void RoundShadow(const Box& box, int raised_gray, int lowered_blur, const Diagnostics& diagnostics,
                 RecordWriter& out) {
  if (diagnostics.mark_geometry) WritePoint(out, box.shadow_right, box.shadow_bottom);
  // The single solid step (lowered blur 0) has its own width.
  const bool solid = lowered_blur == 0;
  const double bx = solid ? 0.15 : GradientStepWidth(lowered_blur, 0.2);
  const double full_inset = bx * raised_gray;
  double half_steps = 0.0;
  for (int i = 0; i < raised_gray; ++i) {
    RoundStep(box, i, raised_gray, solid, bx * half_steps, full_inset, diagnostics, out);
    half_steps += 0.5;
    if (solid) break;  // the solid shadow has one step
  }
}

}  // namespace sb
