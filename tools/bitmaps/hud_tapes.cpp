// hud_tapes.cpp - the speed and altitude tapes, their windows and the digit
// drums that roll over them.
//
// Speed tape: row = 1355 - 2.8 x knots, a tick every 10 kt from 450 to 30,
// a label every 20 kt from 440 to 40. Altitude tape: row = 10095 - 0.2 x
// feet, a tick every 100 ft from 50400 to -1000, a label every 200 ft from
// 50000 to -1000. Drum cells are 20 pixels (12 on the tens-of-feet drum),
// value 10 at the top down to 0 at the bottom, each strip 200 pixels (60)
// taller than its window, so that a drum at a whole value has that cell
// centred on its window's reading line.
#include <string>

#include "hud_lettering.h"
#include "shapes.h"
#include "stroke_font.h"

namespace bitmaps {
namespace {

using namespace lettering;
constexpr int kDrumCell = 20;
constexpr int kMinusGap = 3;  // pixels between an altitude label's leader and its minus sign

int speed_row(int knots) { return 1355 - knots * 28 / 10; }
int altitude_row(int feet) { return 10095 - feet / 5; }

// The one-pixel outline of a readout box: the union of a wide band and a
// taller band at one end, as the tape windows carry it.
struct ReadoutBox {
    int x0, x1, y0, y1;                  // the wide band
    int tall_x0, tall_x1, tall_y0, tall_y1;  // the taller band
    bool inside(int x, int y) const {
        return (x >= x0 && x <= x1 && y >= y0 && y <= y1) ||
               (x >= tall_x0 && x <= tall_x1 && y >= tall_y0 && y <= tall_y1);
    }
};

void draw_readout_box(Canvas& mask, const ReadoutBox& box, Rgb interior) {
    const auto in = [&](int x, int y) { return box.inside(x, y); };
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (in(x, y)) mask.set(x, y, on_outline(x, y, in) ? colour::symbol : interior);
}

// A small solid chevron on the reading line, its tip at (tip_x, row) and
// its base `depth` columns away in the direction `towards` (+1 or -1).
void draw_chevron(Canvas& mask, int tip_x, int row, int towards, int depth) {
    for (int i = 0; i <= depth; ++i) mask.vline(tip_x + towards * i, row - i, row + i, colour::symbol);
}

// A strip of drum digits for a window `window_height` tall: one glyph every
// 20 pixels in the order 0, 9, 8, ... 1, 0 (cell k shows the value 10 - k),
// each centred on the reading line at its value, and beyond both ends the
// digits a turning drum shows next to them (1 above the top 0, 9 below the
// bottom one), as far as the strip reaches.
int first_glyph_top(int window_height) { return (window_height - kDrumDigit.height) / 2; }

Canvas drum_strip(int window_height) {
    Canvas strip(17, window_height + 10 * kDrumCell);
    for (int k = -1; k <= 11; ++k) {
        const char digit[2] = {char('0' + (20 - k) % 10), 0};
        draw_text(strip, kDrumGlyphX, first_glyph_top(window_height) + k * kDrumCell, digit, kDrumDigit);
    }
    return strip;
}

constexpr int kSpeedOnesWindow = 38;
constexpr int kDigitWindow = 21;

}  // namespace

Canvas draw_speed_tape() {
    Canvas tape(54, 1324);
    for (int knots = 30; knots <= 450; knots += 10) tape.hline(43, 51, speed_row(knots), colour::symbol);
    for (int knots = 40; knots <= 440; knots += 20) {
        const std::string label = std::to_string(knots);
        const int row = speed_row(knots);
        draw_text_right(tape, 38, row - kSpeedLabel.height / 2, label, kSpeedLabel);
        // The topmost pixel of the label's first column is a shade lighter,
        // where the symbol generator's beam starts the label.
        const int x = 38 - text_width(label, kSpeedLabel) + 1;
        for (int y = row - 5; y <= row + 5; ++y)
            if (tape.at(x, y) == colour::symbol) {
                tape.set(x, y, colour::label_light);
                break;
            }
    }
    return tape;
}

Canvas draw_speed_tape_mask() {
    Canvas mask(62, 191);
    mask.fill_rect(0, 2, 51, 188, colour::window);
    mask.fill_rect(0, 0, 53, 1, colour::symbol);
    mask.fill_rect(0, 189, 53, 190, colour::symbol);
    mask.fill_rect(52, 0, 53, 190, colour::symbol);
    draw_readout_box(mask, {0, 46, 84, 106, 30, 46, 76, 114}, colour::see_through);
    draw_chevron(mask, 48, 95, +1, 3);
    return mask;
}

Canvas draw_altitude_tape() {
    Canvas tape(74, 10390);
    for (int feet = -1000; feet <= 50400; feet += 100) tape.hline(10, 18, altitude_row(feet), colour::symbol);
    for (int feet = -1000; feet <= 50000; feet += 200) {
        const std::string label = std::to_string(feet);
        const int row = altitude_row(feet);
        draw_text_right(tape, 58, row - kAltitudeLabel.height / 2, label, kAltitudeLabel);
        // A leader along the tick's row joins the tick to the label's first
        // stroke; before a minus sign, which lies on that row, it stops short
        // by a gap, so that the sign reads as a sign and not as the leader.
        int joint = 19;
        while (tape.at(joint, row) == colour::see_through) ++joint;
        const int leader_end = joint - 1 - (feet < 0 ? kMinusGap : 0);
        if (leader_end >= 19) tape.hline(19, leader_end, row, colour::symbol);
    }
    return tape;
}

Canvas draw_altitude_tape_mask() {
    Canvas mask(84, 191);
    mask.fill_rect(10, 2, 80, 188, colour::window);
    mask.fill_rect(0, 0, 80, 1, colour::symbol);
    mask.fill_rect(0, 189, 80, 190, colour::symbol);
    mask.fill_rect(8, 0, 9, 190, colour::symbol);
    // Black inside, as in the speed window: the tape's labels would
    // otherwise run through the drum digits.
    draw_readout_box(mask, {15, 83, 84, 106, 59, 83, 76, 114}, colour::see_through);
    draw_chevron(mask, 13, 95, -1, 3);
    return mask;
}

Canvas draw_speed_drum_ones() { return drum_strip(kSpeedOnesWindow); }

Canvas draw_speed_drum_ones_mask() {
    Canvas mask = plain_window(17, kSpeedOnesWindow);
    mask.set(0, 37, colour::see_through);
    mask.set(16, 37, colour::see_through);
    return mask;
}

Canvas draw_speed_drum_tens() { return drum_strip(kDigitWindow); }
Canvas draw_digit_drum() { return drum_strip(kDigitWindow); }

Canvas draw_altitude_drum_ten_thousands() {
    const Canvas digits = drum_strip(kDigitWindow);
    Canvas strip(17, digits.height());
    auto cell_top = [](int k) { return k * kDrumCell; };
    const int glyph_top = first_glyph_top(kDigitWindow);
    // Cells 0 to 2 (values 10, 9, 8) stay empty. Cell 3, value 7: the minus
    // sign, on the glyphs' middle rows.
    const int minus_top = glyph_top + cell_top(3) + kDrumDigit.height / 2;
    strip.fill_rect(kDrumGlyphX, minus_top, kDrumGlyphX + 10, minus_top + 1, colour::symbol);
    // Cell 4, value 6: the lower part of a 6, the drum's upper edge cutting it.
    draw_text(strip, kDrumGlyphX, glyph_top + cell_top(4), "6", kDrumDigit);
    strip.fill_rect(0, cell_top(4), 16, glyph_top + cell_top(4) + kDrumDigit.height / 2, colour::see_through);
    // Cells 5 to 9: the digits 5 to 1, exactly as on the plain digit drum.
    strip.blit(digits, 0, cell_top(5), 17, 5 * kDrumCell, 0, cell_top(5));
    // Cell 10, value 0: a diagonally hatched block in the digit's box.
    const int top = glyph_top + cell_top(10), bottom = top + kDrumDigit.height - 1;
    const int left = kDrumGlyphX, right = kDrumGlyphX + kDrumDigit.width - 1;
    strip.frame_rect(left, top, right, bottom, colour::symbol);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if ((x + y) % 4 == 0) strip.set(x, y, colour::symbol);
    return strip;
}

Canvas draw_altitude_drum_ten_thousands_mask() {
    Canvas mask = plain_window(15, kDigitWindow);
    mask.fill_rect(0, 0, 1, kDigitWindow - 1, colour::symbol);
    return mask;
}

Canvas draw_altitude_drum_tens() {
    static const char* const kGroups[] = {"20", "00", "80", "60", "40", "20", "00", "80"};
    Canvas strip(22, 97);
    const int x = (22 - text_width("00", kTensOfFeetDigit)) / 2;
    for (int k = 0; k < 8; ++k) draw_text(strip, x, 1 + 12 * k, kGroups[k], kTensOfFeetDigit);
    return strip;
}

}  // namespace bitmaps
