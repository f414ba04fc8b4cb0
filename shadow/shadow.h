// The drop shadow: the box set-up shared by both shadow forms, then the
// square-cornered or the round-cornered gradient shadow.
#pragma once

namespace sb {

// The shadow geometry of the box, derived once by the set-up. The box corners
// themselves are left in scan.PX[1], scan.PY[1] (lower left) and scan.PX[2],
// scan.PY[2] (upper right) for the frame.
struct Box {
  int iNOSHADOW = 0;           // 1 when the range was enlarged to the minimum size
  double shadow_x = 0.0;       // thickness of both shadow strips
  double offset_x = 0.0;       // gap between the box and the strips
  double shadow_left = 0.0;    // left end of the bottom strip
  double shadow_right = 0.0;   // outer edge of the right strip
  double shadow_bottom = 0.0;  // outer edge of the bottom strip
  double shadow_top = 0.0;     // top end of the right strip
  double inner_x = 0.0;        // inner edge of the right strip
  double inner_y = 0.0;        // inner edge of the bottom strip
};
inline Box box;

constexpr double kMinBoxWidth = 26.0;
constexpr double kMinBoxHeight = 18.0;

// The shadow stage: sets up the box and writes the shadow's records.
// Returns 1 for too many picked points or the grey error, 2 for a picked-point
// index above 2, otherwise 0.
int SHADED_SQ1();

// Step width of a gradient shadow for the lowered blur level 1 to 5, and
// `otherwise` for any other level.
double GradientStepWidth(int lowered_boke, double otherwise);

// The two shadow forms, entered from SHADED_SQ1 once the geometry is set.
int SquareShadow();
int RoundShadow();

}  // namespace sb
