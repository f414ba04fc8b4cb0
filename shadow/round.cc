// The round-cornered shadow of the frame styles 2 and 5: the L-shaped band
// with a quarter sector round the box's lower-right corner and rounded ends,
// drawn as gradient steps from light to dark, or as one solid step.
#include "driver/settings.h"
#include "exchange/emit.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

void RoundStep(int i, double inset, double full_inset) {
  const Box& b = box;
  const bool solid = settings.iBOKE == 0;
  const double thickness = b.shadow_x - inset;
  S16RGBout(inGRAY[i]);
  if (solid) S16RGBout(inGRAY[settings.iGRAY]);
  if (b.inner_y - (b.shadow_bottom + inset) > 0) {
    SL4out(b.shadow_left + full_inset, b.inner_y, b.shadow_left + full_inset,
           b.shadow_bottom + inset, b.inner_x - R_MEN, b.shadow_bottom + inset, b.inner_x - R_MEN,
           b.inner_y);
  }
  if ((b.shadow_right - inset) - b.inner_x > 0) {
    SL4out(b.inner_x, b.shadow_top - full_inset, b.inner_x, b.inner_y + R_MEN,
           b.shadow_right - inset, b.inner_y + R_MEN, b.shadow_right - inset,
           b.shadow_top - full_inset);
  }
  if (b.shadow_x - inset > 0) {
    SOout(b.shadow_left + full_inset, b.inner_y, thickness, 1, 0, PAI, PAI * 0.5, 0.01);
    SOout(b.inner_x - R_MEN, b.inner_y + R_MEN, (b.shadow_x + R_MEN) - inset, 1, 0, PAI * 1.5,
          PAI * 0.5, R_MEN);
    SOout(b.inner_x, b.shadow_top - full_inset, thickness, 1, 0, 0, PAI * 0.5, 0.01);
  }
  if (settings.isTest == 1) {
    Ten((b.shadow_left + full_inset) + R_MEN, (b.shadow_bottom + full_inset) + R_MEN);
    Ten((b.shadow_right - full_inset) - R_MEN, (b.shadow_top - full_inset) - R_MEN);
  }
}

}  // namespace

int RoundShadow() {
  if (settings.isTest > 1) Ten(box.shadow_right, box.shadow_bottom);
  // The single solid step (lowered blur 0) has its own width.
  const double bx = settings.iBOKE == 0 ? 0.15 : GradientStepWidth(settings.iBOKE, 0.2);
  const double full_inset = bx * settings.iGRAY;
  double half_steps = 0.0;
  for (int i = 0; i < settings.iGRAY; ++i) {
    RoundStep(i, bx * half_steps, full_inset);
    half_steps += 0.5;
    if (settings.iBOKE == 0) break;  // the solid shadow has one step
  }
  return 0;
}

}  // namespace sb
