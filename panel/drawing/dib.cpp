// dib.cpp - 8-bit palette and 24-bit DIB decoding with full validation.
#include "panel/drawing/dib.h"

namespace {

// Decodes uncompressed 8-bit and 24-bit bitmaps into a Picture, refusing bad input with a reason.
// decode_bmp_file checks the file header, strips it and hands the rest to decode_dib with the row
// offset made relative to the bitmap. decode_dib moves forward through header, palette and rows,
// testing each length before reading what it covers. The picture is built locally and moved to
// *out at the end, so a refusal leaves *out as it was. Numbers are assembled byte by byte, low
// byte first, so the data needs no alignment.
uint32_t u32_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns false so that a check can store its reason and leave in one statement; `why` must not be
// null.
bool fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

}  // namespace

bool decode_dib(const uint8_t* data, size_t size, Picture* out, std::string* why, size_t rows_at) {
    if (size < 40) return fail(why, "bitmap data too short for a bitmap header (" + std::to_string(size) + " bytes)");
    const uint32_t header_size = u32_at(data);
    // The fields read below lie within the first 40 bytes and at the same offsets in all three
    // header sizes.
    if (header_size != 40 && header_size != 108 && header_size != 124)
        return fail(why, "not a bitmap header (header size " + std::to_string(header_size) + ", expected 40)");
    if (header_size > size) return fail(why, "bitmap header runs past the end of the data");
    const int32_t width = static_cast<int32_t>(u32_at(data + 4));
    const int32_t raw_height = static_cast<int32_t>(u32_at(data + 8));
    const uint16_t planes = u16_at(data + 12);
    const uint16_t bits = u16_at(data + 14);
    const uint32_t compression = u32_at(data + 16);
    const uint32_t image_size = u32_at(data + 20);
    const uint32_t colours_used = u32_at(data + 32);

    if (planes != 1) return fail(why, "bitmap header has " + std::to_string(planes) + " planes, expected 1");
    if (bits != 8 && bits != 24)
        return fail(why, "unsupported bitmap depth of " + std::to_string(bits) + " bits (8 or 24 are read)");
    if (compression != 0) return fail(why, "compressed bitmap (compression " + std::to_string(compression) + ")");
    // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const int64_t height = raw_height < 0 ? -static_cast<int64_t>(raw_height) : raw_height;
    std::string limit;
    if (width <= 0 || height <= 0 || !picture_size_ok(width, height, &limit))
        return fail(why, "bitmap size " + std::to_string(width) + " x " + std::to_string(raw_height) +
                             " is out of range");

    size_t offset = header_size;
    uint32_t palette[256] = {};
    uint32_t palette_count = 0;
    if (bits == 8) {
        // A count of 0 stands for the full 256 colours of an 8-bit picture.
        palette_count = colours_used == 0 ? 256 : colours_used;
        if (palette_count > 256)
            return fail(why, "bitmap palette of " + std::to_string(colours_used) + " colours (at most 256)");
        // The subtraction cannot wrap, as the header is known to fit, and the count is at most 256
        // here, so the product stays small.
        if (size - offset < palette_count * 4) return fail(why, "bitmap palette is truncated");
        for (uint32_t i = 0; i < palette_count; ++i) {
            const uint8_t* q = data + offset + i * 4;  // blue, green, red, unused
            palette[i] = rgb(q[2], q[1], q[0]);
        }
        offset += palette_count * 4;
    }

    if (rows_at != 0) {
        // Keeping rows_at between the end of the palette and the end of the data also keeps `size
        // - offset` below from wrapping.
        if (rows_at < offset)
            return fail(why, "the rows are said to start at byte " + std::to_string(rows_at) +
                                 " of the bitmap, inside its header and palette (" + std::to_string(offset) + " bytes)");
        if (rows_at > size) return fail(why, "the rows are said to start past the end of the data");
        offset = rows_at;
    }
    // Rounds a row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes with one of padding.
    const int64_t stride = (static_cast<int64_t>(width) * bits + 31) / 32 * 4;
    const int64_t body = stride * height;
    // Zero means the size was not given; any other value must match exactly.
    if (image_size != 0 && image_size != body)
        return fail(why, "bitmap header gives an image size of " + std::to_string(image_size) + " bytes, its rows need " +
                             std::to_string(body));
    // Bytes left over after the rows are accepted.
    if (static_cast<int64_t>(size - offset) < body)
        return fail(why, "bitmap rows are truncated: " + std::to_string(size - offset) + " bytes of " +
                             std::to_string(body));

    Picture p(width, static_cast<int>(height));
    for (int64_t row = 0; row < height; ++row) {
        // `row` counts from the top of the picture. In a bottom-up bitmap 3 rows high, row 0 is
        // stored last, at index 2.
        const int64_t stored = raw_height < 0 ? row : height - 1 - row;
        const uint8_t* src = data + offset + stored * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t colour;
            if (bits == 8) {
                const uint8_t index = src[x];
                // A palette may hold fewer than 256 colours: with 16, index 16 is refused instead
                // of reading an entry that was not supplied.
                if (index >= palette_count)
                    return fail(why, "bitmap pixel (" + std::to_string(x) + ", " + std::to_string(row) +
                                         ") uses colour " + std::to_string(index) + " of a " +
                                         std::to_string(palette_count) + "-colour palette");
                colour = palette[index];
            } else {
                const uint8_t* q = src + x * 3;
                colour = rgb(q[2], q[1], q[0]);
            }
            p.at(x, static_cast<int>(row)) = colour;
        }
    }
    *out = std::move(p);
    return true;
}

bool decode_bmp_file(const uint8_t* data, size_t size, Picture* out, std::string* why) {
    constexpr size_t kFileHeader = 14;
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return fail(why, "not a BMP file (it does not start with 'BM')");
    if (size < kFileHeader + 40)
        return fail(why, "a BMP file of " + std::to_string(size) + " bytes, too short for its headers (54 bytes)");
    const uint32_t rows_at = u32_at(data + 10);
    // This bound keeps the subtraction below from wrapping or giving 0, which decode_dib would
    // take as no offset given. For a 256-colour file with a 40-byte header, 1078 becomes 1064: 40
    // of header and 1024 of palette.
    if (rows_at < kFileHeader + 40)
        return fail(why, "the file header puts the rows at byte " + std::to_string(rows_at) + ", inside the headers");
    return decode_dib(data + kFileHeader, size - kFileHeader, out, why, rows_at - kFileHeader);
}
