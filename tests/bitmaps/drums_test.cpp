// drums_test.cpp - the digit drums: cells of 20 pixels (12 on the
// tens-of-feet drum) from the value 10 at the top to 0 at the bottom, the
// digits in that order, each centred on its window's reading line at its
// value, the shared strip, the ten-thousands strip's special cells, and the
// drum windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "expected_bitmaps.h"
#include "hud_lettering.h"
#include "lettering_check.h"
#include "picture_checks.h"

namespace {

using bitmaps::lettering::kDrumDigit;
using bitmaps::lettering::kDrumGlyphX;
using bitmaps::lettering::kTensOfFeetDigit;

std::string digit_of_cell(int k) { return std::to_string((10 - k) % 10); }

// The top row of the first glyph: the glyphs stand centred on the reading
// line of a 21-pixel window (the tens and shared strips) and, half a pixel
// above it, of the ones drum's 38-pixel window.
constexpr int kDigitTop = 2;
constexpr int kOnesTop = 10;

// A whole strip of cells: cell k holds text(k) with its top at first + 20k.
void expect_digit_strip(uint32_t id, int first_top) {
    const DibFile& f = hud_bitmap(id);
    ASSERT_TRUE(f.error.empty()) << f.error;
    static_assert(kDrumDigit.height == 17);
    for (int k = 0; k <= 10; ++k) {
        const Box cell{0, first_top - 2 + 20 * k, f.width - 1, first_top + 17 + 20 * k};
        EXPECT_TRUE(drawn_as(f, cell, [&](bitmaps::Canvas& c, int ox, int oy) {
            bitmaps::draw_text(c, kDrumGlyphX - ox, first_top + 20 * k - oy, digit_of_cell(k), kDrumDigit);
        })) << std::hex << id << std::dec << " cell " << k;
        // The glyph is 17 pixels tall, from first_top + 20k.
        const Box drawn = drawn_box_in(f, cell);
        EXPECT_EQ(drawn.y0, first_top + 20 * k) << "cell " << k;
        EXPECT_EQ(drawn.y1, first_top + 20 * k + 16) << "cell " << k;
        // It fits the 15-pixel windows that show this strip.
        EXPECT_LE(drawn.x1, 14) << "cell " << k;
    }
}

TEST(Drums, SpeedOnesStripHoldsZeroToOneDownwardsEvery20PixelsFromRow10) { expect_digit_strip(0x2033, kOnesTop); }

TEST(Drums, DigitStripHoldsZeroToOneDownwardsEvery20PixelsFromRow2) {
    expect_digit_strip(0x2036, kDigitTop);
    expect_digit_strip(0x2040, kDigitTop);
}

// Ten cells on, a strip shows the same digit; beyond its two zeros it goes
// on with the digits a turning drum shows next to them (a 1 above the top
// one, a 9 below the bottom one), as far as its window reaches.
TEST(Drums, StripsRepeatTenCellsOn) {
    for (uint32_t id : {0x2033u, 0x2036u, 0x2040u}) {
        const DibFile& f = hud_bitmap(id);
        ASSERT_TRUE(f.error.empty()) << f.error;
        for (int y = 0; y + 200 < f.height; ++y) EXPECT_TRUE(same_block(f, 0, y, f, 0, y + 200, 17, 1)) << std::hex << id << std::dec << " row " << y;
    }
    const DibFile& ones = hud_bitmap(0x2033);
    EXPECT_GT(count_other(ones, {0, 0, 16, kOnesTop - 3}, colour::black), 0) << "the foot of the 1 above the top 0";
    EXPECT_GT(count_other(ones, {0, kOnesTop + 217, 16, ones.height - 1}, colour::black), 0) << "the 9 below the bottom 0";
}

TEST(Drums, SharedStripIsTheTensStripPixelForPixel) {
    const DibFile& tens = hud_bitmap(0x2036);
    const DibFile& shared = hud_bitmap(0x2040);
    ASSERT_TRUE(tens.error.empty() && shared.error.empty());
    EXPECT_TRUE(tens.pixels == shared.pixels);
    // The ones strip carries the same glyphs, eight rows lower.
    const DibFile& ones = hud_bitmap(0x2033);
    for (int k = 0; k <= 10; ++k)
        EXPECT_TRUE(same_block(ones, 0, kOnesTop + 20 * k, tens, 0, kDigitTop + 20 * k, 17, 17)) << k;
    // Every cell differs from every other but the two zeros.
    for (int a = 0; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            EXPECT_EQ(same_block(tens, 0, 20 * a, tens, 0, 20 * b, 17, 20), a == 0 && b == 10) << a << " and " << b;
}

TEST(Drums, TenThousandsStripBlanksMinusPartSixDigitsAndHatching) {
    const DibFile& f = hud_bitmap(0x2070);
    const DibFile& digits = hud_bitmap(0x2036);
    ASSERT_TRUE(f.error.empty() && digits.error.empty());
    // Values 10, 9 and 8: empty cells.
    EXPECT_EQ(count_other(f, {0, 0, 16, 59}, colour::black), 0);
    // Value 7: the minus sign, an 11 x 2 bar on the middle rows of its cell's glyph box.
    EXPECT_EQ(drawn_box_in(f, {0, 60, 16, 79}), (Box{kDrumGlyphX, 70, kDrumGlyphX + 10, 71}));
    EXPECT_EQ(count(f, {0, 60, 16, 79}, colour::green), 22);
    // Value 6: the lower part of a 6 - rows of the digit strip's 6, the top ones blank.
    int shown = 0;
    for (int y = 80; y < 100; ++y) {
        const bool blank = count_other(f, {0, y, 16, y}, colour::black) == 0;
        if (!blank) {
            EXPECT_TRUE(same_block(f, 0, y, digits, 0, y, 17, 1)) << "row " << y;
        }
        if (!blank) ++shown;
        if (y <= kDigitTop + 80 + 8) {
            EXPECT_TRUE(blank) << "row " << y;
        }
    }
    EXPECT_GE(shown, 5);
    EXPECT_TRUE(count_other(digits, {0, kDigitTop + 80, 16, kDigitTop + 88}, colour::black) > 0)
        << "the 6's upper part is cut off";
    // Values 5 to 1: the digit strip's cells, pixel for pixel.
    EXPECT_TRUE(same_block(f, 0, 100, digits, 0, 100, 17, 100));
    // Value 0: a hatched block - diagonal lines inside its frame.
    const Box block = drawn_box_in(f, {0, 200, 16, f.height - 1});
    EXPECT_GE(block.x1 - block.x0, 8);
    EXPECT_GE(block.y1 - block.y0, 14);
    int stripes = 0;
    for (int y = block.y0 + 2; y < block.y1 - 1; ++y)
        for (int x = block.x0 + 1; x < block.x1 - 1; ++x) {
            EXPECT_EQ(f.at(x, y), f.at(x + 1, y - 1)) << "hatch runs diagonally at " << x << ", " << y;
            stripes += f.at(x, y) == colour::green;
        }
    const int inside = (block.x1 - block.x0 - 2) * (block.y1 - block.y0 - 3);
    EXPECT_GT(stripes, inside / 6);
    EXPECT_LT(stripes, inside / 2);
}

TEST(Drums, TensOfFeetStripHoldsTwoDigitGroupsEvery12Pixels) {
    const DibFile& f = hud_bitmap(0x2073);
    ASSERT_TRUE(f.error.empty()) << f.error;
    static_assert(kTensOfFeetDigit.height == 11);
    const char* const groups[] = {"20", "00", "80", "60", "40", "20", "00", "80"};
    const int x = (f.width - bitmaps::text_width("00", kTensOfFeetDigit)) / 2;
    for (int k = 0; k < 8; ++k) {
        const Box cell{0, 12 * k, f.width - 1, 12 * k + 11};
        EXPECT_TRUE(drawn_as(f, cell, [&](bitmaps::Canvas& c, int ox, int oy) {
            bitmaps::draw_text(c, x - ox, 1 + 12 * k - oy, groups[k], kTensOfFeetDigit);
        })) << "group " << k;
        EXPECT_EQ(drawn_box_in(f, cell).y0, 1 + 12 * k);
        EXPECT_EQ(drawn_box_in(f, cell).y1, 11 + 12 * k);
    }
}

TEST(Drums, MasksAreWindowsWithTheirMarkings) {
    const DibFile& ones = hud_bitmap(0x2034);
    ASSERT_TRUE(ones.error.empty()) << ones.error;
    EXPECT_EQ(ones.at(0, 37), colour::black);
    EXPECT_EQ(ones.at(16, 37), colour::black);
    EXPECT_EQ(count(ones, {0, 0, 16, 37}, colour::window), 17 * 38 - 2);

    const DibFile& ten_thousands = hud_bitmap(0x2071);
    ASSERT_TRUE(ten_thousands.error.empty()) << ten_thousands.error;
    EXPECT_EQ(count(ten_thousands, {0, 0, 1, 20}, colour::green), 2 * 21) << "the box's left side";
    EXPECT_EQ(count(ten_thousands, {2, 0, 14, 20}, colour::window), 13 * 21);
}

// The cell of a value comes to the window's centre line: with range 10 to 0
// the strip row at the window's top is (10 - v) / 10 x (strip - window),
// 20 rows a value on every strip but the tens-of-feet one (6 rows a value,
// its cells two values apart), so that a drum at a whole value shows that
// cell's glyph centred on the reading line, within half a pixel.
double glyph_offset_from_centre_line(const DibFile& strip, const DibFile& window, double v, int glyph_top,
                                     int glyph_height) {
    const double top = (10 - v) / 10 * (strip.height - window.height);
    const double line = top + window.height / 2.0;
    return glyph_top + glyph_height / 2.0 - line;
}

TEST(Drums, WindowsBringTheCellOfTheValueToTheReadingLine) {
    const struct {
        uint32_t strip, window;
        int first_top;
    } drums[] = {{0x2033, 0x2034, kOnesTop}, {0x2036, 0x2037, kDigitTop}, {0x2040, 0x2041, kDigitTop},
                 {0x2070, 0x2071, kDigitTop}};
    for (const auto& d : drums) {
        const DibFile& strip = hud_bitmap(d.strip);
        const DibFile& window = hud_bitmap(d.window);
        ASSERT_TRUE(strip.error.empty() && window.error.empty());
        EXPECT_EQ(strip.height - window.height, 200) << std::hex << d.strip;
        for (int v = 0; v <= 10; ++v)
            EXPECT_LE(std::fabs(glyph_offset_from_centre_line(strip, window, v, d.first_top + 20 * (10 - v), 17)), 0.5)
                << std::hex << d.strip << std::dec << " at " << v;
    }
    // The ones drum's 38-pixel window shows the whole digit of the value
    // and a part of each digit beside it.
    const DibFile& ones = hud_bitmap(0x2033);
    const DibFile& ones_window = hud_bitmap(0x2034);
    for (int v = 0; v <= 10; ++v) {
        const int top = (10 - v) * 20;
        const int glyph = kOnesTop + 20 * (10 - v);
        EXPECT_GE(glyph, top) << v;
        EXPECT_LE(glyph + 16, top + ones_window.height - 1) << v;
        EXPECT_GT(count_other(ones, {0, top, 16, glyph - 4}, colour::black), 0) << "the digit above, value " << v;
        EXPECT_GT(count_other(ones, {0, glyph + 20, 16, top + ones_window.height - 1}, colour::black), 0)
            << "the digit below, value " << v;
    }
    // The tens-of-feet drum's 37-pixel window shows three cells, the middle
    // one on the reading line: values 10, 8 ... 0 bring groups 1 to 6 there.
    const DibFile& tens = hud_bitmap(0x2073);
    const DibFile& tens_window = hud_bitmap(0x2074);
    for (int v = 0; v <= 10; v += 2) {
        const int group = (10 - v) / 2 + 1;
        EXPECT_NEAR(glyph_offset_from_centre_line(tens, tens_window, v, 1 + 12 * group, 11), 0, 0.5) << v;
    }
}

}  // namespace
