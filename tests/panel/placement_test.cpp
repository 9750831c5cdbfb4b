// placement_test.cpp - one element drawn with known values: where its pixels land.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "interface/element.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/placement.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const uint32_t kRed = rgb(255, 0, 0);
const uint32_t kGreen = rgb(70, 253, 99);
const uint32_t kBlue = rgb(0, 0, 255);
const uint32_t kWindow = rgb(1, 1, 1);

using PixelSet = std::set<std::pair<int, int>>;

// Compares the whole colour, so a pixel that was blended with its neighbour or the ground is not
// found. Tests that use it on exact positions therefore also check that nothing was smeared.
PixelSet pixels_of(const Picture& frame, uint32_t colour) {
    PixelSet s;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.at(x, y) == colour) s.insert({x, y});
    return s;
}

// Centre of the pixels that are mostly `colour`'s red channel (for turned pictures).
std::pair<double, double> centroid_of_red(const Picture& frame) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Each pixel weighs as much as its red level, so a dot spread over several pixels
            // still has its true centre. The 0.5 takes the middle of the pixel. A frame with no
            // red gives 0 / 0, a NaN, and every EXPECT_NEAR on it fails.
            const double w = red_of(frame.at(x, y));
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
            n += w;
        }
    return {sx / n, sy / n};
}

// What a slot means depends on the element's kind: a Needle takes its angle from the first, a
// Slider x and y from the first two, a MovingImage its value from the second, and a Sprite x, y
// and angle from all three.
ElementFrame values(double a, double b = 0, double c = 0) {
    ElementFrame f;
    f.visible = true;
    f.value[0] = a;
    f.value[1] = b;
    f.value[2] = c;
    return f;
}

TEST(Placement, StaticImageIsCopiedAtItsPositionWithBlackSeeThrough) {
    Picture pic(3, 2);
    pic.at(0, 0) = kRed;
    pic.at(2, 0) = kBlue;
    pic.at(1, 1) = kGreen;  // the other three stay black
    ElementPlan e;
    e.kind = StaticImage;
    e.picture = &pic;
    e.position = {5, 7};
    const uint32_t ground = rgb(30, 30, 30);
    Picture frame(20, 20, ground);
    draw_element(e, values(0), &frame);
    // Picture pixel (x, y) lands at (5 + x, 7 + y): blue at (2, 0) goes to (7, 7).
    EXPECT_EQ(pixels_of(frame, kRed), (PixelSet{{5, 7}}));
    EXPECT_EQ(pixels_of(frame, kBlue), (PixelSet{{7, 7}}));
    EXPECT_EQ(pixels_of(frame, kGreen), (PixelSet{{6, 8}}));
    EXPECT_EQ(pixels_of(frame, ground).size(), 400u - 3u);  // the black pixels show what lies behind
}

TEST(Placement, NeedleTurnsClockwiseAboutItsPivot) {
    // A 5 x 11 pointer standing above its pivot (2, 10), like the bank pointer.
    Picture pic(5, 11);
    // Rows 0 to 4 lie 10 to 6 pixels above the pivot row 10, which is why the expected pixels
    // below run from k = 6 to 10. At 90 degrees they are (56, 50) to (60, 50).
    for (int y = 0; y <= 4; ++y) pic.at(2, y) = kRed;
    pic.at(2, 10) = kBlue;  // the pivot pixel
    ElementPlan e;
    e.kind = Needle;
    e.picture = &pic;
    e.position = {50, 50};
    // For a Needle the offset is the pivot inside the picture, and position is where that pixel
    // lands on the gauge.
    e.offset = {2, 10};
    struct Case {
        double angle;
        int dx, dy;  // direction of the pointer on the gauge
    } cases[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {-90, -1, 0}, {270, -1, 0}, {450, 1, 0}};
    for (const Case& c : cases) {
        Picture frame(101, 101);
        draw_element(e, values(c.angle), &frame);
        PixelSet expected;
        for (int k = 6; k <= 10; ++k) expected.insert({50 + c.dx * k, 50 + c.dy * k});
        EXPECT_EQ(pixels_of(frame, kRed), expected) << "angle " << c.angle;
        EXPECT_EQ(pixels_of(frame, kBlue), (PixelSet{{50, 50}})) << "angle " << c.angle;
    }
}

