// The frame styles are assembled from five fixed record sequences:
//   A  prelude: line type 1 and the outer pen
//   B  rectangle outline at an inset of 0, 0.8 or 1.6
//   C  outer rounded rectangle of radius kCornerRadius
//   D  inner rounded rectangle 0.8 inside C, radius kCornerRadius - 0.8
//   E  corner diagonals joining the box corners to the outline at 1.6
#include "frame/frame.h"

#include "exchange/emit.h"
#include "exchange/frame_styles.h"

namespace sb {
namespace {

void Outline(RecordWriter& out, const Corners& c) {
  WriteSegment(out, c.x1, c.y1, c.x2, c.y1);
  WriteSegment(out, c.x2, c.y1, c.x2, c.y2);
  WriteSegment(out, c.x2, c.y2, c.x1, c.y2);
  WriteSegment(out, c.x1, c.y2, c.x1, c.y1);
}

// The outline at inset k; at 0 the box corners themselves, with nothing added.
void OutlineAt(RecordWriter& out, const Corners& c, double k) {
  if (k == 0) {
    Outline(out, c);
    return;
  }
  Outline(out, Corners{c.x1 + k, c.y1 + k, c.x2 - k, c.y2 - k});
}

// Four quarter arcs of radius `r` about the corner centres of the outer
// rounded rectangle.
void CornerArcs(RecordWriter& out, const Corners& c, double r) {
  WriteArc(out, c.x1 + kCornerRadius, c.y1 + kCornerRadius, r, 180, 270, 1, 0);
  WriteArc(out, c.x2 - kCornerRadius, c.y1 + kCornerRadius, r, 270, 360, 1, 0);
  WriteArc(out, c.x2 - kCornerRadius, c.y2 - kCornerRadius, r, 0, 90, 1, 0);
  WriteArc(out, c.x1 + kCornerRadius, c.y2 - kCornerRadius, r, 90, 180, 1, 0);
}

void OuterRoundedRectangle(RecordWriter& out, const Corners& c) {
  const double r = kCornerRadius;
  WriteSegment(out, c.x1 + r, c.y1, c.x2 - r, c.y1);
  WriteSegment(out, c.x2, c.y1 + r, c.x2, c.y2 - r);
  WriteSegment(out, c.x2 - r, c.y2, c.x1 + r, c.y2);
  WriteSegment(out, c.x1, c.y2 - r, c.x1, c.y1 + r);
  CornerArcs(out, c, r);
}

void InnerRoundedRectangle(RecordWriter& out, const Corners& c) {
  const double q = kCornerRadius - 0.8;
  WriteSegment(out, (c.x1 + q) + 0.8, c.y1 + 0.8, (c.x2 - q) - 0.8, c.y1 + 0.8);
  WriteSegment(out, c.x2 - 0.8, (c.y1 + q) + 0.8, c.x2 - 0.8, (c.y2 - q) - 0.8);
  WriteSegment(out, (c.x2 - q) - 0.8, c.y2 - 0.8, (c.x1 + q) + 0.8, c.y2 - 0.8);
  WriteSegment(out, c.x1 + 0.8, (c.y2 - q) - 0.8, c.x1 + 0.8, (c.y1 + q) + 0.8);
  CornerArcs(out, c, q);
}

void CornerDiagonals(RecordWriter& out, const Corners& c) {
  const double k = 1.6;
  WriteSegment(out, c.x1 + k, c.y1 + k, c.x1, c.y1);
  WriteSegment(out, c.x2, c.y1, c.x2 - k, c.y1 + k);
  WriteSegment(out, c.x2 - k, c.y2 - k, c.x2, c.y2);
  WriteSegment(out, c.x1, c.y2, c.x1 + k, c.y2 - k);
}

}  // namespace

void DrawFrame(const Corners& c, const FrameSettings& settings, RecordWriter& out) {
  const FrameStyle& style = FrameStyleOf(settings.frame_style);
  WriteLineType(out, 1);
  WritePen(out, settings.outer_pen);
  if (style.Draws(kOutline)) OutlineAt(out, c, 0);
  if (style.Draws(kRoundedOutline)) OuterRoundedRectangle(out, c);
  if (style.Draws(kInnerOutline)) {
    WritePen(out, settings.inner_pen);
    OutlineAt(out, c, 0.8);
  }
  // In the pen last chosen: the inner pen after an inner outline, else the outer.
  if (style.Draws(kThirdOutline)) OutlineAt(out, c, 1.6);
  if (style.Draws(kInnerRounded)) {
    WritePen(out, settings.inner_pen);
    InnerRoundedRectangle(out, c);
  }
  if (style.Draws(kCornerDiagonals)) CornerDiagonals(out, c);
}

}  // namespace sb
