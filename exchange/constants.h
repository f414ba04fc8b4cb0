// The fixed values that more than one part of the tool reads: the limits of
// the exchange file, the geometry constants and the grey palette.
#pragma once

namespace sb {

constexpr double kPi = 3.141592653589793;  // the double nearest to pi
constexpr double kCornerRadius = 4.0;      // corner radius of the round styles
constexpr int kMostPointIndex = 3;         // largest picked-point index stored
constexpr unsigned kLineLimit = 50000;     // most lines an exchange file may hold

// Grey shades of the shadow, packed 0xRRGGBB, from near white to black.
inline constexpr int kGreyPalette[16] = {
    0xF8F8F8, 0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB, 0xAAAAAA, 0x999999, 0x888888,
    0x777777, 0x666666, 0x555555, 0x444444, 0x333333, 0x222222, 0x111111, 0x000000,
};

// Two corners of a rectangle: (x1, y1) and (x2, y2). After the box set-up
// they are the lower-left and the upper-right corner.
struct Corners {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

}  // namespace sb