TEST(Placement, NeedleAtThirtyDegreesLeansRight) {
    Picture pic(1, 41);
    // The red rows average 9.5, so the bar's middle is really 30.5 pixels from the pivot row 40.
    // The tolerance of 0.6 takes up that half pixel together with the blended edges; the expected
    // centre is about (75.5, 34.5).
    for (int y = 0; y < 20; ++y) pic.at(0, y) = kRed;
    ElementPlan e;
    e.kind = Needle;
    e.picture = &pic;
    e.position = {60, 60};
    e.offset = {0, 40};
    Picture frame(121, 121);
    draw_element(e, values(30), &frame);
    // The bar's middle lies 30 pixels from the pivot, 30 degrees clockwise from up.
    const auto [cx, cy] = centroid_of_red(frame);
    EXPECT_NEAR(cx, 60.5 + 30 * std::sin(kPi / 6), 0.6);
    EXPECT_NEAR(cy, 60.5 - 30 * std::cos(kPi / 6), 0.6);
}

// A sprite texture with a blue dot at its centre and, unless `right` is 0, a
// red dot `right` pixels to its right.
struct SpriteFixture {
    Picture texture, mask;
    ElementPlan plan;
    // The plan points at this object's own texture and mask, so a copied fixture would still draw
    // from the original's pictures, and the plan must not outlive the fixture. Odd texture sizes
    // give an exact centre pixel: (801 - 1) / 2 = 400.
    SpriteFixture(int texture_w, int texture_h, int right, int window_w, int window_h, IntPoint pivot)
        : texture(texture_w, texture_h), mask(window_w, window_h, kWindow) {
        if (right != 0) texture.at((texture_w - 1) / 2 + right, (texture_h - 1) / 2) = kRed;
        // The centre is the texture point that lies on the pivot while both offsets are zero.
        texture.at((texture_w - 1) / 2, (texture_h - 1) / 2) = kBlue;
        plan.kind = Sprite;
        plan.picture = &texture;
        plan.mask = &mask;
        plan.position = {0, 0};
        // For a Sprite the offset is the pivot's place in the gauge, unlike a Needle's, which is a
        // place in the picture.
        plan.offset = pivot;
    }
};

TEST(Placement, SpriteMovesByMinusItsOffset) {
    // x value 10 with scale 19.6 brings the texture point 196 pixels right of
    // the centre onto the pivot: the picture moves 196 pixels left.
    struct Case {
        // Each axis moves by minus value times scale, from the pivot (400, 30): y value 1 with
        // scale 23 puts the dot at 30 - 23 = 7, and x value 2 with scale -1 puts it at 400 + 2 =
        // 402.
        double x_value, x_scale, y_value, y_scale;
        int blue_x, blue_y;
    } cases[] = {
        {0, 19.6, 0, 23, 400, 30},  {10, 19.6, 0, 23, 204, 30}, {-10, 19.6, 0, 23, 596, 30},
        {0, 1, 1, 23, 400, 7},      {0, 1, -1, 23, 400, 53},    {2, -1, 0, 1, 402, 30},
    };
    for (const Case& c : cases) {
        SpriteFixture s(801, 61, 0, 801, 61, {400, 30});
        s.plan.x_scale = c.x_scale;
        s.plan.y_scale = c.y_scale;
        Picture frame(801, 61);
        draw_element(s.plan, values(c.x_value, c.y_value, 0), &frame);
        EXPECT_EQ(pixels_of(frame, kBlue), (PixelSet{{c.blue_x, c.blue_y}}))
            << "x " << c.x_value << " * " << c.x_scale << ", y " << c.y_value << " * " << c.y_scale;
    }
}

TEST(Placement, SpriteTurnsCounterClockwiseForPositiveAngles) {
    struct Case {
        // The turn is the product of value and scale, so 90 * -1 goes clockwise and takes the dot
        // from the right to below the pivot. At 30 degrees it goes to about (34.6, -20), up being
        // negative y.
        double angle_value, angle_scale;
        double red_dx, red_dy;  // where the red dot (40 px right of centre) goes, from the pivot
    } cases[] = {
        {90, 1, 0, -40}, {-90, 1, 0, 40}, {90, -1, 0, 40}, {180, 1, -40, 0},
        {30, 1, 40 * std::cos(kPi / 6), -40 * std::sin(kPi / 6)},
        {30, -1, 40 * std::cos(kPi / 6), 40 * std::sin(kPi / 6)},
    };
    for (const Case& c : cases) {
        SpriteFixture s(101, 101, 40, 121, 121, {60, 60});
        s.plan.angle_scale = c.angle_scale;
        Picture frame(121, 121);
        draw_element(s.plan, values(0, 0, c.angle_value), &frame);
        // Blue has no red level, so the centre dot does not pull the centroid towards the pivot.
        const auto [cx, cy] = centroid_of_red(frame);
        EXPECT_NEAR(cx, 60.5 + c.red_dx, 0.5) << c.angle_value << " * " << c.angle_scale;
        EXPECT_NEAR(cy, 60.5 + c.red_dy, 0.5) << c.angle_value << " * " << c.angle_scale;
        // Turning about the pivot leaves the centre pixel in place and unblended, hence the exact
        // comparison here while the red dot gets a tolerance.
        EXPECT_EQ(pixels_of(frame, kBlue), (PixelSet{{60, 60}})) << "the centre stays on the pivot";
    }
}

