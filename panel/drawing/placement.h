// placement.h - where each element kind puts its picture on the gauge.
//
// Every placement is an affine map from a gauge point to the picture point
// drawn there (pixel centres at +0.5). Needles turn clockwise for positive
// angles about their pivot; sprites counter-clockwise, and their picture
// moves by minus the sprite offset along its own turned axes.
#pragma once

#include <vector>

#include "panel/drawing/gauge_plan.h"

// picture point = (xx * gx + xy * gy + x0, yx * gx + yy * gy + y0)
struct GaugeToPicture {
    double xx = 1, xy = 0, x0 = 0;
    double yx = 0, yy = 1, y0 = 0;

    void apply(double gx, double gy, double* px, double* py) const {
        *px = xx * gx + xy * gy + x0;
        *py = yx * gx + yy * gy + y0;
    }
};

// A picture with its top-left corner at (x, y), which may be fractional.
GaugeToPicture place_at(double x, double y);

// A needle picture whose point `offset` lies on gauge point `position`,
// turned `angle` degrees clockwise about it.
GaugeToPicture place_needle(IntPoint position, IntPoint offset, double angle);

// A slider: top-left at position + (x * x_scale, y * y_scale).
GaugeToPicture place_slider(const ElementPlan& e, double x, double y);

// A moving image's strip in its window: the strip row at the window's top
// is (first - v) / (first - last) * (H - h), columns alike.
GaugeToPicture place_moving_image(const ElementPlan& e, double x, double y);

// A sprite's texture: the point `offset` away from the texture centre lies
// on the pivot, turned counter-clockwise by the sprite angle.
GaugeToPicture place_sprite(const ElementPlan& e, double x, double y, double angle);

// The angle of a calibrated needle at `value`: the entry's angle at an
// entry's value, linear in between, the end angles beyond the ends.
double calibrated_angle(const std::vector<NeedleStep>& steps, double value);

// The angles from `pivot` towards each gauge point, degrees clockwise from
// +x, unwrapped so that neighbours differ by less than half a turn.
std::vector<double> directions_from(IntPoint pivot, const std::vector<IntPoint>& points);

// The needle's next displayed angle: towards `target` the short way round,
// by at most `limit` degrees (no limit when limit <= 0).
double rate_limited(double shown, double target, double limit);
