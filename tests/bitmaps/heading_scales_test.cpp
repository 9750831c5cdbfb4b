// heading_scales_test.cpp - the horizon heading scales: the horizon line on
// the centre row and the one below, ticks every 5 degrees centred on
// x = 3723.5 + 19.6 x h, their heights and colours, the labels in tens of
// degrees, and the approach version moved 100 rows down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expected_bitmaps.h"
#include "hud_lettering.h"
#include "lettering_check.h"
#include "picture_checks.h"

namespace {

using bitmaps::lettering::kHeadingNumber;

double tick_centre(int h) { return 3723.5 + 19.6 * h; }
int heading_of(int h) { return (h % 360 + 360) % 360; }
bool drawn_short(int heading) { return heading == 100 || heading == 120 || heading == 150 || heading == 240; }

// The tick runs found on row `y`, left to right.
std::vector<std::pair<int, int>> ticks_on(const DibFile& f, int y) { return runs_in_row(f, y); }

void expect_heading_scale(const DibFile& f, int horizon) {
    ASSERT_TRUE(f.error.empty()) << f.error;
    // The horizon line, two rows across the whole width.
    for (int y : {horizon, horizon + 1})
        EXPECT_EQ(count(f, {0, y, f.width - 1, y}, colour::black), 0) << "horizon row " << y;
    EXPECT_EQ(count_other(f, {0, horizon + 2, f.width - 1, f.height - 1}, colour::black), 0) << "below the line";
    // Every tick reaches 5 rows above the line (row horizon - 5).
    const auto runs = ticks_on(f, horizon - 5);
    ASSERT_EQ(runs.size(), 76u) << "ticks from -190 to +185 degrees";
    for (size_t i = 0; i < runs.size(); ++i) {
        const int h = -190 + 5 * int(i);
        const int heading = heading_of(h);
        const auto [x0, x1] = runs[i];
        const std::string at = "tick at " + std::to_string(h) + " degrees";
        // Two pixels wide (the first cut by the left edge), centred within
        // 2 pixels in the left half and 5 in the right.
        if (h > -190) {
            EXPECT_EQ(x1 - x0, 1) << at;
        }
        const double centre = h > -190 ? (x0 + x1 + 1) / 2.0 : x1 + 0.0;
        EXPECT_NEAR(centre, tick_centre(h), tick_centre(h) < 3724 ? 2.0 : 5.0) << at;
        // Heights: 12 rows for 10-degree ticks, 7 for 5-degree ones and the
        // four short ones; 5-degree ticks in their own green.
        const bool ten = heading % 10 == 0;
        const int rows = ten && !drawn_short(heading) ? 12 : 7;
        const Rgb tint = ten ? colour::green : colour::five_degree_green;
        for (int x = x0; x <= x1; ++x) {
            EXPECT_EQ(count(f, {x, horizon + 2 - rows, x, horizon - 1}, tint), rows - 2) << at;
            EXPECT_EQ(f.at(x, horizon + 1 - rows), colour::black) << at << ", above its top";
            if (!ten) {
                EXPECT_EQ(f.at(x, horizon), tint) << at << ", drawn over the line";
            }
        }
        // A label in tens of degrees over every 10-degree tick.
        if (ten) {
            const std::string label = std::to_string(heading / 10);
            const int left = int(std::lround(tick_centre(h) - 0.5));
            const int x = left + 1 - bitmaps::text_width(label, kHeadingNumber) / 2;
            const Box region{std::max(0, left - 40), horizon - 26, left + 40, horizon - 12};
            EXPECT_TRUE(drawn_as(f, region, [&](bitmaps::Canvas& c, int ox, int oy) {
                bitmaps::draw_text(c, x - ox, horizon - 22 - oy, label, kHeadingNumber);
            })) << at;
            if (h == -190) {
                EXPECT_LT(x, 0) << "the 17 is cut by the left edge";
            }
        }
    }
    // Nothing above the labels.
    EXPECT_EQ(count_other(f, {0, 0, f.width - 1, horizon - 23}, colour::black), 0);
}

TEST(HorizonHeadingScale, LineTicksAndLabels) {
    const DibFile& f = hud_bitmap(0x2048);
    EXPECT_EQ((f.height - 1) / 2, 181) << "the horizon line passes through the texture centre";
    expect_heading_scale(f, 181);
}

TEST(HorizonHeadingScale, HeadingZeroOnTheCentreColumnsTenDegreesEach196Pixels) {
    const DibFile& f = hud_bitmap(0x2048);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ((f.width - 1) / 2, 3724);
    const struct {
        int h, x0;
    } ticks[] = {{0, 3723}, {10, 3723 + 196}, {-10, 3723 - 196}, {180, 3723 + 3528}, {-180, 3723 - 3528}};
    for (const auto& t : ticks) {
        EXPECT_EQ(f.at(t.x0, 171), colour::green) << t.h;
        EXPECT_EQ(f.at(t.x0 + 1, 171), colour::green) << t.h;
        EXPECT_EQ(f.at(t.x0 - 1, 171), colour::black) << t.h;
        EXPECT_EQ(f.at(t.x0 + 2, 171), colour::black) << t.h;
    }
}

TEST(ApproachHorizonHeadingScale, IsTheNormalScaleMoved100RowsDown) {
    const DibFile& approach = hud_bitmap(0x2088);
    const DibFile& normal = hud_bitmap(0x2048);
    ASSERT_TRUE(approach.error.empty() && normal.error.empty());
    EXPECT_EQ((approach.height - 1) / 2, 281);
    EXPECT_TRUE(same_block(approach, 0, 100, normal, 0, 0, normal.width, normal.height));
    EXPECT_EQ(count_other(approach, {0, 0, approach.width - 1, 99}, colour::black), 0);
    EXPECT_EQ(count_other(approach, {0, 463, approach.width - 1, 562}, colour::black), 0);
    expect_heading_scale(approach, 281);
}

}  // namespace