TEST(Placement, SpriteOffsetFollowsItsTurnedAxes) {
    // Turned 90 degrees counter-clockwise, the texture's x axis points up: a
    // positive x offset moves the picture down along it.
    SpriteFixture s(101, 101, 0, 121, 121, {60, 60});
    s.plan.x_scale = 1;
    s.plan.angle_scale = 1;
    Picture frame(121, 121);
    draw_element(s.plan, values(10, 0, 90), &frame);
    // 60 + 10 = 70. A shift along the screen's own x axis would have put the dot at (50, 60)
    // instead.
    EXPECT_EQ(pixels_of(frame, kBlue), (PixelSet{{60, 70}}));
}

TEST(Placement, SpriteShowsOnlyThroughItsMaskWindow) {
    // The window covers x 10 to 14 once the plan is moved. The red dot, 3 pixels right of the
    // pivot at 12, would fall on x 15, just one pixel outside.
    SpriteFixture s(101, 101, 3, 5, 5, {2, 2});
    s.plan.position = {10, 10};
    // The pivot is not relative to the mask's position, so moving the mask to (10, 10) means
    // moving the pivot from (2, 2) to (12, 12) as well.
    s.plan.offset = {12, 12};
    Picture frame(30, 30);
    draw_element(s.plan, values(0, 0, 0), &frame);
    EXPECT_EQ(pixels_of(frame, kBlue), (PixelSet{{12, 12}}));
    EXPECT_TRUE(pixels_of(frame, kRed).empty()) << "the red dot lies outside the 5-pixel window";
}

TEST(Placement, MovingImageStripRowFollowsTheRange) {
    // Strip rows of distinct colours; window 4 x 10 at (10, 20); range 10 to 0.
    Picture strip(4, 100);
    // Green starts at 1 because black is see-through: a row 0 of pure black would not show in the
    // frame.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 4; ++x) strip.at(x, y) = rgb(0, 1 + y, 0);
    Picture mask(4, 10, kWindow);
    ElementPlan e;
    e.kind = MovingImage;
    e.picture = &strip;
    e.mask = &mask;
    e.position = {10, 20};
    // y_first shows the strip's first row at the window's top, y_last its last 10 rows. The top
    // row can thus travel 100 - 10 = 90 rows, and value 5 gives (10 - 5) / 10 * 90 = 45. The range
    // may run downwards, as it does here.
    e.y_first = 10;
    e.y_last = 0;
    struct Case {
        double v;
        int top_row;  // strip row at the window's top edge
    } cases[] = {{10, 0}, {0, 90}, {5, 45}, {9, 9}};
    for (const Case& c : cases) {
        Picture frame(30, 40);
        draw_element(e, values(0, c.v), &frame);
        EXPECT_EQ(frame.at(10, 20), rgb(0, 1 + c.top_row, 0)) << "v " << c.v;
        // The window's last pixel, 3 columns and 9 rows from its corner, shows that the strip runs
        // on without stretching.
        EXPECT_EQ(frame.at(13, 29), rgb(0, 1 + c.top_row + 9, 0)) << "v " << c.v;
        EXPECT_EQ(frame.at(10, 19), 0u) << "nothing above the window";
        EXPECT_EQ(frame.at(10, 30), 0u) << "nothing below the window";
        EXPECT_EQ(frame.at(14, 25), 0u) << "nothing right of the window";
    }
}

