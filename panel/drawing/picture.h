// picture.h - pixel buffers: decoded pictures, rendered frames, text coverage.
//
// Pixels are 0x00RRGGBB, the top row first. In every picture pure black
// (0) is see-through; in a mask it lies outside the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The largest picture the panel makes or reads: 16384 pixels a side and
// 256 MiB of pixels (64 Mi pixels of 4 bytes).
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// Whether a picture of w x h pixels is within those limits (computed in 64
// bits, so that no size wraps); false with *why naming the limit.
bool picture_size_ok(int64_t w, int64_t h, std::string* why);

// Thrown by the Picture constructor for a size beyond the limits: every
// input is checked before, this is the last guard against a wrapped size.
struct PictureTooLarge : std::length_error {
    using std::length_error::length_error;
};

// A picture's width and height, where the pixels are not needed.
struct PictureSize {
    int width = 0, height = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(checked_pixels(w, h), fill) {}
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

private:
    static size_t checked_pixels(int w, int h) {
        std::string why;
        if (w < 0 || h < 0 || !picture_size_ok(w, h, &why)) throw PictureTooLarge(why);
        return static_cast<size_t>(w) * static_cast<size_t>(h);
    }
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
