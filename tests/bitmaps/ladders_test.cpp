// ladders_test.cpp - the pitch ladders: a line every 5 degrees, 23 rows a
// degree about the centre row 2170, bars at their columns, ticks towards the
// horizon, numbers at both ends, the marker pixels; the approach ladder's
// positive half and its dashed -3 degree line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_bitmaps.h"
#include "hud_lettering.h"
#include "lettering_check.h"
#include "picture_checks.h"

namespace {

using bitmaps::lettering::kLadderNumber;

constexpr int kCentreRow = 2170;

// The top one of a line's two bar rows: positive lines end 23 x degrees
// above the centre row, negative ones start 23 x degrees below it.
int bar_top(int degrees) { return degrees > 0 ? kCentreRow - 23 * degrees - 1 : kCentreRow - 23 * degrees; }

// The rows a line's drawing takes: its bars, ticks and numbers.
bool in_line_band(int y, int degrees) { return y >= bar_top(degrees) - 7 && y <= bar_top(degrees) + 8; }

void expect_ladder_line(const DibFile& f, int centre_col, int degrees) {
    const int top = bar_top(degrees);
    const int left_outer = centre_col - 66, left_inner = centre_col - 33;
    const int right_inner = centre_col + 33, right_outer = centre_col + 66;
    const std::string at = std::to_string(degrees) + " degrees";
    for (int y : {top, top + 1}) {
        EXPECT_EQ(count(f, {left_outer, y, left_inner, y}, colour::green), 34) << at;
        EXPECT_EQ(count(f, {right_inner, y, right_outer, y}, colour::green), 34) << at;
        // The gap between the bars, 65 pixels, holds only the centre pixel.
        const int centre_pixels = y == kCentreRow - 23 * degrees ? 1 : 0;
        EXPECT_EQ(count_other(f, {left_inner + 1, y, right_inner - 1, y}, colour::black), centre_pixels) << at;
        EXPECT_EQ(f.at(centre_col, y) == colour::green, centre_pixels == 1) << at;
    }
    // Two rows thick: nothing right above or below the bars between the ticks.
    for (int y : {top - 1, top + 2})
        EXPECT_EQ(count_other(f, {left_outer + 2, y, right_outer - 2, y}, colour::black), 0) << at;
    // The ticks: the outer two columns, 6 pixels on towards the horizon.
    const int toward = degrees > 0 ? +1 : -1;
    const int first = degrees > 0 ? top + 2 : top - 1;
    for (int i = 0; i < 6; ++i) {
        const int y = first + toward * i;
        for (int x : {left_outer, left_outer + 1, right_outer - 1, right_outer})
            EXPECT_EQ(f.at(x, y), colour::green) << at << ", tick at " << x << ", " << y;
    }
    for (int x : {left_outer, left_outer + 1, right_outer - 1, right_outer}) {
        EXPECT_EQ(f.at(x, first + toward * 6), colour::black) << at << ", past the tick";
        EXPECT_EQ(f.at(x, first - toward * 3), colour::black) << at << ", away from the horizon";
    }
}

// The number of degrees at both outer ends, 9 pixels tall, centred on the bars.
void expect_line_numbers(const DibFile& f, int centre_col, int top, int outer, const std::string& number) {
    static_assert(kLadderNumber.height == 9);
    const Box left{0, top - 7, centre_col - outer - 1, top + 8};
    const Box right{centre_col + outer + 1, top - 7, f.width - 1, top + 8};
    EXPECT_TRUE(drawn_as(f, left, [&](bitmaps::Canvas& c, int ox, int oy) {
        bitmaps::draw_text_right(c, centre_col - outer - 5 - ox, top - 4 - oy, number, kLadderNumber);
    })) << number << " left";
    EXPECT_TRUE(drawn_as(f, right, [&](bitmaps::Canvas& c, int ox, int oy) {
        bitmaps::draw_text(c, centre_col + outer + 5 - ox, top - 4 - oy, number, kLadderNumber);
    })) << number << " right";
}

std::vector<int> ladder_degrees(bool negative_too) {
    std::vector<int> d;
    for (int degrees = negative_too ? -90 : 5; degrees <= 90; degrees += 5)
        if (degrees != 0) d.push_back(degrees);
    return d;
}

TEST(PitchLadder, LinesEveryFiveDegreesFromRow99To4240) {
    const DibFile& f = hud_bitmap(0x2045);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(bar_top(90), 99);
    EXPECT_EQ(bar_top(-90), 4240);
    for (int degrees : ladder_degrees(true)) {
        expect_ladder_line(f, 275, degrees);
        expect_line_numbers(f, 275, bar_top(degrees), 66, std::to_string(degrees));
    }
}

TEST(PitchLadder, NothingBetweenTheLinesButTheMarkerPixels) {
    const DibFile& f = hud_bitmap(0x2045);
    ASSERT_TRUE(f.error.empty()) << f.error;
    for (int y = 0; y < f.height; ++y) {
        bool banded = false;
        for (int degrees : ladder_degrees(true)) banded = banded || in_line_band(y, degrees);
        if (banded) continue;
        const bool marker = y == 0 || y == kCentreRow || y == f.height - 1;
        ASSERT_EQ(count_other(f, {0, y, f.width - 1, y}, colour::black), marker ? 1 : 0) << "row " << y;
        if (marker) {
            EXPECT_EQ(f.at(275, y), colour::green) << "row " << y;
        }
    }
}

TEST(PitchLadder, SpriteOffsetsOfFiveDegreesBringTheFiveDegreeLinesToThePivot) {
    const DibFile& f = hud_bitmap(0x2045);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // The texture's centre is (275, 2170); a y value of p degrees puts the
    // texture row 2170 + 23 p on the pivot.
    EXPECT_EQ((f.width - 1) / 2, 275);
    EXPECT_EQ((f.height - 1) / 2, kCentreRow);
    const struct {
        double y_value;
        int line;  // degrees of the line whose bar must be on that row
    } cases[] = {{5, -5}, {-5, 5}, {10, -10}, {-90, 90}};
    for (const auto& c : cases) {
        const int row = kCentreRow + int(23 * c.y_value);
        EXPECT_TRUE(row == bar_top(c.line) || row == bar_top(c.line) + 1) << c.y_value;
        EXPECT_EQ(f.at(209, row), colour::green) << c.y_value;
        EXPECT_EQ(f.at(341, row), colour::green) << c.y_value;
    }
    EXPECT_EQ(kCentreRow + 115, 2285);
    EXPECT_EQ(bar_top(-5), 2285);
}

TEST(ApproachLadder, PositiveHalfIsThePitchLadderAboutColumn315) {
    const DibFile& approach = hud_bitmap(0x2085);
    const DibFile& ladder = hud_bitmap(0x2045);
    ASSERT_TRUE(approach.error.empty() && ladder.error.empty());
    EXPECT_EQ((approach.width - 1) / 2, 315);
    // Rows 1 to 2169 alike, moved 40 columns right; the extra columns blank.
    EXPECT_TRUE(same_block(approach, 40, 1, ladder, 0, 1, ladder.width, kCentreRow - 1));
    EXPECT_EQ(count_other(approach, {0, 0, 39, kCentreRow}, colour::black), 0);
    EXPECT_EQ(count_other(approach, {591, 0, 630, kCentreRow}, colour::black), 0);
    for (int degrees : ladder_degrees(false)) expect_ladder_line(approach, 315, degrees);
}

TEST(ApproachLadder, OnlyTheDashedMinusThreeLineBelowTheHorizon) {
    const DibFile& f = hud_bitmap(0x2085);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // Dashes on rows 2239 and 2240: three 24-pixel dashes a side, 33-pixel
    // gaps, a 57-pixel gap about the centre column.
    const std::vector<std::pair<int, int>> dashes = {{149, 172}, {206, 229}, {263, 286},
                                                     {344, 367}, {401, 424}, {458, 481}};
    for (int y : {2239, 2240}) {
        std::vector<std::pair<int, int>> runs;
        for (const auto& r : runs_in_row(f, y))
            if (r.first >= 149 && r.second <= 481) runs.push_back(r);
        EXPECT_EQ(runs, dashes) << "row " << y;
        EXPECT_EQ(count(f, {149, y, 481, y}, colour::green), 6 * 24) << "row " << y;
    }
    EXPECT_EQ(2239 - kCentreRow, 69);
    expect_line_numbers(f, 315, 2239, 166, "-3.00");
    // Nothing else below the centre row, and no marker pixel but the top one.
    for (int y = kCentreRow; y < f.height; ++y)
        if (y < 2239 - 7 || y > 2239 + 8) {
            ASSERT_EQ(count_other(f, {0, y, f.width - 1, y}, colour::black), 0) << y;
        }
    EXPECT_EQ(count_other(f, {0, 0, f.width - 1, 0}, colour::black), 1);
    EXPECT_EQ(f.at(315, 0), colour::green);
}

TEST(ShortLadder, LinesToTwentyDegreesAboutRow560) {
    const DibFile& f = hud_bitmap(0x2063);
    ASSERT_TRUE(f.error.empty()) << f.error;
    for (int degrees : {-20, -15, -10, -5, 5, 10, 15, 20}) {
        const int top = degrees > 0 ? 560 - 23 * degrees - 1 : 560 - 23 * degrees;
        EXPECT_EQ(count(f, {175 - 66, top, 175 - 33, top + 1}, colour::green), 68) << degrees;
        EXPECT_EQ(count(f, {175 + 33, top, 175 + 66, top + 1}, colour::green), 68) << degrees;
    }
}

}  // namespace
