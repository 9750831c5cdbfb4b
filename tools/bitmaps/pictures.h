// pictures.h - the table of every bitmap the drawing program writes: its
// resource id, file, bit depth and the function that draws it.
#pragma once

#include <cstdint>

#include "canvas.h"

namespace bitmaps {

// The colours of the instruments.
namespace colour {
constexpr Rgb see_through{0, 0, 0};
constexpr Rgb window{1, 1, 1};
constexpr Rgb symbol{70, 253, 99};       // the HUD symbol green
constexpr Rgb symbol_dim{66, 241, 95};   // heading bug, track and bearing pointers
constexpr Rgb tick_five{68, 247, 97};    // heading scales' 5-degree ticks
constexpr Rgb label_light{116, 237, 95}; // a few speed tape label pixels
constexpr Rgb gps_face{12, 12, 12};
constexpr Rgb gps_text{117, 101, 97};
constexpr Rgb gps_index{162, 150, 150};
}  // namespace colour

struct Picture {
    uint32_t id;
    const char* folder;  // "hud" or "gps"
    const char* file;    // file name inside <folder>/bitmaps/
    int bits;            // 8 or 24
    Canvas (*draw)();
};

// Every picture, in resource id order within each module.
extern const Picture kPictures[];
extern const int kPictureCount;

// Drawing functions, one per picture, grouped by the file that holds them.
Canvas draw_gps_dial_face();
Canvas draw_gps_bearing_needle();
Canvas draw_gps_index_mark();

}  // namespace bitmaps
