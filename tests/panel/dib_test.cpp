// dib_test.cpp - bitmap resource decoding: 8-bit and 24-bit, row order, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "panel/drawing/dib.h"

namespace {

// Builds bitmaps in memory byte by byte, decodes them and checks the pixels or the reason for a
// refusal. dib() makes a resource body of header, palette and rows, and bmp_file() puts a file
// header in front of such a body. The palette gives red, green and blue different multiples of the
// index, so a swapped channel or a wrong index shows as a wrong colour. The refusal tests mostly
// start from a good bitmap and spoil one thing.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Low byte first, like put32. Both overwrite bytes that must already exist, as [] doesn't check
// the range.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A bitmap resource body: header, palette, rows as stored (first stored row first).
std::vector<uint8_t> dib(int width, int height, int bits, int palette_entries, const std::vector<uint8_t>& rows,
                         uint32_t image_size = 0) {
    // The vector starts as zeros, so fields not written below stay 0, among them the compression
    // at byte 16, where 0 means uncompressed.
    std::vector<uint8_t> b(40 + palette_entries * 4);
    put32(b, 0, 40);
    put32(b, 4, static_cast<uint32_t>(width));
    // A negative height keeps its bit pattern: -2 is stored as 0xFFFFFFFE.
    put32(b, 8, static_cast<uint32_t>(height));
    put16(b, 12, 1);
    put16(b, 14, static_cast<uint16_t>(bits));
    put32(b, 20, image_size);
    put32(b, 32, static_cast<uint32_t>(bits == 8 ? palette_entries : 0));
    for (int i = 0; i < palette_entries; ++i) {
        b[40 + i * 4] = static_cast<uint8_t>(i * 3);      // blue
        b[40 + i * 4 + 1] = static_cast<uint8_t>(i * 2);  // green
        b[40 + i * 4 + 2] = static_cast<uint8_t>(i);      // red
    }
    // Rows are added as given, so the caller pads each to a multiple of 4 bytes.
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Must match the palette written by dib(): index 5 is red 5, green 10, blue 15.
uint32_t palette_colour(int i) { return rgb(i, i * 2, i * 3); }

TEST(DibDecoding, EightBitRowsAreStoredBottomUpAndPadded) {
    // 3 x 2 picture: stride 4. Stored first: the bottom row (indices 4 5 6).
    const std::vector<uint8_t> rows = {4, 5, 6, 0, 1, 2, 3, 0};
    const std::vector<uint8_t> data = dib(3, 2, 8, 8, rows);
    Picture p;
    std::string why;
    ASSERT_TRUE(decode_dib(data.data(), data.size(), &p, &why)) << why;
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    // Palette indices with the top row first, the reverse of the stored order.
    const int expected[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(p.at(x, y), palette_colour(expected[y][x])) << x << "," << y;
}

TEST(DibDecoding, NegativeHeightMeansTopDown) {
    // One pixel a row still takes 4 bytes, three of them padding.
    const std::vector<uint8_t> rows = {1, 0, 0, 0, 2, 0, 0, 0};
    const std::vector<uint8_t> data = dib(1, -2, 8, 4, rows);
    Picture p;
    std::string why;
    ASSERT_TRUE(decode_dib(data.data(), data.size(), &p, &why)) << why;
    EXPECT_EQ(p.at(0, 0), palette_colour(1));
    EXPECT_EQ(p.at(0, 1), palette_colour(2));
}

TEST(DibDecoding, TwentyFourBitPixelsAreBlueGreenRed) {
    // 2 x 1: stride 8 (6 bytes of pixels, 2 of padding).
    const std::vector<uint8_t> rows = {1, 2, 3, 10, 20, 30, 0, 0};
    // The image size counts the padding: 6 bytes of pixels and 2 more make 8.
    const std::vector<uint8_t> data = dib(2, 1, 24, 0, rows, 8);
    Picture p;
    std::string why;
    ASSERT_TRUE(decode_dib(data.data(), data.size(), &p, &why)) << why;
    EXPECT_EQ(p.at(0, 0), rgb(3, 2, 1));
    EXPECT_EQ(p.at(1, 0), rgb(30, 20, 10));
}

TEST(DibDecoding, RefusesWhatItCannotReadWithAReason) {
    // 64 bytes: a header of 40, a palette of 4 x 4 and two rows of 4.
    const std::vector<uint8_t> good = dib(2, 2, 8, 4, {0, 1, 0, 0, 2, 3, 0, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 20), "too short for a bitmap header"});
    {
        auto d = good;
        put32(d, 0, 12);
        cases.push_back({"old header", d, "not a bitmap header"});
    }
    {
        auto d = good;
        put16(d, 14, 4);
        cases.push_back({"4-bit", d, "unsupported bitmap depth of 4 bits"});
    }
    {
        auto d = good;
        // 1 at byte 16 is the 8-bit run-length compression.
        put32(d, 16, 1);
        cases.push_back({"RLE", d, "compressed bitmap"});
    }
    {
        auto d = good;
        put16(d, 12, 2);
        cases.push_back({"planes", d, "planes, expected 1"});
    }
    {
        auto d = good;
        put32(d, 4, 0);
        cases.push_back({"zero width", d, "out of range"});
    }
    {
        auto d = good;
        // Two rows of 4 bytes need 8. A size of 0 is accepted, as dib() leaves it by default.
        put32(d, 20, 12);
        cases.push_back({"image size", d, "image size of 12 bytes, its rows need 8"});
    }
    {
        auto d = good;
        d.resize(d.size() - 1);
        cases.push_back({"truncated rows", d, "rows are truncated: 7 bytes of 8"});
    }
    {
        auto d = good;
        // More colours than the 256 an 8-bit index can reach.
        put32(d, 32, 300);
        cases.push_back({"palette too big", d, "palette of 300 colours"});
    }
    {
        auto d = good;
        // Leaves two of the four colours and no rows at all; the palette has to be the one
        // reported.
        d.resize(40 + 8);
        cases.push_back({"truncated palette", d, "palette is truncated"});
    }
    {
        auto d = good;
        d[40 + 16 + 1] = 9;  // first stored row, second pixel: beyond the 4 colours
        cases.push_back({"index", d, "uses colour 9 of a 4-colour palette"});
    }
    for (const Case& c : cases) {
        Picture p;
        std::string why;
        EXPECT_FALSE(decode_dib(c.data.data(), c.data.size(), &p, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

// A .bmp file of `body` (a bitmap as dib() makes it), its rows `gap` bytes past the palette.
std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& body, size_t rows_in_body, size_t gap) {
    std::vector<uint8_t> b(14, 0);
    b[0] = 'B', b[1] = 'M';
    b.insert(b.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(rows_in_body));
    // Filler unlike the pixels, so rows read straight after the palette would give wrong colours.
    b.insert(b.end(), gap, 0xEE);
    b.insert(b.end(), body.begin() + static_cast<std::ptrdiff_t>(rows_in_body), body.end());
    // The size is taken after all the inserts. The offset at byte 10 counts from the start of the
    // file: a 40-byte header without gap puts the rows at 54.
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(14 + rows_in_body + gap));
    return b;
}

TEST(BmpFiles, RowsAreReadWhereTheFileHeaderPutsThem) {
    const std::vector<uint8_t> rows = {1, 2, 3, 10, 20, 30, 0, 0};
    const std::vector<uint8_t> body = dib(2, 1, 24, 0, rows, 8);
    for (size_t gap : {0u, 2u, 100u}) {
        const std::vector<uint8_t> file = bmp_file(body, 40, gap);
        Picture p;
        std::string why;
        ASSERT_TRUE(decode_bmp_file(file.data(), file.size(), &p, &why)) << "gap " << gap << ": " << why;
        EXPECT_EQ(p.at(0, 0), rgb(3, 2, 1)) << "gap " << gap;
        EXPECT_EQ(p.at(1, 0), rgb(30, 20, 10)) << "gap " << gap;
    }
    // An 8-bit one: the gap lies after the palette.
    const std::vector<uint8_t> eight = dib(2, 1, 8, 4, {3, 1, 0, 0});
    // 56 bytes of header and palette, so the rows start at 14 + 56 + 12 = 82.
    const std::vector<uint8_t> file = bmp_file(eight, 40 + 16, 12);
    Picture p;
    std::string why;
    ASSERT_TRUE(decode_bmp_file(file.data(), file.size(), &p, &why)) << why;
    EXPECT_EQ(p.at(0, 0), palette_colour(3));
    EXPECT_EQ(p.at(1, 0), palette_colour(1));
}

TEST(BmpFiles, RefusesWithTheReasonThatHolds) {
    const std::vector<uint8_t> good = bmp_file(dib(2, 1, 8, 4, {3, 1, 0, 0}), 40 + 16, 0);
    // Copies the good file, whose rows start at byte 70, and changes only that offset.
    auto at = [&](uint32_t offset) {
        auto d = good;
        for (size_t i = 0; i < 4; ++i) d.at(10 + i) = static_cast<uint8_t>(offset >> (8 * i));
        return d;
    };
    // "PK" is four bytes long yet is refused for its first letters, so the signature is judged
    // before the length. Offset 62 lies past the 54 bytes of headers but within the palette, which
    // ends at 70.
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        const char* reason;
    } cases[] = {
        {"not BM", std::vector<uint8_t>{'P', 'K', 3, 4}, "not a BMP file (it does not start with 'BM')"},
        {"BM and too short", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         "a BMP file of 30 bytes, too short for its headers (54 bytes)"},
        {"rows inside the file header", at(10), "puts the rows at byte 10, inside the headers"},
        {"rows inside the palette", at(14 + 40 + 8), "inside its header and palette (56 bytes)"},
        {"rows past the end", at(5000), "the rows are said to start past the end"},
    };
    for (const auto& c : cases) {
        Picture p;
        std::string why;
        EXPECT_FALSE(decode_bmp_file(c.data.data(), c.data.size(), &p, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

}  // namespace
