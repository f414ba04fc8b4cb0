// The square-cornered shadow: an L-shaped band below and right of the box,
// either one solid grey fill or a stack of ever smaller, ever darker L shapes.
#include "exchange/emit.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

// Two bands that meet along inner_y without overlapping: the lower one runs the full width from
// shadow_left to shadow_right and so owns the corner, the right one stands on it from inner_x.
void SolidSquareShadow(const Box& b, int raised_gray, FillFigures figures, RecordWriter& out) {
  WriteColour(out, kGreyPalette[raised_gray]);
  WriteFilledQuad(out, figures, b.shadow_left, b.inner_y, b.shadow_left, b.shadow_bottom,
                  b.shadow_right, b.shadow_bottom, b.shadow_right, b.inner_y);
  WriteFilledQuad(out, figures, b.inner_x, b.shadow_top, b.inner_x, b.inner_y, b.shadow_right,
                  b.inner_y, b.shadow_right, b.shadow_top);
}

}  // namespace

void SquareShadow(const Box& b, int raised_gray, int lowered_blur, const Diagnostics& diagnostics,
                  RecordWriter& out) {
  if (lowered_blur == 0) {
    SolidSquareShadow(b, raised_gray, diagnostics.fill_figures, out);
    return;
  }
  const double bx = GradientStepWidth(lowered_blur, 0.15);
  double half_steps = 0.0;
  double ax = 0.0;
  double ay = 0.0;
  int i = 0;
  // half_steps is i / 2, so each step moves the outer edges in by bx / 2 while the edges at
  // inner_x and inner_y stay put: with bx = 2.0 the insets are 0, 1, 2.
  for (; i < raised_gray; ++i, half_steps += 0.5) {
    const double inset = bx * half_steps;
    // Box-over check: stop before a step whose bands would have a negative size.
    ax = (b.shadow_right - inset) - (b.shadow_left + inset);
    if (ax < 0) break;
    ay = b.inner_y - (b.shadow_bottom + inset);
    if (ay < 0) break;
    // ax and ay now take the right band's size. After a full step they hold its width and height;
    // after a break they may come from different checks.
    ax = (b.shadow_right - inset) - b.inner_x;
    if (ax < 0) break;
    ay = (b.shadow_top - inset) - b.inner_y;
    if (ay < 0) break;

    WriteColour(out, kGreyPalette[i]);
    WriteFilledQuad(out, diagnostics.fill_figures, b.shadow_left + inset, b.inner_y,
                    b.shadow_left + inset, b.shadow_bottom + inset, b.shadow_right - inset,
                    b.shadow_bottom + inset, b.shadow_right - inset, b.inner_y);
    WriteFilledQuad(out, diagnostics.fill_figures, b.inner_x, b.shadow_top - inset, b.inner_x,
                    b.inner_y, b.shadow_right - inset, b.inner_y, b.shadow_right - inset,
                    b.shadow_top - inset);
    if (diagnostics.trace_steps) {
      out.Record("h#  i=%d iGRAY=%d bx=%.2f ax=%.2f ay=%.2f\n", i, raised_gray, bx, ax, ay);
    }
  }
  // A break skips the increment, so i is the number of steps drawn, whether the loop broke off or
  // ran out.
  if (diagnostics.trace_box) {
    out.Trace("#    iGRAY(%d)  Box-over-check(ax=%.1f ay=%.1f)\n", raised_gray, ax, ay);
    out.Record("#    iGRAY(%d)  Box-over-check(ax=%.1f ay=%.1f i(%d))\n", raised_gray, ax, ay, i);
  }
}

}  // namespace sb
