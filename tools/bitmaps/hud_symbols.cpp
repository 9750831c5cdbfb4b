// hud_symbols.cpp - the small HUD symbols: bank scale and pointer, slip
// indicator, aircraft reference, wind arrow, speed and altitude bugs,
// glideslope scale and pointer, and the attitude group's flight path
// vector, guidance cues and approach lines.
//
// The attitude group's pictures are 767 x 343 sprites laid out about their
// centre (383, 171), the point that lies on the pivot.
#include "pictures.h"
#include "shapes.h"
#include "stroke_font.h"

namespace bitmaps {
namespace {

constexpr Rgb kSmoothFaint{23, 155, 55};
constexpr int kSpriteWidth = 767, kSpriteHeight = 343;
constexpr int kCentreX = 383, kCentreY = 171;

// A ring of the given outer and inner diameters centred on pixel (cx, cy).
void pixel_ring(Canvas& c, int cx, int cy, int outer_diameter, int inner_diameter, Rgb colour) {
    c.ring(2 * cx + 1, 2 * cy + 1, inner_diameter, outer_diameter, colour);
}

// The open triangle of the speed bug, tip at the left; the altitude bug is
// its mirror image.
Canvas bug_pointing_left() {
    Canvas bug(8, 7);
    bug.line(0, 3, 4, 0, colour::symbol);
    bug.line(0, 3, 4, 6, colour::symbol);
    bug.vline(4, 0, 6, colour::symbol);
    bug.hline(5, 7, 3, colour::symbol);
    return bug;
}

Canvas guidance_cue() {
    Canvas cue(kSpriteWidth, kSpriteHeight);
    pixel_ring(cue, kCentreX, kCentreY, 17, 11, colour::symbol);
    return cue;
}

}  // namespace

// Draws the heading bug shape (21 x 5) with its top-left corner at (x, y):
// two 7-pixel tabs joined along the bottom, a V notch between them.
void draw_heading_bug_shape(Canvas& c, int x, int y, Rgb colour) {
    c.frame_rect(x, y, x + 6, y + 4, colour);
    c.frame_rect(x + 14, y, x + 20, y + 4, colour);
    c.hline(x + 6, x + 14, y + 4, colour);
    c.line(x + 7, y + 1, x + 10, y + 4, colour);
    c.line(x + 13, y + 1, x + 10, y + 4, colour);
}

// Draws the heading index: a 13 x 4 outlined box with its top-left at
// (x, y) over a downward triangle whose tip is on row tip_y.
void draw_heading_index(Canvas& c, int x, int y, int tip_y, Rgb colour) {
    c.frame_rect(x, y, x + 12, y + 3, colour);
    c.line(x, y + 3, x + 6, tip_y, colour);
    c.line(x + 12, y + 3, x + 6, tip_y, colour);
}

Canvas draw_bank_scale() {
    Canvas scale(85, 24);
    // Centre index: a 13-pixel bar over an open downward triangle.
    scale.hline(36, 48, 0, colour::symbol);
    scale.line(36, 1, 42, 10, colour::symbol);
    scale.line(48, 1, 42, 10, colour::symbol);
    // Ticks at 10, 20 and 30 degrees left of the top, 2 pixels wide, radius
    // 74 to 83 on an arc about picture point (42, 83.5); the right side
    // mirrors them.
    const Point centre{42.5, 84.0};
    for (int degrees = 10; degrees <= 30; degrees += 10) {
        const double s = sin_degrees(degrees), c = cos_degrees(degrees);
        fill_bar(scale, {centre.x - 74 * s, centre.y - 74 * c}, {centre.x - 83 * s, centre.y - 83 * c}, 1.0,
                 colour::symbol);
    }
    mirror_left_to_right(scale, 84);
    return scale;
}

Canvas draw_bank_pointer() {
    Canvas pointer(13, 10);
    smooth_polyline(pointer, {{1.0, 9.5}, {6.5, 0.8}, {12.0, 9.5}, {1.0, 9.5}}, 0.65, kSmoothFaint, colour::symbol);
    return pointer;
}

Canvas draw_slip_indicator() {
    Canvas slip(27, 11);
    smooth_polyline(slip, {{6.5, 0.7}, {20.5, 0.7}, {25.5, 10.3}, {1.5, 10.3}, {6.5, 0.7}}, 0.65, kSmoothFaint,
                    colour::symbol);
    return slip;
}

Canvas draw_aircraft_reference() {
    Canvas ref(83, 13);
    ref.frame_rect(0, 0, 37, 7, colour::symbol);
    ref.frame_rect(45, 0, 82, 7, colour::symbol);
    ref.line(37, 7, 41, 12, colour::symbol);
    ref.line(45, 7, 41, 12, colour::symbol);
    return ref;
}

Canvas draw_wind_arrow() {
    Canvas arrow(31, 31);
    arrow.vline(15, 0, 30, colour::symbol);
    arrow.line(10, 23, 15, 30, colour::symbol);
    arrow.line(20, 23, 15, 30, colour::symbol);
    return arrow;
}

Canvas draw_speed_bug() { return bug_pointing_left(); }
Canvas draw_altitude_bug() { return mirrored(bug_pointing_left()); }

Canvas draw_glideslope_scale() {
    Canvas scale(11, 71);
    for (int offset : {-31, -16, 16, 31}) pixel_ring(scale, 5, 35 + offset, 9, 6, colour::symbol);
    scale.frame_rect(0, 33, 10, 37, colour::symbol);
    return scale;
}

Canvas draw_glideslope_pointer() {
    Canvas pointer(12, 11);
    pointer.vline(0, 0, 10, colour::symbol);
    pointer.line(0, 0, 11, 5, colour::symbol);
    pointer.line(0, 10, 11, 5, colour::symbol);
    return pointer;
}

Canvas draw_flight_path_vector() {
    Canvas fpv(kSpriteWidth, kSpriteHeight);
    // Ring 25 pixels across (rows 159 to 183), 2 to 3 pixels thick.
    pixel_ring(fpv, kCentreX, kCentreY, 25, 20, colour::symbol);
    // Wings, 23 pixels long and 2 thick, level with the ring's bottom, each
    // joined to the ring by a short flare.
    for (int side : {-1, 1}) {
        const int inner = kCentreX + side * 16, outer = kCentreX + side * 38;
        fpv.fill_rect(inner, 182, outer, 183, colour::symbol);
        fpv.line(inner, 182, kCentreX + side * 10, 179, colour::symbol);
        fpv.line(inner, 181, kCentreX + side * 10, 178, colour::symbol);
    }
    return fpv;
}

Canvas draw_primary_guidance_cue() { return guidance_cue(); }
Canvas draw_approach_guidance_cue() { return guidance_cue(); }

Canvas draw_localizer_line() {
    Canvas line(kSpriteWidth, kSpriteHeight);
    line.fill_rect(383, 124, 385, 218, colour::symbol);
    return line;
}

Canvas draw_glideslope_reference_line() {
    Canvas line(kSpriteWidth, kSpriteHeight);
    line.fill_rect(336, 170, 430, 172, colour::symbol);
    return line;
}

Canvas draw_unused_heading_bug_sprite() {
    Canvas c(kSpriteWidth, kSpriteHeight);
    draw_heading_bug_shape(c, kCentreX - 10, kCentreY - 2, colour::symbol_dim);
    return c;
}

Canvas draw_unused_arrow_sprite() {
    Canvas c(kSpriteWidth, kSpriteHeight);
    c.vline(kCentreX, 174, 181, colour::symbol_dim);
    c.line(kCentreX - 3, 177, kCentreX, 174, colour::symbol_dim);
    c.line(kCentreX + 3, 177, kCentreX, 174, colour::symbol_dim);
    return c;
}

Canvas draw_unused_bug_mark_mask() {
    Canvas mask = plain_window(403, 343);
    draw_heading_index(mask, 196, 160, 171, colour::symbol);
    mask.fill_rect(196, 172, 208, 181, colour::see_through);
    return mask;
}

}  // namespace bitmaps
