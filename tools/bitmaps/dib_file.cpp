// dib_file.cpp - the bitmap file encoder.
#include "dib_file.h"

#include <algorithm>

namespace bitmaps {
namespace {

// encode_dib chooses an encoder by bit depth, and both encoders append headers, an optional
// palette and then the pixel rows to one byte vector. Nothing is patched afterwards, so
// put_headers works out every size and offset before any pixel is written. Those figures hold only
// because the encoders pad their rows to the same row_stride the headers use. An empty vector
// means failure.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteEntries = 256;

// Low byte first, whatever the host's byte order: 0x4D42 goes out as 42 4D, the letters B and M.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Rounds the row's bits up to whole 32-bit words, in bytes: 125 pixels at 24 bits are 3000 bits,
// giving 3031 / 32 * 4 = 376, one more than the 375 bytes of colour.
uint32_t row_stride(int width, int bits) { return (uint32_t(width) * uint32_t(bits) + 31) / 32 * 4; }

void put_headers(std::vector<uint8_t>& out, const Canvas& picture, int bits, uint32_t palette_bytes) {
    const uint32_t image_size = row_stride(picture.width(), bits) * uint32_t(picture.height());
    // With the 1024-byte palette the pixels start at 14 + 40 + 1024 = 1078, without one at 54.
    const uint32_t pixels_at = kFileHeaderSize + kInfoHeaderSize + palette_bytes;
    put16(out, 0x4D42);  // "BM"
    put32(out, pixels_at + image_size);
    put32(out, 0);
    put32(out, pixels_at);
    put32(out, kInfoHeaderSize);
    put32(out, uint32_t(picture.width()));
    put32(out, uint32_t(picture.height()));  // positive: bottom-up
    put16(out, 1);                           // planes
    put16(out, uint32_t(bits));
    put32(out, 0);  // BI_RGB
    put32(out, image_size);
    put32(out, 0);  // pixels per metre, x and y: unspecified
    put32(out, 0);
    put32(out, bits == 8 ? kPaletteEntries : 0);
    put32(out, 0);
}

std::vector<uint8_t> encode8(const Canvas& picture, std::string* error) {
    std::vector<uint32_t> colours;
    for (Rgb p : picture.pixels()) colours.push_back(p.packed());
    // std::unique removes only neighbouring duplicates, so the sort must come first. It also gives
    // the order that the binary search for each pixel relies on.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    // Stopping here keeps every palette index within 0 to 255, so the narrowing to one byte below
    // loses nothing.
    if (colours.size() > kPaletteEntries) {
        if (error) *error = std::to_string(colours.size()) + " colours do not fit a 256-entry palette";
        return {};
    }
    std::vector<uint8_t> out;
    put_headers(out, picture, 8, kPaletteEntries * 4);
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        // Unused entries are written as black, because the headers were given the size of a full
        // palette.
        const uint32_t c = i < colours.size() ? colours[i] : 0;
        out.push_back(uint8_t(c));        // blue
        out.push_back(uint8_t(c >> 8));   // green
        out.push_back(uint8_t(c >> 16));  // red
        out.push_back(0);
    }
    const uint32_t stride = row_stride(picture.width(), 8);
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t c = picture.at(x, y).packed();
            // Each pixel's colour was collected above, so lower_bound lands on an exact match and
            // its position is the palette index.
            out.push_back(uint8_t(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin()));
        }
        for (uint32_t pad = uint32_t(picture.width()); pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> encode24(const Canvas& picture) {
    std::vector<uint8_t> out;
    put_headers(out, picture, 24, 0);
    const uint32_t stride = row_stride(picture.width(), 24);
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb p = picture.at(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        // Counted in bytes rather than pixels, hence the factor 3.
        for (uint32_t pad = uint32_t(picture.width()) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> encode_dib(const Canvas& picture, int bits_per_pixel, std::string* error) {
    if (bits_per_pixel == 8) return encode8(picture, error);
    if (bits_per_pixel == 24) return encode24(picture);
    if (error) *error = "unsupported bit depth " + std::to_string(bits_per_pixel);
    return {};
}

}  // namespace bitmaps
