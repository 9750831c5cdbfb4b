// tapes_test.cpp - the speed and altitude tapes and their windows: ticks on
// the rows the callbacks' values bring to the reading line, labels, frames,
// readout boxes and chevrons.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "expected_bitmaps.h"
#include "hud_lettering.h"
#include "lettering_check.h"
#include "picture_checks.h"

namespace {

using bitmaps::lettering::kAltitudeLabel;
using bitmaps::lettering::kSpeedLabel;

int speed_row(int knots) { return 1355 - knots * 28 / 10; }
int altitude_row(int feet) { return 10095 - feet / 5; }

// The rows on which columns x0..x1 are all drawn; every other row must be
// blank there (a tick is a whole row across its columns or nothing).
std::set<int> tick_rows(const DibFile& f, int x0, int x1) {
    std::set<int> rows;
    for (int y = 0; y < f.height; ++y) {
        const int drawn = count_other(f, {x0, y, x1, y}, colour::black);
        EXPECT_TRUE(drawn == 0 || drawn == x1 - x0 + 1) << "part of a tick on row " << y;
        if (drawn) rows.insert(y);
        if (drawn) {
            EXPECT_EQ(count(f, {x0, y, x1, y}, colour::green), x1 - x0 + 1) << "tick colour, row " << y;
        }
    }
    return rows;
}

// The strip row at the window's centre line (a continuous coordinate) for
// a moving image at value v, by the host's placement rule for moving images.
double centre_line(double first, double last, double v, int strip_height, int window_height) {
    return (first - v) / (first - last) * (strip_height - window_height) + window_height / 2.0;
}

TEST(SpeedTape, TicksEveryTenKnotsOnRow1355Minus2_8TimesKnots) {
    const DibFile& f = hud_bitmap(0x2030);
    ASSERT_TRUE(f.error.empty()) << f.error;
    std::set<int> expected;
    for (int knots = 30; knots <= 450; knots += 10) expected.insert(speed_row(knots));
    EXPECT_EQ(tick_rows(f, 43, 51), expected);
    EXPECT_EQ(*expected.begin(), 95);    // 450 kt
    EXPECT_EQ(*expected.rbegin(), 1271);  // 30 kt
    // Right of the ticks the strip is empty.
    EXPECT_EQ(count_other(f, {52, 0, 53, f.height - 1}, colour::black), 0);
}

TEST(SpeedTape, LabelsEveryTwentyKnotsRightAlignedBesideTheirTicks) {
    const DibFile& f = hud_bitmap(0x2030);
    ASSERT_TRUE(f.error.empty()) << f.error;
    static_assert(kSpeedLabel.height == 11);
    for (int knots = 30; knots <= 450; knots += 10) {
        const int row = speed_row(knots);
        const Box band{0, row - 13, 41, row + 13};
        const bool labelled = knots % 20 == 0 && knots >= 40 && knots <= 440;
        const std::string label = labelled ? std::to_string(knots) : "";
        EXPECT_TRUE(drawn_as(f, band, [&](bitmaps::Canvas& c, int ox, int oy) {
            bitmaps::draw_text_right(c, 38 - ox, row - 5 - oy, label, kSpeedLabel);
        })) << knots << " kt";
        if (labelled) {
            EXPECT_EQ(drawn_box_in(f, band).x1, 38) << knots << " kt";
        }
    }
}

TEST(SpeedTape, WindowCentreLineMeetsTheTickOfTheSpeedShown) {
    const DibFile& tape = hud_bitmap(0x2030);
    const DibFile& window = hud_bitmap(0x2031);
    ASSERT_TRUE(tape.error.empty() && window.error.empty());
    // The tape's value is knots above 45, range 405 to 0.
    const struct {
        double value;
        double row;  // pixel centre of the tick or point that must lie on the line
    } cases[] = {{405, 95.5}, {0, 1229.5}, {355, speed_row(400) + 0.5}, {205, speed_row(250) + 0.5}, {5, speed_row(50) + 0.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(centre_line(405, 0, c.value, tape.height, window.height), c.row, 1.0) << "value " << c.value;
    // Value 405 shows strip rows 0 to 190; value 0 rows 1133 to 1323.
    EXPECT_DOUBLE_EQ(centre_line(405, 0, 405, tape.height, window.height), 95.5);
    EXPECT_DOUBLE_EQ(centre_line(405, 0, 0, tape.height, window.height), 1228.5);
}

TEST(AltitudeTape, TicksEveryHundredFeetOnRow10095MinusFeetOverFive) {
    const DibFile& f = hud_bitmap(0x2066);
    ASSERT_TRUE(f.error.empty()) << f.error;
    std::set<int> expected;
    for (int feet = -1000; feet <= 50400; feet += 100) expected.insert(altitude_row(feet));
    EXPECT_EQ(tick_rows(f, 10, 18), expected);
    EXPECT_EQ(*expected.begin(), 15);       // 50400 ft
    EXPECT_EQ(*expected.rbegin(), 10295);   // -1000 ft
    EXPECT_EQ(count_other(f, {0, 0, 9, f.height - 1}, colour::black), 0) << "left of the ticks";
}

// Labels below 0 ft carry their minus sign: the leader stops short of it,
// so that the sign, which lies on the tick's row, is not read as leader.
TEST(AltitudeTape, LabelsEveryTwoHundredFeetJoinedToTheirTicks) {
    const DibFile& f = hud_bitmap(0x2066);
    ASSERT_TRUE(f.error.empty()) << f.error;
    static_assert(kAltitudeLabel.height == 11);
    constexpr int kMinusGap = 3;
    for (int feet = -1000; feet <= 50400; feet += 100) {
        const int row = altitude_row(feet);
        const bool labelled = feet % 200 == 0 && feet <= 50000;
        const bool joined = labelled && feet >= 0;
        const std::string label = labelled ? std::to_string(feet) : "";
        const int label_x = 58 - bitmaps::text_width(label, kAltitudeLabel) + 1;
        // The label, right-aligned ending at x 58, centred on the tick's row.
        const Box band{labelled ? label_x : 19, row - 9, f.width - 1, row + 9};
        EXPECT_TRUE(drawn_as(f, band, [&](bitmaps::Canvas& c, int ox, int oy) {
            bitmaps::draw_text(c, label_x - ox, row - 5 - oy, label, kAltitudeLabel);
            // A glyph whose first column is blank on the tick's row is reached by the leader.
            for (int x = 0; joined && c.at(x, row - oy) == bitmaps::Rgb{}; ++x) c.set(x, row - oy, bitmaps::colour::symbol);
        })) << feet << " ft";
        if (!labelled) continue;
        EXPECT_EQ(drawn_box_in(f, band).x1, 58) << feet << " ft";
        // Joined: the tick's row runs on without a break into the label's
        // first stroke (below 0 ft, up to the gap before the minus sign);
        // the leader has nothing above or below it.
        const auto runs = runs_in_row(f, row);
        EXPECT_EQ(runs.front().first, 10) << feet << " ft";
        if (joined) {
            EXPECT_GE(runs.front().second, label_x) << feet << " ft";
        } else {
            ASSERT_GE(runs.size(), 2u) << feet << " ft";
            const int minus_x = runs[1].first;
            EXPECT_EQ(drawn_box_in(f, {label_x, row - 9, label_x + kAltitudeLabel.width - 1, row + 9}),
                      (Box{minus_x, row, runs[1].second, row}))
                << feet << " ft: the first glyph is a minus sign on the tick's row";
            EXPECT_EQ(minus_x - runs.front().second - 1, kMinusGap) << feet << " ft";
        }
        const int clear_to = joined ? label_x - 1 : runs[1].first - 1;
        EXPECT_EQ(count_other(f, {19, row - 9, clear_to, row - 1}, colour::black), 0) << feet << " ft";
        EXPECT_EQ(count_other(f, {19, row + 1, clear_to, row + 9}, colour::black), 0) << feet << " ft";
    }
}

TEST(AltitudeTape, WindowCentreLineMeetsTheTickOfTheAltitudeShown) {
    const DibFile& tape = hud_bitmap(0x2066);
    const DibFile& window = hud_bitmap(0x2067);
    ASSERT_TRUE(tape.error.empty() && window.error.empty());
    // The tape's value is feet above -1000, range 51000 to 0.
    for (int feet = -1000; feet <= 50000; feet += 1000) {
        const double value = feet + 1000;
        EXPECT_NEAR(centre_line(51000, 0, value, tape.height, window.height), altitude_row(feet) + 0.5, 1.0)
            << feet << " ft";
    }
    EXPECT_DOUBLE_EQ(centre_line(51000, 0, 0, tape.height, window.height), 10294.5);
    EXPECT_DOUBLE_EQ(centre_line(51000, 0, 51000, tape.height, window.height), 95.5);
}

// What a tape window's pixel must be, where it is fixed: green frame and box
// outline, the box interior, the window. -1 where the test leaves it open.
struct WindowLayout {
    Box window;            // the (1, 1, 1) area, less the frame
    Box wide, tall;        // the readout box: a wide band and a taller band
    Rgb box_interior;
    Box frame_top, frame_bottom, frame_edge;
    Box chevron;           // left open here; checked on its own
};

bool in(const Box& b, int x, int y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

void expect_window_layout(const DibFile& f, const WindowLayout& l) {
    auto in_box = [&](int x, int y) { return in(l.wide, x, y) || in(l.tall, x, y); };
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (in(l.chevron, x, y)) continue;
            const bool outline = in_box(x, y) && (!in_box(x - 1, y) || !in_box(x + 1, y) || !in_box(x, y - 1) ||
                                                  !in_box(x, y + 1));
            Rgb want;
            if (in(l.frame_top, x, y) || in(l.frame_bottom, x, y) || in(l.frame_edge, x, y) || outline)
                want = colour::green;
            else if (in_box(x, y)) want = l.box_interior;
            else if (in(l.window, x, y)) want = colour::window;
            else continue;
            ASSERT_EQ(f.at(x, y), want) << "at " << x << ", " << y;
        }
}

// A chevron with its tip at (tip_x, row) pointing towards `points` (-1 left,
// +1 right): the tip is its outermost pixel that way, it is symmetric about
// the reading row and widens away from the tip.
void expect_chevron(const DibFile& f, int tip_x, int row, int points) {
    EXPECT_EQ(f.at(tip_x, row), colour::green);
    EXPECT_NE(f.at(tip_x + points, row), colour::green);
    int previous = 1;
    for (int i = 1; i <= 3; ++i) {
        const int x = tip_x - points * i;
        int height = 0;
        for (int d = 0; d <= 8; ++d) {
            EXPECT_EQ(f.at(x, row - d), f.at(x, row + d)) << "symmetric at column " << x;
            height += d == 0 ? f.at(x, row) == colour::green : 2 * (f.at(x, row - d) == colour::green);
        }
        EXPECT_GT(height, previous) << "widens at column " << x;
        previous = height;
    }
}

TEST(SpeedWindow, FrameReadoutBoxAndChevron) {
    const DibFile& f = hud_bitmap(0x2031);
    ASSERT_TRUE(f.error.empty()) << f.error;
    expect_window_layout(f, {{0, 2, 51, 188},
                             {0, 84, 46, 106},
                             {30, 76, 46, 114},
                             colour::black,
                             {0, 0, 53, 1},
                             {0, 189, 53, 190},
                             {52, 0, 53, 190},
                             {47, 87, 51, 103}});
    expect_chevron(f, 48, 95, -1);
    EXPECT_EQ(count_other(f, {54, 0, 61, 190}, colour::black), 0) << "right of the frame";
    // The drum windows lie inside the box: ones x 30..46 rows 76..113,
    // tens x 15..31 and hundreds x 2..16 on rows 85..105.
    for (const Box& drum : {Box{31, 77, 45, 113}, Box{15, 85, 29, 105}, Box{2, 85, 16, 105}})
        EXPECT_EQ(count_other(f, drum, colour::black), 0) << describe(drum);
}

TEST(AltitudeWindow, FrameReadoutBoxAndChevron) {
    const DibFile& f = hud_bitmap(0x2067);
    ASSERT_TRUE(f.error.empty()) << f.error;
    expect_window_layout(f, {{10, 2, 80, 188},
                             {15, 84, 83, 106},
                             {59, 76, 83, 114},
                             colour::black,  // the tape does not show behind the drums
                             {0, 0, 80, 1},
                             {0, 189, 80, 190},
                             {8, 0, 9, 190},
                             {10, 87, 14, 103}});
    expect_chevron(f, 13, 95, +1);
    // The box's left side is the line the ten-thousands drum's mask repeats
    // (gauge x 730 and 731, mask x 15).
    EXPECT_EQ(f.at(15, 95), colour::green);
}

}  // namespace
