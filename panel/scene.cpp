// scene.cpp - a simple sky and ground with depth bands towards the horizon.
#include "panel/scene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int mix(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

uint32_t sky(double above) {
    const double t = std::min(above / 420.0, 1.0);
    return rgb(mix(178, 58, t), mix(206, 104, t), mix(236, 178, t));
}

uint32_t ground(double below) {
    const double t = std::min(below / 500.0, 1.0);
    // Bands of equal ground distance, closer together towards the horizon.
    const bool band = static_cast<long>(std::floor(6000.0 / (below + 12.0))) % 2 == 0;
    const int lift = band ? 10 : 0;
    return rgb(mix(132, 74, t) + lift, mix(122, 92, t) + lift, mix(92, 52, t) + lift / 2);
}

}  // namespace

double height_above_horizon(double pitch, double bank, double x, double y) {
    using namespace outside_view;
    const double p = std::clamp(pitch, -90.0, 90.0);
    const double b = bank * kPi / 180.0;
    // "Up" in the world, turned clockwise on screen by a left-wing-down bank.
    const double up_x = std::sin(b), up_y = -std::cos(b);
    return (x - kPivotX) * up_x + (y - kPivotY) * up_y - kPixelsPerDegree * p;
}

void draw_outside_view(double pitch, double bank, Picture* frame) {
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            const double h = height_above_horizon(pitch, bank, x + 0.5, y + 0.5);
            frame->at(x, y) = h >= 0 ? sky(h) : ground(-h);
        }
    }
}