TEST(Placement, SliderSitsAtPositionPlusValueTimesScale) {
    Picture pic(2, 1);
    pic.at(0, 0) = kRed;
    ElementPlan e;
    e.kind = Slider;
    e.picture = &pic;
    e.position = {10, 10};
    struct Case {
        // -5 * 2 moves the picture up 10 pixels to row 0, and 3 * 2 moves it right to column 16.
        // The picture's second pixel is black and never shows.
        double x, x_scale, y, y_scale;
        int px, py;
    } cases[] = {{0, 0, 7, 1, 10, 17}, {0, 0, -5, 2, 10, 0}, {3, 2, 0, 0, 16, 10},
                 {0, 0, 127, 0.27843, 10, 45}};
    for (const Case& c : cases) {
        e.x_scale = c.x_scale;
        e.y_scale = c.y_scale;
        Picture frame(40, 60);
        draw_element(e, values(c.x, c.y), &frame);
        // A whole product puts the picture exactly on the pixel grid, so the red can be compared
        // exactly. A fractional one spreads it over two rows, and only their order is checked, not
        // their levels.
        if (c.y * c.y_scale == std::floor(c.y * c.y_scale)) {
            EXPECT_EQ(pixels_of(frame, kRed), (PixelSet{{c.px, c.py}})) << c.y << " * " << c.y_scale;
        } else {
            // 127 * 0.27843 = 35.36: the picture lies 35.36 pixels lower, between rows 45 and 46.
            EXPECT_GT(red_of(frame.at(c.px, c.py)), red_of(frame.at(c.px, c.py + 1)));
            EXPECT_GT(red_of(frame.at(c.px, c.py + 1)), 0);
            EXPECT_EQ(frame.at(c.px, c.py - 1), 0u);
        }
    }
}

TEST(Placement, MaskKeepsOutsideWindowAndMarkings) {
    // Mask row: outside, window, window, marking, outside, window (picture black there).
    const uint32_t marking = rgb(70, 253, 99);
    // Mask pixels left at black are outside. The window colour lets the picture through, and
    // another colour is a marking, which is drawn itself in place of the picture.
    Picture mask(6, 1);
    mask.at(1, 0) = kWindow;
    mask.at(2, 0) = kWindow;
    mask.at(3, 0) = marking;
    mask.at(5, 0) = kWindow;
    Picture strip(6, 1, kRed);
    strip.at(5, 0) = 0;
    ElementPlan e;
    e.kind = MovingImage;
    e.picture = &strip;
    e.mask = &mask;
    e.position = {0, 0};
    const uint32_t ground = rgb(9, 9, 9);
    Picture frame(6, 1, ground);
    draw_element(e, values(0, 0), &frame);
    // The last pixel is in the window, but the strip is black there, so the ground shows just as
    // it does outside the window.
    const uint32_t expected[6] = {ground, kRed, kRed, marking, ground, ground};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(frame.at(x, 0), expected[x]) << "x " << x;
}

TEST(Placement, CalibratedNeedleInterpolatesDirectionsFromThePivot) {
    // The GPS dial's table about (62, 62): angles clockwise from +x.
    const std::vector<IntPoint> points = {{62, 0}, {124, 62}, {62, 124}, {0, 62}, {60, 0}, {62, 0}};
    const double values_at[] = {0, 90, 180, 270, 359, 360};
    // The directions must run on past 180 instead of wrapping: the last point equals the first,
    // yet its angle is 270 and not -90. Otherwise a value between 270 and 360 would swing the
    // needle back through the whole dial.
    const std::vector<double> angles = directions_from({62, 62}, points);
    std::vector<NeedleStep> steps;
    // The two lists are paired by index, so values_at needs one entry for each point.
    for (size_t i = 0; i < points.size(); ++i) steps.push_back({values_at[i], angles[i]});
    // The point (60, 0) lies 2 pixels left of straight up, so its angle is about 1.85 degrees
    // short of 270, or 268.15.
    const double at_359 = 270 - std::atan2(2.0, 62.0) * 180 / kPi;
    struct Case {
        double value, angle;
    } cases[] = {{0, -90}, {90, 0}, {180, 90}, {270, 180}, {45, -45}, {359, at_359},
                 {359.5, (at_359 + 270) / 2}, {360, 270}, {-5, -90}, {400, 270}};
    for (const Case& c : cases) EXPECT_NEAR(calibrated_angle(steps, c.value), c.angle, 1e-9) << c.value;

    // A needle drawn pointing right points at each entry's point at its value.
    Picture pic(11, 1);
    // The red pixels lie 1 to 5 pixels right of the pivot column 5, on average 3, which is the 3
    // added to the expected y below.
    for (int x = 6; x < 11; ++x) pic.at(x, 0) = kRed;
    ElementPlan e;
    e.kind = Needle;
    e.picture = &pic;
    e.position = {62, 62};
    e.offset = {5, 0};
    Picture frame(125, 125);
    draw_element(e, values(calibrated_angle(steps, 180)), &frame);
    const auto [cx, cy] = centroid_of_red(frame);
    EXPECT_NEAR(cx, 62.5, 0.5);
    EXPECT_NEAR(cy, 62.5 + 3, 0.5) << "the needle points down at 180";
}

