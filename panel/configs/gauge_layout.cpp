// gauge_layout.cpp - rectangles, nearest-neighbour copies, window to gauge points.
#include "panel/configs/gauge_layout.h"

#include <algorithm>
#include <cstdint>

// Places gauge rectangles in a window, copies gauge pictures into them and turns window points
// back into gauge points. A later rectangle counts as lying over an earlier one. Copying and point
// lookup share source_index, so when size matches the frame, a window point maps to the very gauge
// pixel drawn there. No state is kept between calls.
std::vector<GaugeRect> lay_out_left_to_right(const std::vector<GaugeSize>& gauges, int scale) {
    std::vector<GaugeRect> rects;
    int x = 0;
    for (const GaugeSize& g : gauges) {
        rects.push_back(GaugeRect{x, 0, g.width * scale, g.height * scale});
        x += g.width * scale;
    }
    return rects;
}

GaugeSize bounding_size(const std::vector<GaugeRect>& rects) {
    GaugeSize size;
    for (const GaugeRect& r : rects) {
        size.width = std::max(size.width, r.x + r.width);
        size.height = std::max(size.height, r.y + r.height);
    }
    return size;
}

GaugeRect enclosing(const std::vector<GaugeRect>& rects) {
    if (rects.empty()) return GaugeRect{};
    // Starting from the first rectangle rather than from zero keeps the result tight for a group
    // that lies away from the window's corner.
    int x0 = rects[0].x, y0 = rects[0].y, x1 = x0 + rects[0].width, y1 = y0 + rects[0].height;
    for (const GaugeRect& r : rects) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width);
        y1 = std::max(y1, r.y + r.height);
    }
    return GaugeRect{x0, y0, x1 - x0, y1 - y0};
}

int topmost_at(const std::vector<GaugeRect>& rects, int x, int y) {
    for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i)
        if (rects[static_cast<size_t>(i)].holds(x, y)) return i;
    return -1;
}

namespace {

// The source index shown at destination index d of n, for a source of m:
// the source pixel under the destination pixel's centre.
int source_index(int d, int n, int m) { return static_cast<int>((int64_t{2} * d + 1) * m / (int64_t{2} * n)); }

}  // namespace

void place_scaled(const Picture& frame, const GaugeRect& rect, Picture* window) {
    if (rect.width <= 0 || rect.height <= 0 || frame.width <= 0 || frame.height <= 0) return;
    const int x0 = std::max(0, rect.x), x1 = std::min(window->width, rect.x + rect.width);
    const int y0 = std::max(0, rect.y), y1 = std::min(window->height, rect.y + rect.height);
    // Only the columns need this test: with no rows the loops below do nothing, but a negative
    // column count would turn into a huge vector size.
    if (x0 >= x1) return;
    if (rect.width == frame.width && rect.height == frame.height) {
        // At its own size every row is a copy.
        for (int y = y0; y < y1; ++y) {
            const uint32_t* from = &frame.pixels[static_cast<size_t>(y - rect.y) * frame.width + (x0 - rect.x)];
            std::copy(from, from + (x1 - x0), &window->at(x0, y));
        }
        return;
    }
    std::vector<int> columns(static_cast<size_t>(x1 - x0));
    // The column map is the same for each row, so it is worked out once. A frame 2 wide in a
    // rectangle 4 wide gives 0, 0, 1, 1.
    for (int x = x0; x < x1; ++x) columns[x - x0] = source_index(x - rect.x, rect.width, frame.width);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* from = &frame.pixels[static_cast<size_t>(source_index(y - rect.y, rect.height, frame.height)) * frame.width];
        uint32_t* to = &window->at(x0, y);
        for (int x = x0; x < x1; ++x) to[x - x0] = from[columns[x - x0]];
    }
}

bool gauge_point(const GaugeRect& rect, GaugeSize size, int x, int y, int* gx, int* gy) {
    // A rectangle that holds a point has width and height above 0, so source_index cannot divide
    // by zero here.
    if (!rect.holds(x, y)) return false;
    *gx = source_index(x - rect.x, rect.width, size.width);
    *gy = source_index(y - rect.y, rect.height, size.height);
    return true;
}
