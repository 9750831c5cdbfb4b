// hud_frame.cpp - the background picture: the HUD combiner's frame on a
// see-through black, in greys and near-blacks. Two metal posts carry the
// glass, their lower ends slanting in to a flat bottom bar; mounting
// brackets sit at the top corners and a handle loop at the top centre; the
// glass's top edge is a thin light line. Everything lies within x 110 to
// 972 and y 0 to 547.
#include "pictures.h"
#include "shapes.h"

namespace bitmaps {
namespace {

constexpr Rgb grey(int level) { return {uint8_t(level), uint8_t(level), uint8_t(level + 4)}; }

// Brushed metal across a member `width` pixels wide: dark edges, a bright
// band a third of the way in, sixteen steps.
Rgb metal(int across, int width) {
    static constexpr int kLevels[16] = {52, 70, 92, 116, 138, 152, 158, 150, 136, 122, 108, 96, 86, 76, 64, 50};
    int step = across * 16 / width;
    step = step < 0 ? 0 : step > 15 ? 15 : step;
    return grey(kLevels[step]);
}

// A dark casting, slightly lighter towards its top.
Rgb casting(int y) { return grey(y < 12 ? 40 : y < 30 ? 34 : 28); }

void draw_post(Canvas& c, double left, double right, double top, double bottom) {
    fill_polygon(c, {{left + 4, top}, {right, top}, {right, bottom}, {left, bottom}},
                 [=](int x, int) { return metal(int(x - left), int(right - left)); });
}

// The strut from a post's foot to an end of the bottom bar: a band whose
// shading runs across its width, i.e. along the vertical here.
void draw_strut(Canvas& c, Point post_outer, Point post_inner, Point bar_top, Point bar_bottom) {
    fill_polygon(c, {post_inner, bar_top, bar_bottom, post_outer}, [=](int x, int y) {
        // Distance below the strut's upper edge, relative to its thickness.
        const double t = (x - post_inner.x) / (bar_top.x - post_inner.x);
        const double upper = post_inner.y + t * (bar_top.y - post_inner.y);
        const double lower = post_outer.y + (x - post_outer.x) / (bar_bottom.x - post_outer.x) * (bar_bottom.y - post_outer.y);
        return metal(int((y - upper) * 32 / (lower - upper + 1)), 32);
    });
}

void draw_bracket(Canvas& c, int x0, int x1, int foot_x0, int foot_x1) {
    fill_polygon(c, {{double(x0), 0}, {double(x1), 0}, {double(foot_x1), 60}, {double(foot_x0), 60}},
                 [](int, int y) { return casting(y); });
    // Two bolts.
    for (int bx : {x0 + (x1 - x0) / 3, x0 + 2 * (x1 - x0) / 3}) {
        c.ring(2 * bx + 1, 2 * 18 + 1, 0, 9, grey(74));
        c.ring(2 * bx + 1, 2 * 18 + 1, 0, 4, grey(110));
    }
    c.line(foot_x0, 60, foot_x1, 60, grey(62));
}

// Inside the rectangle left..right, 0..bottom with its two bottom corners
// rounded by `radius`.
bool in_hanging_box(int x, int y, int left, int right, int bottom, int radius) {
    if (x < left || x > right || y > bottom) return false;
    const int lo = left + radius, hi = right - radius, floor_y = bottom - radius;
    const int dx = x < lo ? lo - x : x > hi ? x - hi : 0;
    const int dy = y > floor_y ? y - floor_y : 0;
    return dx * dx + dy * dy <= radius * radius;
}

// The handle: a loop hanging from the top edge, a dark bar bent round at
// the bottom, its rim a little lighter than its middle.
void draw_handle(Canvas& c) {
    constexpr int kLeft = 490, kRight = 740, kBottom = 65, kThick = 13, kRadius = 24;
    auto within = [&](int x, int y, int inset) {
        return in_hanging_box(x, y, kLeft + inset, kRight - inset, kBottom - inset, kRadius - inset);
    };
    for (int y = 0; y <= kBottom; ++y)
        for (int x = kLeft; x <= kRight; ++x) {
            if (!within(x, y, 0) || within(x, y, kThick)) continue;
            const bool rim = !within(x, y, 2) || within(x, y, kThick - 2);
            c.set(x, y, grey(rim ? 58 : 36));
        }
}

}  // namespace

Canvas draw_hud_background() {
    Canvas c(1024, 768);
    draw_bracket(c, 110, 215, 112, 170);
    draw_bracket(c, 862, 972, 878, 932);
    draw_handle(c);
    draw_post(c, 113, 160, 40, 440);
    draw_post(c, 883, 920, 40, 440);
    draw_strut(c, {113, 440}, {160, 420}, {343, 528}, {343, 548});
    draw_strut(c, {920, 440}, {883, 420}, {732, 528}, {732, 548});
    fill_polygon(c, {{343, 528}, {733, 528}, {733, 548}, {343, 548}},
                 [](int, int y) { return metal((y - 528) * 32 / 20, 32); });
    // The glass's top edge with a faint reflection under it.
    c.line(210, 90, 850, 95, grey(168));
    c.line(210, 91, 850, 96, grey(84));
    return c;
}

}  // namespace bitmaps