TEST(Placement, NeedleTurnIsRateLimitedTheShortWayRound) {
    struct Case {
        // From 350 to 10 the short way is +20, cut to 6, giving 356. A target within the limit is
        // returned as given, so 0 to 360 yields 360 and 0 to 200 yields 200, not -160. A limit of
        // 0 means no limit. At exactly half a turn, 90 to 270, the angle goes up.
        double shown, target, limit, next;
    } cases[] = {{0, 10, 6, 6},     {0, -10, 6, -6},  {350, 10, 6, 356}, {10, 350, 6, 4},  {0, 5, 6, 5},
                 {0, 360, 6, 360},  {0, 200, 360, 200}, {10, 100, 0, 100}, {90, 270, 6, 96}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rate_limited(c.shown, c.target, c.limit), c.next)
            << c.shown << " -> " << c.target << " by " << c.limit;
}

TEST(Placement, TextIsBlendedInItsColourByCoverage) {
    Coverage text;
    text.width = 3;
    text.height = 1;
    text.alpha = {0, 128, 255};
    Picture frame(5, 2);
    draw_text(text, kGreen, 1, 1, &frame);
    EXPECT_EQ(frame.at(1, 1), 0u);
    // 70 * 128 / 255 = 35.1, 253 * 128 / 255 = 127.0 and 99 * 128 / 255 = 49.7, each rounded to
    // nearest; cutting off the fraction would give 126 and 49 for the last two.
    EXPECT_EQ(frame.at(2, 1), rgb(35, 127, 50));
    EXPECT_EQ(frame.at(3, 1), kGreen);
    EXPECT_EQ(frame.at(3, 0), 0u);
}

