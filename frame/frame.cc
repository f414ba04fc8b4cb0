// The frame styles are assembled from five fixed record sequences:
//   A  prelude: line type 1 and the outer pen
//   B  rectangle outline at an inset of 0, 0.8 or 1.6
//   C  outer rounded rectangle of radius R_MEN
//   D  inner rounded rectangle 0.8 inside C, radius R_MEN - 0.8
//   E  corner diagonals joining the box corners to the outline at 1.6
#include "frame/frame.h"

#include "driver/settings.h"
#include "exchange/emit.h"
#include "exchange/scan.h"

namespace sb {
namespace {

struct Corners {
  double x1, y1, x2, y2;
};

Corners BoxCorners() { return Corners{scan.PX[1], scan.PY[1], scan.PX[2], scan.PY[2]}; }

void Outline(const Corners& c) {
  Sen(c.x1, c.y1, c.x2, c.y1);
  Sen(c.x2, c.y1, c.x2, c.y2);
  Sen(c.x2, c.y2, c.x1, c.y2);
  Sen(c.x1, c.y2, c.x1, c.y1);
}

// The outline at inset k; at 0 the box corners themselves, with nothing added.
void OutlineAt(const Corners& c, double k) {
  if (k == 0) {
    Outline(c);
    return;
  }
  Outline(Corners{c.x1 + k, c.y1 + k, c.x2 - k, c.y2 - k});
}

// Four quarter arcs of radius `r` about the corner centres of the outer
// rounded rectangle.
void CornerArcs(const Corners& c, double r) {
  Kdci(c.x1 + R_MEN, c.y1 + R_MEN, r, 180, 270, 1, 0);
  Kdci(c.x2 - R_MEN, c.y1 + R_MEN, r, 270, 360, 1, 0);
  Kdci(c.x2 - R_MEN, c.y2 - R_MEN, r, 0, 90, 1, 0);
  Kdci(c.x1 + R_MEN, c.y2 - R_MEN, r, 90, 180, 1, 0);
}

void OuterRoundedRectangle(const Corners& c) {
  const double r = R_MEN;
  Sen(c.x1 + r, c.y1, c.x2 - r, c.y1);
  Sen(c.x2, c.y1 + r, c.x2, c.y2 - r);
  Sen(c.x2 - r, c.y2, c.x1 + r, c.y2);
  Sen(c.x1, c.y2 - r, c.x1, c.y1 + r);
  CornerArcs(c, r);
}

void InnerRoundedRectangle(const Corners& c) {
  const double q = R_MEN - 0.8;
  Sen((c.x1 + q) + 0.8, c.y1 + 0.8, (c.x2 - q) - 0.8, c.y1 + 0.8);
  Sen(c.x2 - 0.8, (c.y1 + q) + 0.8, c.x2 - 0.8, (c.y2 - q) - 0.8);
  Sen((c.x2 - q) - 0.8, c.y2 - 0.8, (c.x1 + q) + 0.8, c.y2 - 0.8);
  Sen(c.x1 + 0.8, (c.y2 - q) - 0.8, c.x1 + 0.8, (c.y1 + q) + 0.8);
  CornerArcs(c, q);
}

void CornerDiagonals(const Corners& c) {
  const double k = 1.6;
  Sen(c.x1 + k, c.y1 + k, c.x1, c.y1);
  Sen(c.x2, c.y1, c.x2 - k, c.y1 + k);
  Sen(c.x2 - k, c.y2 - k, c.x2, c.y2);
  Sen(c.x1, c.y2, c.x1 + k, c.y2 - k);
}

}  // namespace

int DECO_WAKU1() {
  const Corners c = BoxCorners();
  const int style = settings.iDECO;
  Ltout(1);
  Lcout(settings.iPEN1);
  if (style == 1 || style == 3 || style == 4 || style == 6) OutlineAt(c, 0);
  if (style == 2 || style == 5) OuterRoundedRectangle(c);
  if (style == 3 || style == 4) {
    Lcout(settings.iPEN2);
    OutlineAt(c, 0.8);
  }
  if (style == 4 || style == 6) OutlineAt(c, 1.6);  // style 4 keeps iPEN2, style 6 iPEN1
  if (style == 5) {
    Lcout(settings.iPEN2);
    InnerRoundedRectangle(c);
  }
  if (style == 6) CornerDiagonals(c);
  return 0;
}

}  // namespace sb
