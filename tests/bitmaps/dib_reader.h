// dib_reader.h - reads a Windows .bmp file for the bitmap tests: checks its
// headers and gives the pixels as RGB, top row first.
//
//   DibFile f = read_dib(path);
//   ASSERT_TRUE(f.error.empty()) << f.error;
//   if (f.at(x, y) == kGreen) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};
std::string describe(Rgb c);  // "(r, g, b)"

struct DibFile {
    std::string error;  // empty when the file is a valid uncompressed DIB
    std::vector<uint8_t> bytes;
    // BITMAPINFOHEADER fields.
    uint32_t header_size = 0;
    int32_t width = 0, height = 0;  // height as stored: positive means bottom-up
    uint16_t planes = 0, bits = 0;
    uint32_t compression = 0, image_size = 0, colours_used = 0;
    std::vector<Rgb> palette;  // 8-bit files
    std::vector<Rgb> pixels;   // width x |height|, top row first

    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Reads and checks the file: "BM", sizes and offsets consistent, a 40-byte
// header, one plane, no compression, 8 bits with a 256-entry palette or 24.
DibFile read_dib(const std::string& path);
DibFile parse_dib(std::vector<uint8_t> bytes);

// Paths of the committed files, from the source tree.
std::string hud_bitmap_path(const std::string& file);
std::string gps_bitmap_path(const std::string& file);
