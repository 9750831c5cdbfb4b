// hud_scales.cpp - the pitch ladders and the horizon heading scales.
//
// Ladders: 23 pixels per degree about the centre row, a line every 5
// degrees. Each line is two 34-pixel bars, 2 pixels thick, 33 to 66 pixels
// either side of the centre column, with a tick at each outer end pointing
// towards the horizon and the number of degrees beyond it. A positive line
// lies on the two rows ending 23 x degrees above the centre row, a negative
// one on the two rows starting 23 x degrees below it, so the ladder is its
// own mirror image about the centre row.
//
// Heading scales: the horizon line on the centre row and the row below,
// with a tick every 5 degrees at x = 3723.5 + 19.6 x degrees.
#include <string>

#include "hud_lettering.h"
#include "stroke_font.h"

namespace bitmaps {
namespace {

using lettering::kHeadingNumber;
using lettering::kLadderNumber;
constexpr int kRowsPerDegree = 23;
constexpr int kBarInner = 33, kBarOuter = 66;
constexpr int kTickLength = 6;
constexpr int kNumberGap = 4;

// The top one of a line's two bar rows.
int bar_top(int centre_row, int degrees) {
    return degrees > 0 ? centre_row - kRowsPerDegree * degrees - 1 : centre_row - kRowsPerDegree * degrees;
}

// Writes the label at both outer ends of a line whose bars span
// centre_col -/+ `outer`, centred on the bar rows.
void draw_line_labels(Canvas& c, int centre_col, int top, int outer, const std::string& label) {
    const int y = top - kLadderNumber.height / 2;
    draw_text_right(c, centre_col - outer - kNumberGap, y, label, kLadderNumber);
    draw_text(c, centre_col + outer + kNumberGap, y, label, kLadderNumber);
}

void draw_ladder_line(Canvas& c, int centre_col, int centre_row, int degrees) {
    const int top = bar_top(centre_row, degrees);
    for (int side : {-1, 1}) {
        const int inner = centre_col + side * kBarInner, outer = centre_col + side * kBarOuter;
        c.fill_rect(inner, top, outer, top + 1, colour::symbol);
        // The tick: the outermost two columns, continued towards the horizon.
        const int tick_y0 = degrees > 0 ? top + 2 : top - kTickLength;
        c.fill_rect(outer, tick_y0, outer - side, tick_y0 + kTickLength - 1, colour::symbol);
    }
    draw_line_labels(c, centre_col, top, kBarOuter + 1, std::to_string(degrees));
    c.set(centre_col, centre_row - kRowsPerDegree * degrees, colour::symbol);
}

// A ladder with lines every 5 degrees from -limit to +limit (0 excluded),
// and marker pixels on the centre column at the top, centre and bottom rows.
Canvas ladder(int width, int height, int limit) {
    Canvas c(width, height);
    const int centre_col = (width - 1) / 2, centre_row = (height - 1) / 2;
    for (int degrees = -limit; degrees <= limit; degrees += 5)
        if (degrees != 0) draw_ladder_line(c, centre_col, centre_row, degrees);
    c.set(centre_col, 0, colour::symbol);
    c.set(centre_col, centre_row, colour::symbol);
    c.set(centre_col, height - 1, colour::symbol);
    return c;
}

// Heading ticks and labels on a canvas whose horizon line is on rows
// `horizon` and horizon + 1.
void draw_heading_scale(Canvas& c, int horizon) {
    c.fill_rect(0, horizon, c.width() - 1, horizon + 1, colour::symbol);
    const int bottom = horizon + 1;
    for (int h = -190; h <= 185; h += 5) {
        // 19.6 x h is a whole number of pixels for every multiple of 5.
        const int left = 3723 + 196 * h / 10;
        const int heading = (h % 360 + 360) % 360;
        if (heading % 10 != 0) {
            c.fill_rect(left, bottom - 6, left + 1, bottom, colour::tick_five);
            continue;
        }
        const bool short_tick = heading == 100 || heading == 120 || heading == 150 || heading == 240;
        c.fill_rect(left, bottom - (short_tick ? 6 : 11), left + 1, bottom, colour::symbol);
        const std::string label = std::to_string(heading / 10);
        const int x = left + 1 - text_width(label, kHeadingNumber) / 2;
        draw_text(c, x, bottom - 11 - 3 - kHeadingNumber.height, label, kHeadingNumber);
    }
}

}  // namespace

Canvas draw_pitch_ladder() { return ladder(551, 4341, 90); }

Canvas draw_approach_pitch_ladder() {
    constexpr int kCentreCol = 315, kCentreRow = 2170;
    Canvas c(631, 4341);
    for (int degrees = 5; degrees <= 90; degrees += 5) draw_ladder_line(c, kCentreCol, kCentreRow, degrees);
    // The dashed line 3 degrees down: three 24-pixel dashes a side, 33-pixel
    // gaps between them and a 57-pixel gap about the centre.
    const int top = bar_top(kCentreRow, -3);
    constexpr int kDash = 24, kGap = 33, kMiddleGap = 57;
    int outer = 0;
    for (int side : {-1, 1})
        for (int i = 0; i < 3; ++i) {
            const int from = kMiddleGap / 2 + 1 + i * (kDash + kGap);
            outer = from + kDash - 1;
            c.fill_rect(kCentreCol + side * from, top, kCentreCol + side * outer, top + 1, colour::symbol);
        }
    draw_line_labels(c, kCentreCol, top, outer + 1, "-3.00");
    c.set(kCentreCol, 0, colour::symbol);
    return c;
}

Canvas draw_unused_short_ladder() { return ladder(351, 1121, 20); }

Canvas draw_horizon_heading_scale() {
    Canvas c(7449, 363);
    draw_heading_scale(c, 181);
    return c;
}

Canvas draw_approach_horizon_heading_scale() {
    const Canvas normal = draw_horizon_heading_scale();
    Canvas c(7449, 563);
    c.blit(normal, 0, 0, normal.width(), normal.height(), 0, 100);
    return c;
}

}  // namespace bitmaps
