// shapes.h - drawing helpers above the canvas primitives: plain mask
// windows, filled polygons with a shading rule, anti-aliased strokes and
// mirroring.
#pragma once

#include <functional>
#include <vector>

#include "canvas.h"

namespace bitmaps {

struct Point {
    double x, y;
};

// A mask that is all window: every pixel (1, 1, 1).
Canvas plain_window(int width, int height);

// Fills every pixel whose centre lies inside the polygon (even-odd rule),
// coloured by shade(x, y).
void fill_polygon(Canvas& canvas, const std::vector<Point>& corners, const std::function<Rgb(int, int)>& shade);
inline void fill_polygon(Canvas& canvas, const std::vector<Point>& corners, Rgb c) {
    fill_polygon(canvas, corners, [c](int, int) { return c; });
}

// An anti-aliased polyline of the given half width: each pixel's coverage is
// sampled on a 4 x 4 grid and coloured from `faint` (one sample) to `full`
// (all sixteen) in sixteen steps.
void smooth_polyline(Canvas& canvas, const std::vector<Point>& points, double half_width, Rgb faint, Rgb full);

// Every pixel whose centre lies within half_width of the segment a-b: a
// stroke at any angle, without the stair steps of rounded end points.
void stroke_segment(Canvas& canvas, Point a, Point b, double half_width, Rgb colour);

// A solid bar of the given half width along the segment a-b (a rectangle,
// square at both ends).
void fill_bar(Canvas& canvas, Point a, Point b, double half_width, Rgb colour);

// Pixel (x, y) in the outline of a region: inside it with a 4-neighbour
// outside it (the picture's edge counts as outside).
template <class Inside>
bool on_outline(int x, int y, Inside inside) {
    return inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
}

// Copies the left part of the picture (columns below the mirror column)
// onto the right part, mirrored about column `axis2 / 2` (doubled so that a
// mirror line between two columns stays exact).
void mirror_left_to_right(Canvas& canvas, int axis2);

// A copy mirrored left to right.
Canvas mirrored(const Canvas& canvas);

}  // namespace bitmaps
