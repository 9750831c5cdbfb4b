// scene.cpp - a simple sky and ground with depth bands towards the horizon.
#include "panel/scene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kShades = 1024;  // colours by whole pixels of distance from the horizon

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

struct Shades {
    uint32_t sky[kShades];
    uint32_t ground[kShades];
    Shades() {
        for (int i = 0; i < kShades; ++i) {
            sky[i] = ::sky(i + 0.5);
            ground[i] = ::ground(i + 0.5);
        }
    }
};

const Shades& shades() {
    static const Shades table;
    return table;
}

// "Up" in the world on screen: turned clockwise by a left-wing-down bank.
void world_up(double bank, double* x, double* y) {
    const double b = bank * kPi / 180.0;
    *x = std::sin(b);
    *y = -std::cos(b);
}

}  // namespace

double height_above_horizon(double pitch, double bank, double x, double y) {
    using namespace outside_view;
    double up_x, up_y;
    world_up(bank, &up_x, &up_y);
    return (x - kPivotX) * up_x + (y - kPivotY) * up_y - kPixelsPerDegree * std::clamp(pitch, -90.0, 90.0);
}

void draw_outside_view(double pitch, double bank, Picture* frame) {
    const Shades& table = shades();
    double up_x, up_y;
    world_up(bank, &up_x, &up_y);
    for (int y = 0; y < frame->height; ++y) {
        // The height is linear along the row: step by up_x from the row's first pixel.
        double h = height_above_horizon(pitch, bank, 0.5, y + 0.5);
        uint32_t* row = &frame->at(0, y);
        for (int x = 0; x < frame->width; ++x, h += up_x) {
            // A NaN height (from a NaN attitude) takes the last shade, not an out-of-range index.
            const double distance = std::fabs(h);
            const int i = distance < kShades - 1 ? static_cast<int>(distance) : kShades - 1;
            row[x] = h >= 0 ? table.sky[i] : table.ground[i];
        }
    }
}
