// placement.cpp - the placement rules of the element kinds as affine maps.
#include "panel/drawing/placement.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }

// Exact values at the quarter turns, so that unturned pictures land on whole pixels.
void cos_sin(double degrees, double* c, double* s) {
    const double turns = degrees / 90.0;
    if (turns == std::floor(turns) && std::fabs(turns) < 1e9) {
        static const double kCos[4] = {1, 0, -1, 0};
        static const double kSin[4] = {0, 1, 0, -1};
        const int q = static_cast<int>(std::fmod(turns, 4.0) + 4.0) % 4;
        *c = kCos[q];
        *s = kSin[q];
        return;
    }
    *c = std::cos(radians(degrees));
    *s = std::sin(radians(degrees));
}

// The map that takes gauge point g to picture point
//   anchor + M * (g - pivot), M = [[m00, m01], [m10, m11]].
GaugeToPicture about(double pivot_x, double pivot_y, double anchor_x, double anchor_y, double m00, double m01,
                     double m10, double m11) {
    GaugeToPicture t;
    t.xx = m00;
    t.xy = m01;
    t.x0 = anchor_x - m00 * pivot_x - m01 * pivot_y;
    t.yx = m10;
    t.yy = m11;
    t.y0 = anchor_y - m10 * pivot_x - m11 * pivot_y;
    return t;
}

double strip_start(double first, double last, double v, int strip, int window) {
    if (first == last) return 0.0;
    return (first - v) / (first - last) * (strip - window);
}

}  // namespace

GaugeToPicture place_at(double x, double y) { return about(x, y, 0, 0, 1, 0, 0, 1); }

GaugeToPicture place_needle(IntPoint position, IntPoint offset, double angle) {
    // On screen (y down) a clockwise turn by a takes picture vector u to
    // (ux cos a - uy sin a, ux sin a + uy cos a); the picture point is the
    // inverse turn of the gauge vector.
    double c, s;
    cos_sin(angle, &c, &s);
    return about(position.x + 0.5, position.y + 0.5, offset.x + 0.5, offset.y + 0.5, c, s, -s, c);
}

GaugeToPicture place_slider(const ElementPlan& e, double x, double y) {
    return place_at(e.position.x + x * e.x_scale, e.position.y + y * e.y_scale);
}

GaugeToPicture place_moving_image(const ElementPlan& e, double x, double y) {
    const int window_w = e.mask ? e.mask->width : 0;
    const int window_h = e.mask ? e.mask->height : 0;
    const double column = strip_start(e.x_first, e.x_last, x, e.picture->width, window_w);
    const double row = strip_start(e.y_first, e.y_last, y, e.picture->height, window_h);
    return place_at(e.position.x - column, e.position.y - row);
}

GaugeToPicture place_sprite(const ElementPlan& e, double x, double y, double angle) {
    // A counter-clockwise turn by a on screen takes texture vector u to
    // (ux cos a + uy sin a, -ux sin a + uy cos a); its inverse, divided by
    // the magnification, gives the texture vector of a gauge vector.
    double c, s;
    cos_sin(angle * e.angle_scale, &c, &s);
    const double mx = e.texture_x != 0 ? 1.0 / e.texture_x : 1.0;
    const double my = e.texture_y != 0 ? 1.0 / e.texture_y : 1.0;
    const double anchor_x = e.picture->width / 2.0 + x * e.x_scale;
    const double anchor_y = e.picture->height / 2.0 + y * e.y_scale;
    return about(e.offset.x + 0.5, e.offset.y + 0.5, anchor_x, anchor_y, c * mx, -s * mx, s * my, c * my);
}

double calibrated_angle(const std::vector<NeedleStep>& steps, double value) {
    if (steps.empty()) return value;
    if (!(value > steps.front().value)) return steps.front().angle;
    for (size_t i = 1; i < steps.size(); ++i) {
        const NeedleStep& a = steps[i - 1];
        const NeedleStep& b = steps[i];
        if (value <= b.value) {
            if (b.value == a.value) return b.angle;
            return a.angle + (value - a.value) / (b.value - a.value) * (b.angle - a.angle);
        }
    }
    return steps.back().angle;
}

std::vector<double> directions_from(IntPoint pivot, const std::vector<IntPoint>& points) {
    std::vector<double> angles;
    for (const IntPoint& p : points) {
        // In doubles: record points may lie anywhere in the 32-bit range.
        const double dx = static_cast<double>(p.x) - pivot.x, dy = static_cast<double>(p.y) - pivot.y;
        double a = std::atan2(dy, dx) * 180.0 / kPi;
        if (!angles.empty()) {
            while (a - angles.back() > 180.0) a -= 360.0;
            while (a - angles.back() < -180.0) a += 360.0;
        }
        angles.push_back(a);
    }
    return angles;
}

double rate_limited(double shown, double target, double limit) {
    if (!std::isfinite(shown) || !std::isfinite(target)) return target;
    const double turn = std::remainder(target - shown, 360.0);
    if (limit <= 0 || std::fabs(turn) <= limit) return target;
    return shown + (turn > 0 ? limit : -limit);
}
