// picture.h - pixel buffers: decoded pictures, rendered frames, text coverage.
//
// Pixels are 0x00RRGGBB, the top row first. In every picture pure black
// (0) is see-through; in a mask it lies outside the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}
inline int red_of(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
inline int green_of(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
inline int blue_of(uint32_t c) { return static_cast<int>(c & 0xFF); }

// A record colour (0x00BBGGRR, red in the low byte) as a pixel.
inline uint32_t from_record_colour(uint32_t bgr) {
    return rgb(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF), static_cast<int>(bgr >> 16 & 0xFF));
}

// A rendered text: how much of each pixel of its box the text covers, 0..255.
// A text taller than its box overflows it evenly above and below: `top` is
// then negative, the coverage's first row relative to the box's.
struct Coverage {
    int width = 0;
    int height = 0;
    int top = 0;
    std::vector<uint8_t> alpha;
};
