// layout_test.cpp - gauges placed in the window: rectangles, the scaled
// copy, and window points back to the gauge points they show.
#include <gtest/gtest.h>

#include "engine/display_mode.h"
#include "panel/configs/gauge_layout.h"

namespace {

TEST(GaugeLayout, LeftToRightAtTheScale) {
    const std::vector<GaugeRect> r = lay_out_left_to_right({{1024, 768}, {125, 125}}, 2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].x, 0);
    EXPECT_EQ(r[0].width, 2048);
    EXPECT_EQ(r[0].height, 1536);
    EXPECT_EQ(r[1].x, 2048);
    EXPECT_EQ(r[1].y, 0);
    EXPECT_EQ(r[1].width, 250);
    const GaugeSize all = bounding_size(r);
    EXPECT_EQ(all.width, 2298);
    EXPECT_EQ(all.height, 1536);
}

// A small gauge frame whose every pixel differs.
Picture numbered(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = static_cast<uint32_t>(y * 1000 + x + 1);
    return p;
}

TEST(GaugeLayout, WholeScalesMakeBlocksOfOnePixel) {
    const Picture frame = numbered(5, 3);
    for (int scale = 1; scale <= 4; ++scale) {
        Picture window(5 * scale + 7, 3 * scale + 2);
        const GaugeRect rect{7, 2, 5 * scale, 3 * scale};
        place_scaled(frame, rect, &window);
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x) {
                const uint32_t want = rect.holds(x, y) ? frame.at((x - 7) / scale, (y - 2) / scale) : 0u;
                ASSERT_EQ(window.at(x, y), want) << "scale " << scale << " at " << x << "," << y;
            }
    }
}

// At any rectangle, even one that does not scale evenly or lies partly
// outside the window, the gauge point of a window pixel is the gauge pixel
// shown there: a click lands where the pilot sees it.
TEST(GaugeLayout, AClickLandsOnThePixelShown) {
    const Picture frame = numbered(9, 7);
    const GaugeRect rects[] = {{0, 0, 9, 7}, {3, 1, 18, 14}, {0, 0, 13, 5}, {2, 2, 4, 20}, {-5, -3, 20, 20}};
    for (const GaugeRect& rect : rects) {
        Picture window(24, 24);
        place_scaled(frame, rect, &window);
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x) {
                int gx = -1, gy = -1;
                const bool inside = gauge_point(rect, GaugeSize{9, 7}, x, y, &gx, &gy);
                ASSERT_EQ(inside, rect.holds(x, y));
                if (!inside) {
                    ASSERT_EQ(window.at(x, y), 0u);
                    continue;
                }
                ASSERT_GE(gx, 0);
                ASSERT_LT(gx, 9);
                ASSERT_GE(gy, 0);
                ASSERT_LT(gy, 7);
                ASSERT_EQ(window.at(x, y), frame.at(gx, gy)) << x << "," << y;
            }
    }
}

TEST(GaugeLayout, GaugePointsAtScaleTwo) {
    struct Case {
        int x, y;
        bool inside;
        int gx, gy;
    };
    // The HUD's mode area at (120, 70), its last pixel, and just outside.
    const Case cases[] = {{240, 140, true, 120, 70}, {241, 141, true, 120, 70}, {2047, 1535, true, 1023, 767},
                          {2048, 100, false, 0, 0}, {-1, 0, false, 0, 0}};
    const GaugeRect rect{0, 0, 2048, 1536};
    for (const Case& c : cases) {
        int gx = 0, gy = 0;
        EXPECT_EQ(gauge_point(rect, GaugeSize{1024, 768}, c.x, c.y, &gx, &gy), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(gx, c.gx);
            EXPECT_EQ(gy, c.gy);
        }
    }
}

// The title bar's display mode follows the clicks as the HUD's handlers do.
TEST(DisplayModeInTheTitle, FollowsTheModeControls) {
    MouseArea list[6] = {};
    list[0].kind = MouseGroupOpen;
    for (int i = 1; i <= 3; ++i) list[i].kind = MouseAreaWithHandler;
    list[4].kind = MouseGroupClose;
    list[5].kind = MouseListEnd;
    const std::vector<const MouseArea*> lists{list};
    const MouseArea* mode_area = &list[1];
    const MouseArea* stow_area = &list[2];
    const MouseArea* cue_area = &list[3];
    struct Case {
        const MouseArea* area;
        int before, after;
    };
    const Case cases[] = {{mode_area, 0, 1}, {mode_area, 2, 3}, {mode_area, 3, 0}, {mode_area, 4, 0},
                          {stow_area, 1, 4}, {stow_area, 3, 4}, {stow_area, 4, 0}, {cue_area, 2, 2},
                          {nullptr, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(mode_after_click("qelmor", lists, c.area, c.before), c.after)
            << "entry " << (c.area ? c.area - list : -1) << " from mode " << c.before;
    EXPECT_EQ(mode_after_click("tovik", lists, mode_area, 0), -1) << "a gauge without display modes";
}

}  // namespace

// Windows on a screen: the picture covers what they cover, and a point
// belongs to the window drawn over the others there.
TEST(GaugeLayout, WindowsOverEachOther) {
    const std::vector<GaugeRect> windows = {{0, 0, 1024, 768}, {744, 468, 280, 300}, {-20, 700, 100, 100}};
    const GaugeRect all = enclosing(windows);
    EXPECT_EQ(all.x, -20);
    EXPECT_EQ(all.y, 0);
    EXPECT_EQ(all.width, 1044);
    EXPECT_EQ(all.height, 800);
    EXPECT_EQ(enclosing({}).width, 0);
    const struct {
        int x, y, window;
    } points[] = {{0, 0, 0}, {743, 467, 0}, {744, 468, 1}, {1023, 767, 1}, {1024, 767, -1}, {10, 720, 2}, {-21, 720, -1}};
    for (const auto& p : points) EXPECT_EQ(topmost_at(windows, p.x, p.y), p.window) << p.x << "," << p.y;
}
