// canvas.cpp - drawing primitives on an RGB canvas, integer arithmetic only.
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

namespace bitmaps {

// Clipping happens in one of two places. fill_rect trims a rectangle to the canvas before its
// loops, and the other shapes built on it, frame_rect and line, inherit that; ring and blit go
// through set, which drops outside pixels. index checks no range, so one of the two must come
// before a write by coordinate.
Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, Rgb c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The corners are already in order here, so a rectangle wholly outside comes out reversed and
    // the loops do nothing: on a canvas 10 wide, x 12..15 becomes 12..9.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) pixels_[index(x, y)] = c;
}

void Canvas::frame_rect(int x0, int y0, int x1, int y1, Rgb c) {
    hline(x0, x1, y0, c);
    hline(x0, x1, y1, c);
    vline(x0, y0, y1, c);
    vline(x1, y0, y1, c);
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c, int pen) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        fill_rect(x0, y0, x0 + pen - 1, y0 + pen - 1, c);
        if (x0 == x1 && y0 == y1) break;
        // Both tests must see the same e2, taken before err changes; when both pass, the step is
        // diagonal. From (0, 0) to (3, 1) the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::ring(int cx2, int cy2, int inner_radius2, int outer_radius2, Rgb c) {
    // Pixel (x, y) has its centre at doubled coordinates (2x + 1, 2y + 1).
    const int reach = outer_radius2 / 2 + 2;
    const int x_lo = cx2 / 2 - reach, x_hi = cx2 / 2 + reach;
    const int y_lo = cy2 / 2 - reach, y_hi = cy2 / 2 + reach;
    const long inner = long(inner_radius2) * inner_radius2;
    const long outer = long(outer_radius2) * outer_radius2;
    for (int y = y_lo; y <= y_hi; ++y)
        for (int x = x_lo; x <= x_hi; ++x) {
            // Distances are doubled like the radii, so squares compare without roots. With cx2 =
            // 139 and radii 3 and 6, pixel 70 on the centre row gives 4, below 9, and stays clear;
            // pixel 71 gives 16 and is drawn.
            const long ddx = 2L * x + 1 - cx2, ddy = 2L * y + 1 - cy2;
            const long d = ddx * ddx + ddy * ddy;
            if (d >= inner && d <= outer) set(x, y, c);
        }
}

void Canvas::blit(const Canvas& from, int fx, int fy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (from.contains(fx + i, fy + j)) set(x + i, y + j, from.at(fx + i, fy + j));
}

void Canvas::replace(Rgb from, Rgb to) {
    for (Rgb& p : pixels_)
        if (p == from) p = to;
}

}  // namespace bitmaps
