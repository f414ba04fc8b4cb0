// The box set-up: decides whether a shadow is drawn, orders the picked range
// into the box, raises it to the minimum size and derives the shadow geometry.
#include "driver/settings.h"
#include "exchange/emit.h"
#include "exchange/scan.h"
#include "shadow/shadow.h"

namespace sb {
namespace {

void TracePickedPoints() {
  Trace("# ZUNDRA_KEL1 ---- SHADED_SQ1() --- POINTcnt<%d>----- \n", scan.iPOINTcnt);
  for (int k = 0; k <= HPmax; ++k) {
    Trace("#     PX[%d]=%.1f PY[%d]=%.1f \n", k, scan.PX[k], k, scan.PY[k]);
  }
  Trace("#     PNX1[%.1f] PNY1[%.1f]   PNX2[%.1f] PNY2[%.1f] \n", scan.PNX1, scan.PNY1, scan.PNX2,
        scan.PNY2);
  const char* options = "#     COMMAND-Option /c(%d)  /d(%d) /f(%d) /b(%d)\n";
  Trace(options, settings.iGRAY, settings.iBACK, settings.iDECO, settings.iBOKE);
  WriteRecord(options, settings.iGRAY, settings.iBACK, settings.iDECO, settings.iBOKE);
}

// Lower-left corner into index 1, upper-right into index 2.
void OrderBox() {
  scan.PX[1] = scan.PNX1;
  scan.PY[1] = scan.PNY1;
  scan.PX[2] = scan.PNX2;
  scan.PY[2] = scan.PNY2;
  if (scan.PNX1 > scan.PNX2) {
    scan.PX[1] = scan.PNX2;
    scan.PX[2] = scan.PNX1;
  }
  if (scan.PNY1 > scan.PNY2) {
    scan.PY[1] = scan.PNY2;
    scan.PY[2] = scan.PNY1;
  }
}

void WriteMarkers() {
  for (int k = 0; k < 4; ++k) Sen(0, 0, 0, 0);
  Ten(0, 0);
  for (int k = 0; k < 4; ++k) Sen(0, 0, 0, 0);
}

void DeriveShadowEdges() {
  box.shadow_left = (scan.PX[1] + box.shadow_x) + box.offset_x;
  box.inner_x = scan.PX[2] + box.offset_x;
  box.shadow_top = (scan.PY[2] - box.shadow_x) - box.offset_x;
  box.inner_y = scan.PY[1] - box.offset_x;
  box.shadow_right = (scan.PX[2] + box.offset_x) + box.shadow_x;
  box.shadow_bottom = (scan.PY[1] - box.offset_x) - box.shadow_x;
}

}  // namespace

double GradientStepWidth(int lowered_boke, double otherwise) {
  constexpr double kWidths[] = {0.17, 0.19, 0.21, 0.23, 0.25};
  return lowered_boke >= 1 && lowered_boke <= 5 ? kWidths[lowered_boke - 1] : otherwise;
}

int SHADED_SQ1() {
  if (scan.iPOINTcnt > 2) return 1;
  if (scan.iPOINT > 2) return 2;
  if (settings.isTest > 0) TracePickedPoints();

  OrderBox();
  const double box_w = scan.PX[2] - scan.PX[1];
  const double box_h = scan.PY[2] - scan.PY[1];
  if (settings.isTest == 2) Trace("#   box-size=( %.2f  x  %.2f)\n", box_w, box_h);

  box.shadow_x = 0.8 * settings.iBACK;
  if (box_w < kMinBoxWidth) {
    scan.PX[2] = scan.PX[1] + kMinBoxWidth;
    box.iNOSHADOW = 1;
  }
  if (box_h < kMinBoxHeight) {
    scan.PY[2] = scan.PY[1] + kMinBoxHeight;
    box.iNOSHADOW = 1;
  }
  box.offset_x = 0.2 * settings.iOFFSET;

  if (settings.isTest > 1) {
    Trace("#   shadow_x=%.2f   offset_x=%.2f \n", box.shadow_x, box.offset_x);
    WriteMarkers();
  }
  if (settings.isTest == 2) {
    // The options keep iGRAY within 0..5, so the index stays inside the table.
    Trace("#   Solid(%d)  color-hex(#%x)\n", settings.iGRAY,
          settings.iGRAY >= 0 && settings.iGRAY < 16 ? static_cast<unsigned>(inGRAY[settings.iGRAY])
                                                     : 0u);
  }
  settings.iGRAY += 10;
  DeriveShadowEdges();
  if (settings.iGRAY > 15) {
    WriteRecord("h#  iGRAY ERROR \n");
    return 1;
  }
  settings.iBOKE = settings.iBOKE - 1 < 0 ? 0 : settings.iBOKE - 1;

  if (settings.iDECO == 2 || settings.iDECO == 5) return RoundShadow();
  return SquareShadow();
}

}  // namespace sb
