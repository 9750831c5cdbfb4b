// gauge_layout.h - gauges placed in a window: each at a rectangle of the
// window, scaled to it, with window points turned back into gauge points.
//
// A gauge's frame is drawn at its own size (compositor.h) and copied into
// its rectangle nearest-neighbour, so that at a whole-number scale every
// gauge pixel becomes a block of scale x scale identical window pixels.
#pragma once

#include <vector>

#include "panel/drawing/picture.h"

struct GaugeRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool holds(int px, int py) const { return px >= x && py >= y && px - x < width && py - y < height; }
};

struct GaugeSize {
    int width = 0, height = 0;
};

// Gauges side by side, left to right in the order given, tops on one line,
// each `scale` times its own size.
std::vector<GaugeRect> lay_out_left_to_right(const std::vector<GaugeSize>& gauges, int scale);

// The rectangle that holds every one of them, from the window's top-left.
GaugeSize bounding_size(const std::vector<GaugeRect>& rects);

// The smallest rectangle that holds every one of them, wherever they lie;
// an empty one for none.
GaugeRect enclosing(const std::vector<GaugeRect>& rects);

// The index of the last rectangle (the one drawn over the others) that
// holds point (x, y); -1 when none does.
int topmost_at(const std::vector<GaugeRect>& rects, int x, int y);

// Copies a gauge frame into its rectangle of `window`, scaled to it
// nearest-neighbour (the part outside the window is left out).
void place_scaled(const Picture& frame, const GaugeRect& rect, Picture* window);

// The gauge point shown at window point (x, y) of a gauge of `size` placed
// at `rect`; false when the point lies outside the rectangle.
bool gauge_point(const GaugeRect& rect, GaugeSize size, int x, int y, int* gx, int* gy);
