// compass_pictures_test.cpp - the compass rose with its turned labels, the
// five pointers and the heading-bug mask with the fixed compass markings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expected_bitmaps.h"
#include "hud_lettering.h"
#include "lettering_check.h"
#include "picture_checks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The pixel nearest to the point at `radius` from the centre of pixel
// (c, c), `degrees` clockwise from the top, and whether it or one of its
// neighbours is drawn.
bool drawn_near(const DibFile& f, int c, double radius, double degrees, int reach = 1) {
    // Screen rows grow downwards, so the cosine is subtracted. For c = 69, radius 58.5 and 0
    // degrees the point is (69.5, 11.0), pixel (69, 11). `reach` 1 looks at the 3 by 3 square
    // around it, 0 at that pixel alone.
    const double a = degrees * kPi / 180;
    const int x = int(std::floor(c + 0.5 + radius * std::sin(a))), y = int(std::floor(c + 0.5 - radius * std::cos(a)));
    return count_other(f, {x - reach, y - reach, x + reach, y + reach}, colour::black) > 0;
}

TEST(CompassRose, TickEveryTenDegreesFromRadius58To69) {
    const DibFile& f = hud_bitmap(0x2012);
    ASSERT_TRUE(f.error.empty()) << f.error;
    for (int degrees = 0; degrees < 360; degrees += 10) {
        for (double r : {58.5, 62.0, 66.0, 68.5}) EXPECT_TRUE(drawn_near(f, 69, r, degrees)) << degrees << " at " << r;
        // Half way between two ticks the rim is blank.
        EXPECT_FALSE(drawn_near(f, 69, 63, degrees + 5, 1)) << degrees + 5;
        // Nothing beyond the tick's ends.
        EXPECT_FALSE(drawn_near(f, 69, 55, degrees, 0)) << degrees;
    }
}

TEST(CompassRose, LabelsEveryThirtyDegreesTurnedWithTheirTopsToTheRim) {
    const DibFile& f = hud_bitmap(0x2012);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // Clockwise from the top, so entry i stands at 30 * i degrees: "E" is entry 3, at 90.
    const char* const labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int i = 0; i < 12; ++i) {
        const int degrees = 30 * i;
        // For "E" the centre is (117, 69) and the square below spans columns 109 to 125 and rows
        // 61 to 77, the box used again for its strokes further down.
        const double cx = 69 + 48 * bitmaps::sin_degrees(degrees), cy = 69 - 48 * bitmaps::cos_degrees(degrees);
        // The label's square, inside the ticks from radius 58.
        const Box region{int(cx) - 8, int(cy) - 8, int(cx) + 8, int(cy) + 8};
        // The corners of a square can come near the ticks: for "N" the corner (61, 13) is 56.57
        // from the centre and is left out of the comparison.
        const auto inside_ticks = [](int x, int y) { return std::hypot(x - 69, y - 69) < 56.5; };
        EXPECT_TRUE(drawn_in_place_as(
            f, region,
            [&](bitmaps::Canvas& c) {
                bitmaps::draw_text_turned(c, cx, cy, degrees, labels[i], bitmaps::lettering::kRoseLabel);
            },
            inside_ticks))
            << labels[i];
        // Centred at radius 48.
        const Box drawn = drawn_box_in(f, {region.x0 + 1, region.y0 + 1, region.x1 - 1, region.y1 - 1});
        // The box has whole-pixel edges while the centre may be fractional, such as row 27.43 for
        // the label at 30 degrees; hence a tolerance.
        EXPECT_NEAR((drawn.x0 + drawn.x1) / 2.0, cx, 1.5) << labels[i];
        EXPECT_NEAR((drawn.y0 + drawn.y1) / 2.0, cy, 1.5) << labels[i];
        // Between two labels the ring of labels is blank.
        EXPECT_FALSE(drawn_near(f, 69, 48, degrees + 15, 2)) << degrees + 15;
    }
    // Which way they are turned: N upright has its two upright strokes left
    // and right; E at 90 degrees has its top to the right, so its back, the
    // upright stroke, lies along the top and its three arms point down.
    const Box n = drawn_box_in(f, {61, 13, 77, 29});
    // The outermost columns of the letter's box must be green over their full height, which holds
    // only if the strokes stand upright.
    EXPECT_EQ(count(f, {n.x0, n.y0, n.x0, n.y1}, colour::green), n.y1 - n.y0 + 1);
    EXPECT_EQ(count(f, {n.x1, n.y0, n.x1, n.y1}, colour::green), n.y1 - n.y0 + 1);
    const Box e = drawn_box_in(f, {109, 61, 125, 77});
    // Row y also crosses the ticks and the label on the opposite side, so only runs that lie
    // wholly within the columns of "E" are counted.
    auto runs_within = [&](int y) {
        int n = 0;
        for (const auto& r : runs_in_row(f, y)) n += r.first >= e.x0 && r.second <= e.x1;
        return n;
    };
    EXPECT_EQ(runs_within(e.y0), 1);
    EXPECT_EQ(count(f, {e.x0, e.y0, e.x1, e.y0}, colour::green), e.x1 - e.x0 + 1) << "the back along the top";
    EXPECT_EQ(runs_within((e.y0 + e.y1) / 2), 3) << "three arms hang down";
    // The last row is reached by the two outer arms alone, which also shows that the arms point
    // down and not up.
    EXPECT_EQ(runs_within(e.y1), 2) << "the middle arm is the shortest";
}

