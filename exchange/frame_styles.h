// The seven frame styles of /f in one table: each style's name, whether its
// corners are rounded (the frame's and so the shadow's), and the parts of
// the frame it draws. The option table names the values from it, the shadow
// stage picks its form from it, and the frame draws its parts.
#pragma once

#include <cstddef>

namespace sb {

// The parts a frame is built from, drawn in this order when a style has them.
enum FramePart : unsigned {
  kOutline = 1u << 0,         // the box's outline, in the outer pen
  kRoundedOutline = 1u << 1,  // the box's outline with quarter arcs of the corner radius
  kInnerOutline = 1u << 2,    // the outline 0.8 inside, in the inner pen
  kThirdOutline = 1u << 3,    // the outline 1.6 inside, in the pen last chosen
  kInnerRounded = 1u << 4,    // the rounded outline 0.8 inside, in the inner pen
  kCornerDiagonals = 1u << 5  // the box's corners joined to the outline 1.6 inside
};

struct FrameStyle {
  const char* name;           // as the usage, the README and the page name it
  const char* japanese_name;  // the same in Japanese (UTF-8)
  bool rounded;
  unsigned parts;  // FramePart bits
  bool Draws(FramePart part) const { return (parts & part) != 0; }
};

// By style number, from 0.
inline constexpr FrameStyle kFrameStyles[] = {
    {"none", "なし", false, 0},
    {"single", "一重", false, kOutline},
    {"rounded", "角丸", true, kRoundedOutline},
    {"double", "二重", false, kOutline | kInnerOutline},
    {"triple", "三重", false, kOutline | kInnerOutline | kThirdOutline},
    {"double rounded", "二重角丸", true, kRoundedOutline | kInnerRounded},
    {"mitred double", "留め継ぎの二重", false, kOutline | kThirdOutline | kCornerDiagonals},
};
inline constexpr size_t kFrameStyleCount = sizeof kFrameStyles / sizeof kFrameStyles[0];

// The style numbered `style`; a number outside the table draws no frame.
constexpr const FrameStyle& FrameStyleOf(int style) {
  return style >= 0 && static_cast<size_t>(style) < kFrameStyleCount ? kFrameStyles[style]
                                                                     : kFrameStyles[0];
}

}  // namespace sb
