// scene.h - the outside view behind the HUD: sky and ground at the true horizon.
//
// The HUD's conformal symbols are drawn at 23 pixels per degree about its
// attitude pivot (512, 196), so a horizon drawn at the same scale about the
// same point lies under the symbology's horizon line.
#pragma once

#include "panel/drawing/picture.h"

namespace outside_view {
constexpr double kPivotX = 512.5;  // centre of gauge pixel (512, 196)
constexpr double kPivotY = 196.5;
constexpr double kPixelsPerDegree = 23.0;
}  // namespace outside_view

// Fills the frame with sky above and ground below the horizon for `pitch`
// (degrees, positive nose down) and `bank` (degrees, positive left wing down).
void draw_outside_view(double pitch, double bank, Picture* frame);

// How far gauge point (x, y) lies above the horizon, in pixels (negative below).
double height_above_horizon(double pitch, double bank, double x, double y);

// The colour the outside view gives a point at `height` above the horizon
// (pixels; negative below; NaN: the ground's furthest shade).
uint32_t outside_view_colour(double height);
