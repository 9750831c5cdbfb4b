// panel_backgrounds.cpp - the example aircraft's instrument window background.
#include "panel_backgrounds.h"

#include "stroke_font.h"

namespace bitmaps {
namespace {

constexpr int kWidth = 280, kHeight = 300;
// The GPS dial's place in the window, as the example panel.cfg puts it.
constexpr int kDialX = 15, kDialY = 20, kDialSize = 250;

constexpr Rgb kPanelTop{74, 78, 86};
constexpr Rgb kPanelBottom{52, 55, 62};
constexpr Rgb kBevelLight{112, 117, 126};
constexpr Rgb kBevelDark{28, 30, 34};
constexpr Rgb kRecess{22, 23, 26};
constexpr Rgb kScrewRim{40, 42, 46};
constexpr Rgb kScrewHead{138, 140, 146};
constexpr Rgb kPlacard{214, 212, 200};

Rgb mix(Rgb a, Rgb b, int step, int steps) {
    const auto m = [&](int x, int y) { return static_cast<uint8_t>(x + (y - x) * step / steps); };
    return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A slotted screw head centred on pixel (cx, cy).
void draw_screw(Canvas& c, int cx, int cy) {
    c.ring(2 * cx + 1, 2 * cy + 1, 0, 12, kScrewRim);
    c.ring(2 * cx + 1, 2 * cy + 1, 0, 9, kScrewHead);
    c.line(cx - 3, cy + 2, cx + 3, cy - 2, kScrewRim);
}

}  // namespace

Canvas draw_instrument_window() {
    Canvas c(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) c.hline(0, kWidth - 1, y, mix(kPanelTop, kPanelBottom, y, kHeight - 1));
    // The panel's edge: light above and left, dark below and right.
    c.hline(0, kWidth - 1, 0, kBevelLight);
    c.vline(0, 0, kHeight - 1, kBevelLight);
    c.hline(0, kWidth - 1, kHeight - 1, kBevelDark);
    c.vline(kWidth - 1, 0, kHeight - 1, kBevelDark);
    // The recess the dial sits in: dark above and left, light below and right.
    const int x0 = kDialX - 4, y0 = kDialY - 4, x1 = kDialX + kDialSize + 3, y1 = kDialY + kDialSize + 3;
    c.fill_rect(x0, y0, x1, y1, kRecess);
    for (int k = 0; k < 2; ++k) {
        c.hline(x0 + k, x1 - k, y0 + k, kBevelDark);
        c.vline(x0 + k, y0 + k, y1 - k, kBevelDark);
        c.hline(x0 + k, x1 - k, y1 - k, kBevelLight);
        c.vline(x1 - k, y0 + k, y1 - k, kBevelLight);
    }
    draw_screw(c, 7, 7);
    draw_screw(c, kWidth - 8, 7);
    draw_screw(c, 7, kHeight - 8);
    draw_screw(c, kWidth - 8, kHeight - 8);
    const TextStyle letters{11, 8, 1, 3, kPlacard};
    const char* placard = "GPS  BRG  DIST";
    draw_text(c, (kWidth - text_width(placard, letters)) / 2, kDialY + kDialSize + 12, placard, letters);
    return c;
}

const PanelBackground kPanelBackgrounds[] = {
    {"examples/aircraft/panel/instruments.bmp", 24, draw_instrument_window},
};
const int kPanelBackgroundCount = sizeof kPanelBackgrounds / sizeof kPanelBackgrounds[0];

}  // namespace bitmaps
