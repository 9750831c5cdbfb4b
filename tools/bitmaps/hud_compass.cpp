// hud_compass.cpp - the compact compass: the rose, its five pointers and the
// heading-bug mask with the instrument's fixed markings.
//
// The rose and the course pictures are 139 x 139 about (69, 69), the heading
// bug, track and bearing pictures 155 x 155 about (77, 77); every one turns
// about that centre. Angles are clockwise from the top.
#include <string>

#include "hud_lettering.h"
#include "shapes.h"
#include "stroke_font.h"

namespace bitmaps {
namespace {

using lettering::kRoseLabel;

int round_half_up(double v) { return v < 0 ? -int(-v + 0.5) : int(v + 0.5); }

// The pixel at `radius` from the centre pixel (c, c) in the direction
// `degrees` clockwise from the top.
void polar(int c, double radius, int degrees, int* x, int* y) {
    *x = c + round_half_up(radius * sin_degrees(degrees));
    *y = c - round_half_up(radius * cos_degrees(degrees));
}

}  // namespace

Canvas draw_compass_rose() {
    static const char* const kLabels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    constexpr int kCentre = 69;
    Canvas rose(139, 139);
    for (int degrees = 0; degrees < 360; degrees += 10) {
        int x0, y0, x1, y1;
        polar(kCentre, 58, degrees, &x0, &y0);
        polar(kCentre, 69, degrees, &x1, &y1);
        rose.line(x0, y0, x1, y1, colour::symbol);
    }
    for (int i = 0; i < 12; ++i) {
        const int degrees = 30 * i;
        // The label's centre at radius 48, its top turned towards the rim.
        const double cx = kCentre + 48 * sin_degrees(degrees), cy = kCentre - 48 * cos_degrees(degrees);
        draw_text_turned(rose, cx, cy, degrees, kLabels[i], kRoseLabel);
    }
    return rose;
}

Canvas draw_heading_bug() {
    Canvas bug(155, 155);
    draw_heading_bug_shape(bug, 67, 0, colour::symbol_dim);
    return bug;
}

Canvas draw_heading_bug_mask() {
    Canvas mask = plain_window(155, 101);
    draw_heading_index(mask, 71, 0, 11, colour::symbol);
    // Own-aircraft cross at the compass centre: fuselage, wings, tail.
    mask.vline(77, 80, 100, colour::symbol);
    mask.hline(66, 88, 84, colour::symbol);
    mask.hline(74, 80, 99, colour::symbol);
    // Side marks at 90 degrees either side.
    mask.hline(0, 6, 84, colour::symbol);
    mask.hline(148, 154, 84, colour::symbol);
    return mask;
}

Canvas draw_track_pointer() {
    Canvas pointer(155, 155);
    pointer.fill_rect(72, 6, 82, 14, colour::window);
    pointer.line(77, 6, 72, 14, colour::symbol_dim);
    pointer.line(77, 6, 82, 14, colour::symbol_dim);
    pointer.hline(72, 82, 14, colour::symbol_dim);
    return pointer;
}

Canvas draw_course_pointer() {
    Canvas pointer(139, 139);
    pointer.line(69, 8, 63, 16, colour::symbol);
    pointer.line(69, 8, 75, 16, colour::symbol);
    pointer.vline(69, 8, 27, colour::symbol);
    pointer.vline(69, 111, 130, colour::symbol);
    for (int offset : {-30, -15, 15, 30}) pointer.ring(2 * (69 + offset) + 1, 2 * 69 + 1, 3, 6, colour::symbol);
    return pointer;
}

Canvas draw_course_deviation_bar() {
    Canvas bar(139, 139);
    bar.vline(69, 28, 110, colour::symbol);
    return bar;
}

Canvas draw_bearing_pointer() {
    Canvas pointer(155, 155);
    // Head: an arrow on column 77 from its tip at row 6, with a crossbar.
    pointer.vline(77, 6, 27, colour::symbol_dim);
    pointer.line(77, 6, 73, 12, colour::symbol_dim);
    pointer.line(77, 6, 81, 12, colour::symbol_dim);
    pointer.hline(73, 81, 28, colour::symbol_dim);
    // Tail: column 78 ending in an open fork.
    pointer.vline(78, 126, 145, colour::symbol_dim);
    pointer.set(77, 146, colour::symbol_dim);
    pointer.set(76, 147, colour::symbol_dim);
    pointer.set(79, 146, colour::symbol_dim);
    pointer.set(80, 147, colour::symbol_dim);
    return pointer;
}

}  // namespace bitmaps
