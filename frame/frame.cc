// The frame styles are assembled from five fixed record sequences:
//   A  prelude: line type 1 and the outer pen
//   B  rectangle outline at an inset of 0, 0.8 or 1.6
//   C  outer rounded rectangle of radius R_MEN
//   D  inner rounded rectangle 0.8 inside C, radius R_MEN - 0.8
//   E  corner diagonals joining the box corners to the outline at 1.6
#include "frame/frame.h"

#include "exchange/emit.h"

namespace sb {
namespace {

void Outline(RecordWriter& fpw, const Corners& c) {
  Sen(fpw, c.x1, c.y1, c.x2, c.y1);
  Sen(fpw, c.x2, c.y1, c.x2, c.y2);
  Sen(fpw, c.x2, c.y2, c.x1, c.y2);
  Sen(fpw, c.x1, c.y2, c.x1, c.y1);
}

// The outline at inset k; at 0 the box corners themselves, with nothing added.
void OutlineAt(RecordWriter& fpw, const Corners& c, double k) {
  if (k == 0) {
    Outline(fpw, c);
    return;
  }
  Outline(fpw, Corners{c.x1 + k, c.y1 + k, c.x2 - k, c.y2 - k});
}

// Four quarter arcs of radius `r` about the corner centres of the outer
// rounded rectangle.
void CornerArcs(RecordWriter& fpw, const Corners& c, double r) {
  Kdci(fpw, c.x1 + R_MEN, c.y1 + R_MEN, r, 180, 270, 1, 0);
  Kdci(fpw, c.x2 - R_MEN, c.y1 + R_MEN, r, 270, 360, 1, 0);
  Kdci(fpw, c.x2 - R_MEN, c.y2 - R_MEN, r, 0, 90, 1, 0);
  Kdci(fpw, c.x1 + R_MEN, c.y2 - R_MEN, r, 90, 180, 1, 0);
}

void OuterRoundedRectangle(RecordWriter& fpw, const Corners& c) {
  const double r = R_MEN;
  Sen(fpw, c.x1 + r, c.y1, c.x2 - r, c.y1);
  Sen(fpw, c.x2, c.y1 + r, c.x2, c.y2 - r);
  Sen(fpw, c.x2 - r, c.y2, c.x1 + r, c.y2);
  Sen(fpw, c.x1, c.y2 - r, c.x1, c.y1 + r);
  CornerArcs(fpw, c, r);
}

void InnerRoundedRectangle(RecordWriter& fpw, const Corners& c) {
  const double q = R_MEN - 0.8;
  Sen(fpw, (c.x1 + q) + 0.8, c.y1 + 0.8, (c.x2 - q) - 0.8, c.y1 + 0.8);
  Sen(fpw, c.x2 - 0.8, (c.y1 + q) + 0.8, c.x2 - 0.8, (c.y2 - q) - 0.8);
  Sen(fpw, (c.x2 - q) - 0.8, c.y2 - 0.8, (c.x1 + q) + 0.8, c.y2 - 0.8);
  Sen(fpw, c.x1 + 0.8, (c.y2 - q) - 0.8, c.x1 + 0.8, (c.y1 + q) + 0.8);
  CornerArcs(fpw, c, q);
}

void CornerDiagonals(RecordWriter& fpw, const Corners& c) {
  const double k = 1.6;
  Sen(fpw, c.x1 + k, c.y1 + k, c.x1, c.y1);
  Sen(fpw, c.x2, c.y1, c.x2 - k, c.y1 + k);
  Sen(fpw, c.x2 - k, c.y2 - k, c.x2, c.y2);
  Sen(fpw, c.x1, c.y2, c.x1 + k, c.y2 - k);
}

}  // namespace

void DECO_WAKU1(const Corners& c, const FrameSettings& settings, RecordWriter& fpw) {
  const int style = settings.iDECO;
  Ltout(fpw, 1);
  Lcout(fpw, settings.iPEN1);
  if (style == 1 || style == 3 || style == 4 || style == 6) OutlineAt(fpw, c, 0);
  if (style == 2 || style == 5) OuterRoundedRectangle(fpw, c);
  if (style == 3 || style == 4) {
    Lcout(fpw, settings.iPEN2);
    OutlineAt(fpw, c, 0.8);
  }
  if (style == 4 || style == 6) OutlineAt(fpw, c, 1.6);  // style 4 keeps iPEN2, style 6 iPEN1
  if (style == 5) {
    Lcout(fpw, settings.iPEN2);
    InnerRoundedRectangle(fpw, c);
  }
  if (style == 6) CornerDiagonals(fpw, c);
}

}  // namespace sb
