// dib_reader.cpp - the test's own bitmap file reader.
#include "dib_reader.h"

#include <fstream>
#include <iterator>

namespace {

// Reads two bytes, low byte first, with no bounds check, so the caller must know that at + 1 is
// inside the vector.
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

}  // namespace

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

DibFile parse_dib(std::vector<uint8_t> bytes) {
    DibFile f;
    f.bytes = std::move(bytes);
    const std::vector<uint8_t>& b = f.bytes;
    // Returns a copy of f as filled so far, so a failed result still carries the bytes and the
    // header fields read before the failure.
    auto fail = [&f](const std::string& why) {
        f.error = why;
        return f;
    };
    // Has to come first: the header reads below go up to byte 49 and don't check the length
    // themselves.
    if (b.size() < 54) return fail("shorter than its headers");
    if (b[0] != 'B' || b[1] != 'M') return fail("no BM signature");
    if (u32(b, 2) != b.size()) return fail("file size field " + std::to_string(u32(b, 2)) + " is not the size");
    const uint32_t pixels_at = u32(b, 10);
    f.header_size = u32(b, 14);
    f.width = int32_t(u32(b, 18));
    f.height = int32_t(u32(b, 22));
    f.planes = uint16_t(u16(b, 26));
    f.bits = uint16_t(u16(b, 28));
    f.compression = u32(b, 30);
    f.image_size = u32(b, 34);
    f.colours_used = u32(b, 46);
    if (f.header_size != 40) return fail("header size " + std::to_string(f.header_size));
    if (f.width <= 0 || f.height <= 0) return fail("not a bottom-up picture of positive size");
    if (f.planes != 1 || f.compression != 0) return fail("planes or compression");
    if (f.bits != 8 && f.bits != 24) return fail("bit depth " + std::to_string(f.bits));
    // A zero count in an 8-bit file stands for the full 256 colours, which puts the pixels at 54 +
    // 4 x 256 = 1078; a 24-bit file has them at 54.
    const size_t palette_entries = f.bits == 8 ? (f.colours_used ? f.colours_used : 256) : 0;
    if (f.bits == 8 && palette_entries != 256) return fail("palette of " + std::to_string(palette_entries));
    if (pixels_at != 54 + 4 * palette_entries) return fail("pixel offset " + std::to_string(pixels_at));
    // Rows are padded to a multiple of 4 bytes: 17 pixels of 24 bits are 408 bits, (408 + 31) / 32
    // = 13 words, so 52 bytes of which 51 are used.
    const size_t stride = (size_t(f.width) * f.bits + 31) / 32 * 4;
    if (f.image_size != stride * size_t(f.height)) return fail("image size field");
    // The loops below index without checks and rely on this exact size.
    if (b.size() != pixels_at + stride * size_t(f.height)) return fail("pixel data size");
    for (size_t i = 0; i < palette_entries; ++i) {
        const size_t at = 54 + 4 * i;
        f.palette.push_back({b[at + 2], b[at + 1], b[at]});
    }
    f.pixels.resize(size_t(f.width) * size_t(f.height));
    for (int y = 0; y < f.height; ++y) {
        // With height 38, y = 0 reads stored row 37, the last in the file.
        const size_t row = pixels_at + stride * size_t(f.height - 1 - y);  // bottom-up
        for (int x = 0; x < f.width; ++x) {
            Rgb& p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
            // The index is one byte and the palette has 256 entries, so the lookup stays in range.
            if (f.bits == 8) p = f.palette[b[row + size_t(x)]];
            else p = {b[row + 3 * size_t(x) + 2], b[row + 3 * size_t(x) + 1], b[row + 3 * size_t(x)]};
        }
        for (size_t pad = size_t(f.width) * f.bits / 8; pad < stride; ++pad)
            if (b[row + pad] != 0) return fail("non-zero row padding");
    }
    return f;
}

DibFile read_dib(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        DibFile f;
        f.error = "cannot open " + path;
        return f;
    }
    // Stream buffer iterators take raw bytes without skipping whitespace; an empty file then fails
    // the length check in parse_dib.
    return parse_dib(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::string hud_bitmap_path(const std::string& file) { return std::string(SOURCE_ROOT) + "/hud/bitmaps/" + file; }
std::string gps_bitmap_path(const std::string& file) { return std::string(SOURCE_ROOT) + "/gps/bitmaps/" + file; }
