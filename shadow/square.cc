// The square-cornered shadow: an L-shaped band below and right of the box,
// either one solid grey fill or a stack of ever smaller, ever darker L shapes.
#include "driver/settings.h"
#include "exchange/emit.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

void SolidSquareShadow() {
  const Box& b = box;
  S16RGBout(inGRAY[settings.iGRAY]);
  SL4out(b.shadow_left, b.inner_y, b.shadow_left, b.shadow_bottom, b.shadow_right, b.shadow_bottom,
         b.shadow_right, b.inner_y);
  SL4out(b.inner_x, b.shadow_top, b.inner_x, b.inner_y, b.shadow_right, b.inner_y, b.shadow_right,
         b.shadow_top);
}

}  // namespace

int SquareShadow() {
  if (settings.iBOKE == 0) {
    SolidSquareShadow();
    return 0;
  }
  const Box& b = box;
  const double bx = GradientStepWidth(settings.iBOKE, 0.15);
  double half_steps = 0.0;
  double ax = 0.0;
  double ay = 0.0;
  int i = 0;
  for (; i < settings.iGRAY; ++i, half_steps += 0.5) {
    const double inset = bx * half_steps;
    // Box-over check: stop before a step whose bands would have a negative size.
    ax = (b.shadow_right - inset) - (b.shadow_left + inset);
    if (ax < 0) break;
    ay = b.inner_y - (b.shadow_bottom + inset);
    if (ay < 0) break;
    ax = (b.shadow_right - inset) - b.inner_x;
    if (ax < 0) break;
    ay = (b.shadow_top - inset) - b.inner_y;
    if (ay < 0) break;

    S16RGBout(inGRAY[i]);
    SL4out(b.shadow_left + inset, b.inner_y, b.shadow_left + inset, b.shadow_bottom + inset,
           b.shadow_right - inset, b.shadow_bottom + inset, b.shadow_right - inset, b.inner_y);
    SL4out(b.inner_x, b.shadow_top - inset, b.inner_x, b.inner_y, b.shadow_right - inset, b.inner_y,
           b.shadow_right - inset, b.shadow_top - inset);
    if (settings.isTest == 1) {
      WriteRecord("h#  i=%d iGRAY=%d bx=%.2f ax=%.2f ay=%.2f\n", i, settings.iGRAY, bx, ax, ay);
    }
  }
  if (settings.isTest > 0) {
    Trace("#    iGRAY(%d)  Box-over-check(ax=%.1f ay=%.1f)\n", settings.iGRAY, ax, ay);
    WriteRecord("#    iGRAY(%d)  Box-over-check(ax=%.1f ay=%.1f i(%d))\n", settings.iGRAY, ax, ay,
                i);
  }
  return 0;
}

}  // namespace sb