TEST(CompassPointers, CoursePointerArrowTailAndDeviationDots) {
    const DibFile& f = hud_bitmap(0x2021);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // Rows 8 to 27 inclusive are 20 pixels, so the stem has no gap.
    EXPECT_EQ(count(f, {69, 8, 69, 27}, colour::green), 20) << "arrow stem";
    EXPECT_EQ(drawn_box_in(f, {0, 0, 138, 30}).y0, 8) << "arrowhead from row 8";
    EXPECT_GT(count(f, {60, 9, 68, 18}, colour::green), 3) << "arrowhead left side";
    EXPECT_GT(count(f, {70, 9, 78, 18}, colour::green), 3) << "arrowhead right side";
    EXPECT_EQ(count(f, {69, 111, 69, 130}, colour::green), 20) << "tail";
    // The box of everything drawn in the lower part is one column wide: the tail has no arrowhead
    // or fork.
    EXPECT_EQ(drawn_box_in(f, {0, 100, 138, 138}), (Box{69, 111, 69, 130}));
    // Four small rings on the centre row, 15 and 30 pixels either side.
    for (int dx : {-30, -15, 15, 30}) {
        const int x = 69 + dx;
        EXPECT_EQ(f.at(x, 69), colour::black) << "ring centre " << x;
        const Box ring = drawn_box_in(f, {x - 5, 64, x + 5, 74});
        // Comparing the sum of the edges with twice the centre avoids halves. It also makes the
        // width difference even, so the limits below admit 4 or 6, a ring 5 or 7 pixels across.
        EXPECT_EQ(ring.x0 + ring.x1, 2 * x) << "ring about " << x;
        EXPECT_EQ(ring.y0 + ring.y1, 2 * 69) << "ring about " << x;
        EXPECT_GE(ring.x1 - ring.x0, 3);
        EXPECT_LE(ring.x1 - ring.x0, 6);
    }
    // Rows 28 to 110 lie between the stem's last row, 27, and the tail's first, 111; they are the
    // rows the bar of the next test fills.
    EXPECT_EQ(count_other(f, {60, 28, 78, 110}, colour::black), 0) << "the centre, where the deviation bar moves";
}

TEST(CompassPointers, DeviationBarIsOneColumnFrom28To110) {
    const DibFile& f = hud_bitmap(0x2024);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(drawn_box(f), (Box{69, 28, 69, 110}));
    // The box alone would allow gaps; 110 - 28 + 1 = 83 green pixels show that the column is
    // solid.
    EXPECT_EQ(count(f, {69, 28, 69, 110}, colour::green), 83);
}

TEST(CompassPointers, BearingPointerHeadCrossbarAndForkedTail) {
    const DibFile& f = hud_bitmap(0x2027);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(count(f, {77, 6, 77, 27}, colour::dim_green), 22) << "head";
    EXPECT_EQ(drawn_box(f).y0, 6) << "tip at row 6";
    EXPECT_GE(count(f, {0, 28, 154, 28}, colour::dim_green), 5) << "crossbar";
    // Everything between the crossbar in row 28 and the tail from row 126 is empty, over the whole
    // width.
    EXPECT_EQ(count_other(f, {0, 29, 154, 125}, colour::black), 0);
    // The tail stands in column 78, one to the right of the head's column 77.
    EXPECT_EQ(count(f, {78, 126, 78, 145}, colour::dim_green), 20) << "tail";
    // The fork is the two rows below the tail: its own column is blank there and something is
    // drawn within eight columns on either side.
    for (int y : {146, 147}) {
        EXPECT_EQ(f.at(78, y), colour::black) << "fork open at row " << y;
        EXPECT_GT(count(f, {70, y, 77, y}, colour::dim_green), 0) << "fork left, row " << y;
        EXPECT_GT(count(f, {79, y, 86, y}, colour::dim_green), 0) << "fork right, row " << y;
    }
    EXPECT_EQ(drawn_box(f).y1, 147);
}

