// shapes.cpp - polygon fill, anti-aliased strokes, mirroring.
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace bitmaps {
namespace {

// Clamping t to 0..1 makes points beyond an end measure to that end, which gives strokes round
// caps. For a = (0, 0), b = (10, 0) and the point (13, 4), t is 1.3, clamped to 1, and the result
// is 9 + 16 = 25. A segment of zero length counts as the point a. Callers compare with a squared
// half width, which saves the root.
double squared_distance_to_segment(double px, double py, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return ex * ex + ey * ey;
}

// Works in int because to may be smaller than from. Step 0 gives from and step == steps gives to
// exactly; steps must not be 0.
uint8_t blend(uint8_t from, uint8_t to, int step, int steps) {
    return uint8_t(from + (int(to) - int(from)) * step / steps);
}

}  // namespace

Canvas plain_window(int width, int height) { return Canvas(width, height, {1, 1, 1}); }

void fill_polygon(Canvas& canvas, const std::vector<Point>& corners, const std::function<Rgb(int, int)>& shade) {
    const size_t n = corners.size();
    for (int y = 0; y < canvas.height(); ++y) {
        const double cy = y + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < n; ++i) {
            const Point a = corners[i], b = corners[(i + 1) % n];
            // The half-open test counts a corner lying exactly on cy once per passage and skips
            // horizontal edges, so the divisor is never 0 and the crossings come in pairs.
            if ((a.y <= cy) != (b.y <= cy)) crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = std::max(0, int(crossings[i] - 0.5) - 1); x < canvas.width(); ++x) {
                const double cx = x + 0.5;
                if (cx >= crossings[i + 1]) break;
                // A centre on the left crossing is painted, one on the right is not, so polygons
                // sharing an edge don't overlap: crossings 2.5 and 5.5 paint columns 2, 3 and 4.
                if (cx >= crossings[i]) canvas.set(x, y, shade(x, y));
            }
    }
}

void smooth_polyline(Canvas& canvas, const std::vector<Point>& points, double half_width, Rgb faint, Rgb full) {
    constexpr int kSamples = 4, kSteps = kSamples * kSamples;
    const double limit = half_width * half_width;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
                    for (size_t i = 0; i + 1 < points.size(); ++i)
                        if (squared_distance_to_segment(px, py, points[i], points[i + 1]) <= limit) {
                            // A sample counts once, even where two segments overlap at a joint, so
                            // covered stays within 16.
                            ++covered;
                            break;
                        }
                }
            if (covered == 0) continue;
            const Rgb c{blend(faint.r, full.r, covered - 1, kSteps - 1), blend(faint.g, full.g, covered - 1, kSteps - 1),
                        blend(faint.b, full.b, covered - 1, kSteps - 1)};
            canvas.set(x, y, c);
        }
}

void stroke_segment(Canvas& canvas, Point a, Point b, double half_width, Rgb colour) {
    const double limit = half_width * half_width;
    // int() cuts toward zero, so the extra pixel on each side keeps the box from losing the
    // stroke's edge.
    const int x0 = int(std::min(a.x, b.x) - half_width) - 1, x1 = int(std::max(a.x, b.x) + half_width) + 1;
    const int y0 = int(std::min(a.y, b.y) - half_width) - 1, y1 = int(std::max(a.y, b.y) + half_width) + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (squared_distance_to_segment(x + 0.5, y + 0.5, a, b) <= limit) canvas.set(x, y, colour);
}

void fill_bar(Canvas& canvas, Point a, Point b, double half_width, Rgb colour) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The square root is correctly rounded in IEEE arithmetic: the same
    // everywhere, unlike the library's trigonometry.
    const double root = std::sqrt(dx * dx + dy * dy);
    // The normal of a-b, scaled to half_width; a and b must differ, since root divides.
    const double nx = -dy / root * half_width, ny = dx / root * half_width;
    fill_polygon(canvas, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
                 colour);
}

void mirror_left_to_right(Canvas& canvas, int axis2) {
    // For axis2 = 9 columns 0..4 go to 9..5; for 8 columns 0..3 go to 8..5 and column 4 stays.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; 2 * x < axis2; ++x) canvas.set(axis2 - x, y, canvas.at(x, y));
}

Canvas mirrored(const Canvas& canvas) {
    Canvas out(canvas.width(), canvas.height());
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) out.set(canvas.width() - 1 - x, y, canvas.at(x, y));
    return out;
}

}  // namespace bitmaps
