// panel_backgrounds.h - the backgrounds of the example aircraft's panel
// windows (examples/aircraft/panel/), drawn like the modules' bitmaps.
#pragma once

#include "canvas.h"

namespace bitmaps {

struct PanelBackground {
    const char* path;  // relative to the source tree
    int bits;          // 24
    Canvas (*draw)();
};

extern const PanelBackground kPanelBackgrounds[];
extern const int kPanelBackgroundCount;

// The instrument window: a 280 x 300 panel with a recess for the GPS dial
// at (15, 20), 250 x 250, four screws and a placard.
Canvas draw_instrument_window();

}  // namespace bitmaps