TEST(CompassPointers, TrackPointerTriangleOnItsBackingBox) {
    const DibFile& f = hud_bitmap(0x2018);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // The backing is drawn in the window colour, not black, so it counts as drawn and sets the
    // box: 11 columns by 9 rows.
    EXPECT_EQ(drawn_box(f), (Box{72, 6, 82, 14}));
    EXPECT_EQ(count(f, {72, 6, 82, 14}, colour::black), 0) << "the box is filled";
    EXPECT_EQ(f.at(77, 6), colour::dim_green) << "apex";
    EXPECT_EQ(count(f, {72, 14, 82, 14}, colour::dim_green), 11) << "base";
    EXPECT_EQ(f.at(77, 11), colour::window) << "open inside";
    EXPECT_EQ(f.at(72, 6), colour::window) << "backing corner";
}

TEST(CompassPointers, HeadingBugTabsAndNotchAtTheTopRim) {
    const DibFile& f = hud_bitmap(0x2015);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // The 21 columns divide into 7 for the left tab, 7 for the notch (74 to 80) and 7 for the
    // right tab, about column 77.
    EXPECT_EQ(drawn_box(f), (Box{67, 0, 87, 4}));
    EXPECT_EQ(count(f, {67, 0, 73, 0}, colour::dim_green), 7) << "left tab";
    EXPECT_EQ(count(f, {81, 0, 87, 0}, colour::dim_green), 7) << "right tab";
    EXPECT_EQ(count(f, {74, 0, 80, 0}, colour::dim_green), 0) << "the notch opens upwards";
    EXPECT_EQ(f.at(77, 4), colour::dim_green) << "the notch's point";
    EXPECT_EQ(count(f, {67, 4, 87, 4}, colour::dim_green), 21) << "the bar along the bottom";
}

TEST(CompassMasks, HeadingBugMaskCarriesIndexCrossAndSideMarks) {
    const DibFile& f = hud_bitmap(0x2016);
    ASSERT_TRUE(f.error.empty()) << f.error;
    // Checks that a box is green throughout; its edges are inclusive, hence the + 1 on both sides.
    auto expect_green = [&](const Box& b, const char* what) {
        EXPECT_EQ(count(f, b, colour::green), (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1)) << what;
    };
    expect_green({71, 0, 83, 0}, "index box top");
    expect_green({71, 3, 83, 3}, "index box bottom");
    expect_green({71, 0, 71, 3}, "index box left");
    expect_green({83, 0, 83, 3}, "index box right");
    EXPECT_EQ(count(f, {72, 1, 82, 2}, colour::window), 22) << "index box inside";
    EXPECT_EQ(f.at(77, 11), colour::green) << "triangle tip";
    // This picture's ground is the window colour, so that is passed as the background; the
    // triangle is what differs from it.
    const Box triangle_box = drawn_box_in(f, {60, 4, 94, 20}, colour::window);
    EXPECT_EQ(triangle_box.y0, 4) << "triangle under the box";
    EXPECT_EQ(triangle_box.y1, 11) << "triangle down to row 11";
    EXPECT_EQ(triangle_box.x0 + triangle_box.x1, 2 * 77) << "triangle about column 77";
    // A difference of 9 means at least 10 columns, against the 13 of the index box.
    EXPECT_GE(triangle_box.x1 - triangle_box.x0, 9) << "triangle as wide as the box";
    expect_green({77, 80, 77, 100}, "cross upright");
    expect_green({66, 84, 88, 84}, "wings");
    expect_green({74, 99, 80, 99}, "tail bar");
    expect_green({0, 84, 6, 84}, "left side mark");
    expect_green({148, 84, 154, 84}, "right side mark");
    // Everything else is window.
    int marked = 0;
    for (Rgb p : f.pixels) marked += p != colour::window;
    // The triangle's own pixels are counted from the picture, so the total below tests that
    // nothing lies outside the known shapes, not how the triangle is filled.
    const int triangle = count(f, {71, 4, 83, 11}, colour::green);
    // Shared pixels count once. The index box gives two rows of 13 and two sides of 2 without
    // their corners. The upright gives 21; the wings have 23 pixels and the tail bar 7, but each
    // crosses the upright in one, leaving 22 and 6. The side marks add 7 each, 93 in all besides
    // the triangle.
    EXPECT_EQ(marked, 13 * 2 + 2 * 2 + triangle + 21 + 22 + 6 + 7 + 7);
}

}  // namespace