// Every coverage over every level of the pixel under it gives the nearest
// level to the exact mix (colour * a + under * (255 - a)) / 255.
TEST(Placement, TextCoverageMixesToTheNearestLevelAtEveryCoverage) {
    Coverage text;
    text.width = 256;
    text.height = 1;
    // The column number is the coverage, so one call to draw_text tries all 256.
    for (int a = 0; a < 256; ++a) text.alpha.push_back(static_cast<uint8_t>(a));
    // Mismatches are counted rather than expected one by one: with 132096 pixels compared, a wrong
    // formula would otherwise flood the log.
    int wrong = 0;
    for (int under = 0; under < 256; under += 3) {
        for (const int level : {0, 1, 77, 128, 254, 255}) {
            Picture frame(256, 1, rgb(under, 255 - under, under / 2));
            draw_text(text, rgb(level, 255 - level, 3 * level / 4), 0, 0, &frame);
            for (int a = 0; a < 256; ++a) {
                // Dividing a whole number by 255, which is odd, never leaves exactly one half, so
                // the nearest level is unique and the direction in which ties round does not
                // matter.
                const auto mix = [&](int c, int u) { return static_cast<int>(std::lround((c * a + u * (255 - a)) / 255.0)); };
                wrong += frame.at(a, 0) != rgb(mix(level, under), mix(255 - level, 255 - under), mix(3 * level / 4, under / 2));
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Placement, FrameDrawsVisibleElementsInChainOrder) {
    Picture red(2, 2, kRed), blue(2, 2, kBlue);
    GaugePlan plan;
    plan.width = 4;
    plan.height = 2;
    ElementPlan a;
    a.kind = StaticImage;
    a.picture = &red;
    // The copy keeps the kind; only picture and position change. Blue is one pixel to the right,
    // so column 0 is red's alone, column 1 is shared and column 2 is blue's alone.
    ElementPlan b = a;
    b.picture = &blue;
    b.position = {1, 0};
    plan.elements = {a, b};
    struct Case {
        bool a_visible, b_visible;
        uint32_t at0, at1, at2;
    } cases[] = {{true, true, kRed, kBlue, kBlue}, {true, false, kRed, kRed, 0}, {false, true, 0, kBlue, kBlue},
                 {false, false, 0, 0, 0}};
    for (const Case& c : cases) {
        FrameSnapshot s;
        // Entries belong to the plan's elements by index, so both lists need the same order.
        s.elements = {values(0), values(0)};
        s.elements[0].visible = c.a_visible;
        s.elements[1].visible = c.b_visible;
        // The frame starts without a size: render_frame has to size it from the plan before the
        // pixels below can be read.
        Picture frame;
        render_frame(plan, s, RenderOptions{}, &frame);
        EXPECT_EQ(frame.at(0, 0), c.at0);
        EXPECT_EQ(frame.at(1, 0), c.at1);
        EXPECT_EQ(frame.at(2, 1), c.at2);
    }
}

// What element_bounds says an element covers is where draw_element draws
// it: every drawn pixel inside, and no side more than two pixels beyond
// them (the compositor's own margin for what an edge may tint).
TEST(Placement, ElementBoundsHoldWhatIsDrawn) {
    Picture pointer(5, 11, kRed);
    Picture block(6, 4, kBlue);
    ElementPlan needle;
    needle.kind = Needle;
    needle.picture = &pointer;
    needle.position = {60, 60};
    needle.offset = {2, 10};
    ElementPlan slider;
    slider.kind = Slider;
    slider.picture = &block;
    slider.position = {10, 20};
    slider.x_scale = 2;
    slider.y_scale = -1;
    ElementPlan still = slider;
    still.kind = StaticImage;
    struct Case {
        const char* what;
        // A reference, so the plans above must stay alive and unmoved while the cases are used.
        const ElementPlan& plan;
        ElementFrame values;
    } cases[] = {{"needle upright", needle, values(0)},    {"needle at 30 degrees", needle, values(30)},
                 {"needle at 90 degrees", needle, values(90)}, {"needle at 200 degrees", needle, values(200)},
                 {"slider moved", slider, values(7, 5)},       {"static image", still, values(0)}};
    for (const Case& c : cases) {
        Picture frame(120, 120);
        draw_element(c.plan, c.values, &frame);
        // The extents start inside out, so the first drawn pixel sets all four. If nothing is
        // drawn, x1 stays -1, which the assertion below catches before the comparisons could
        // mislead.
        int x0 = frame.width, y0 = frame.height, x1 = -1, y1 = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.at(x, y) != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        GaugeRectangle b;
        ASSERT_TRUE(element_bounds(c.plan, c.values, &b)) << c.what;
        ASSERT_GE(x1, 0) << c.what << ": nothing drawn";
        // The right and lower edges are exclusive. The moved slider lands at 10 + 7 * 2 = 24 and
        // 20 - 5 = 15 and fills x 24 to 29, so b.x + b.width must be at least 30.
        EXPECT_TRUE(b.x <= x0 && b.y <= y0 && b.x + b.width > x1 && b.y + b.height > y1)
            << c.what << ": bounds " << b.x << "," << b.y << " " << b.width << " x " << b.height << ", drawn " << x0
            << "," << y0 << " to " << x1 << "," << y1;
        EXPECT_TRUE(x0 - b.x <= 2 && y0 - b.y <= 2 && b.x + b.width - 1 - x1 <= 2 && b.y + b.height - 1 - y1 <= 2)
            << c.what << ": bounds " << b.x << "," << b.y << " " << b.width << " x " << b.height << ", drawn " << x0
            << "," << y0 << " to " << x1 << "," << y1;
    }

    // A masked kind covers its mask's window, a String its text box.
    SpriteFixture sprite(9, 9, 0, 7, 5, {3, 2});
    sprite.plan.position = {4, 6};
    GaugeRectangle b;
    // Offsets and angle move the texture behind the window, not the window itself, so the bounds
    // must stay the mask's 7 x 5 at the plan's position.
    ASSERT_TRUE(element_bounds(sprite.plan, values(3, 3, 45), &b));
    EXPECT_EQ(std::make_tuple(b.x, b.y, b.width, b.height), std::make_tuple(4, 6, 7, 5));
    ElementPlan text;
    text.kind = String;
    text.position = {30, 40};
    text.box_width = 50;
    text.box_height = 12;
    ASSERT_TRUE(element_bounds(text, values(0), &b));
    EXPECT_EQ(std::make_tuple(b.x, b.y, b.width, b.height), std::make_tuple(30, 40, 50, 12));
    text.box_width = 0;
    EXPECT_FALSE(element_bounds(text, values(0), &b)) << "an empty box covers nothing";
}

}  // namespace
