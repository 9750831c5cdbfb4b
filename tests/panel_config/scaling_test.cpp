// scaling_test.cpp - gauges drawn at other sizes than their own: at its own
// size exactly as before, shrunk as the box filter of the full picture,
// grown with pivots and masks where they belong, and the resampler itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interface/element.h"
#include "panel/drawing/compositor.h"
#include "panel/configs/panel_config.h"
#include "panel/drawing/picture_index.h"
#include "panel/drawing/scaling.h"

namespace {

// A test gauge of 64 x 48: a background, a turned needle, a strip behind a
// mask with markings, and a text.
struct TestGauge {
    Picture background{64, 48}, needle{20, 5, rgb(250, 120, 40)}, strip{16, 60}, mask{16, 12};
    Coverage text;
    GaugePlan plan;
    FrameSnapshot snapshot;

    TestGauge() {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if ((x / 4 + y / 4) % 3 == 0) background.at(x, y) = rgb(20 + x * 3, 40 + y * 4, 90);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 16; ++x) strip.at(x, y) = rgb(y * 4, 200, 255 - y * 4);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) mask.at(x, y) = (x == 0 || x == 15) ? rgb(200, 200, 200) : y < 2 ? 0 : 0x010101;
        text.width = 12;
        text.height = 8;
        text.alpha.assign(96, 0);
        for (int i = 0; i < 96; i += 3) text.alpha[i] = 255;

        ElementPlan bg;
        bg.kind = StaticImage;
        bg.picture = &background;
        ElementPlan n;
        n.kind = Needle;
        n.picture = &needle;
        n.position = {32, 24};
        n.offset = {2, 2};
        ElementPlan m;
        m.kind = MovingImage;
        m.picture = &strip;
        m.mask = &mask;
        m.position = {40, 30};
        m.y_first = 0;
        m.y_last = 100;
        ElementPlan s;
        s.kind = String;
        s.position = {4, 36};
        s.box_width = 12;
        s.box_height = 8;
        s.text_colour = rgb(255, 255, 0);
        plan.width = 64;
        plan.height = 48;
        plan.elements = {bg, n, m, s};
        index_plan(&plan);
        snapshot.elements.resize(4);
        for (ElementFrame& f : snapshot.elements) f.visible = true;
        snapshot.elements[1].value[0] = 30;  // degrees clockwise
        snapshot.elements[2].value[1] = 40;
        snapshot.elements[3].text = std::make_shared<Coverage>(text);
    }
};

Picture rendered(const TestGauge& g) {
    Picture frame(g.plan.width, g.plan.height);
    render_frame(g.plan, g.snapshot, RenderOptions{}, &frame);
    return frame;
}

TEST(GaugeScaling, AtItsOwnSizeItDrawsExactlyAsTheGaugeFrame) {
    const TestGauge g;
    const Picture frame = rendered(g);
    Picture same(64, 48);
    draw_gauge(g.plan, g.snapshot, GaugeRectangle{0, 0, 64, 48}, &same);
    EXPECT_EQ(same.pixels, frame.pixels);

    // Moved by whole pixels in a larger picture: the same pixels there, nothing elsewhere.
    Picture window(100, 80, rgb(1, 2, 3));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) window.at(x + 17, y + 9) = 0;
    draw_gauge(g.plan, g.snapshot, GaugeRectangle{17, 9, 64, 48}, &window);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 17 && x < 81 && y >= 9 && y < 57;
            ASSERT_EQ(window.at(x, y), inside ? frame.at(x - 17, y - 9) : rgb(1, 2, 3)) << x << "," << y;
        }
}

TEST(GaugeScaling, ShrunkItIsItsOwnPictureBoxFiltered) {
    // Drawn at its own size (texts too) and averaged: the box filter of the
    // full picture, turned needle and all, over 2 x 2 and 4 x 4 pixels.
    const TestGauge g;
    for (const PictureSize size : {PictureSize{32, 24}, PictureSize{16, 12}}) {
        const GaugeScale s = drawing_scale(g.plan, size.width, size.height);
        EXPECT_DOUBLE_EQ(s.x, 1.0);
        EXPECT_DOUBLE_EQ(s.y, 1.0);
        Picture shrunk(size.width, size.height);
        draw_gauge(g.plan, g.snapshot, GaugeRectangle{0, 0, size.width, size.height}, &shrunk);
        EXPECT_EQ(shrunk.pixels, resample(rendered(g), size.width, size.height).pixels) << size.width;
    }
    // Shrunk by less than two it is drawn at twice that size, then halved.
    const GaugeScale s = drawing_scale(g.plan, 48, 36);
    EXPECT_DOUBLE_EQ(s.x, 1.5);
    EXPECT_DOUBLE_EQ(s.y, 1.5);
}

TEST(GaugeScaling, ShrunkItKeepsWhatLiesUnderWhereItDrawsNothing) {
    TestGauge empty;
    for (ElementFrame& f : empty.snapshot.elements) f.visible = false;
    Picture under(40, 30, rgb(9, 99, 199));
    draw_gauge(empty.plan, empty.snapshot, GaugeRectangle{-3, 5, 16, 12}, &under);
    EXPECT_EQ(under.pixels, Picture(40, 30, rgb(9, 99, 199)).pixels);
}

TEST(GaugeScaling, DrawnInBandsOnThreadsItIsTheWholeDrawing) {
    // Shrunk by more and less than two, grown, at its own size filling the
    // target and not, and partly outside the target: bands of one row, of
    // uneven heights, and drawn at once on threads give draw_gauge's pixels.
    const TestGauge g;
    const GaugeRectangle rects[] = {{0, 0, 48, 36}, {3, 2, 20, 15}, {0, 0, 150, 110}, {0, 0, 64, 48},
                                    {5, 7, 64, 48}, {-9, -6, 70, 52}, {-5, -4, 40, 30}, {30, 40, 64, 48}};
    for (const GaugeRectangle& at : rects) {
        Picture under(90, 70);
        for (int y = 0; y < under.height; ++y)
            for (int x = 0; x < under.width; ++x) under.at(x, y) = rgb(x * 2, y * 3, (x + y) % 7 * 30);
        if (at.width == 64 && at.x == 0) under = Picture(64, 48, rgb(5, 6, 7));  // the rectangle is the whole target
        Picture whole = under;
        draw_gauge(g.plan, g.snapshot, at, &whole);
        const std::string name = std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(at.width) +
                                 "x" + std::to_string(at.height);

        Picture rows = under;
        GaugeDrawing by_rows(g.plan, g.snapshot, at, &rows);
        for (int y = by_rows.end_row() - 1; y >= by_rows.first_row(); --y) by_rows.draw_rows(y, y + 1);
        EXPECT_EQ(rows.pixels, whole.pixels) << name << ": a row at a time, bottom up";

        Picture threaded = under;
        GaugeDrawing by_threads(g.plan, g.snapshot, at, &threaded);
        const int first = by_threads.first_row();
        const int cuts[] = {first, first + 1, first + 4, first + 11, by_threads.end_row()};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] { by_threads.draw_rows(cuts[i], std::max(cuts[i], cuts[i + 1])); });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(threaded.pixels, whole.pixels) << name << ": four bands on four threads";
    }
}

// The drawn pixels' centroid, weighted by how bright they are.
void centroid(const Picture& p, double* x, double* y) {
    double sx = 0, sy = 0, sw = 0;
    for (int j = 0; j < p.height; ++j)
        for (int i = 0; i < p.width; ++i) {
            const double w = red_of(p.at(i, j)) + green_of(p.at(i, j)) + blue_of(p.at(i, j));
            sx += w * (i + 0.5);
            sy += w * (j + 0.5);
            sw += w;
        }
    *x = sx / sw;
    *y = sy / sw;
}

TEST(GaugeScaling, GrownItKeepsTheNeedlePivotAndTheMaskWindowInPlace) {
    TestGauge g;
    for (ElementFrame& f : g.snapshot.elements) f.visible = false;
    g.snapshot.elements[1].visible = true;
    // A needle turned to four opposite directions centres on its pivot (32, 24) + half a pixel.
    double cx = 0, cy = 0;
    Picture grown(160, 120);
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
        g.snapshot.elements[1].value[0] = angle;
        draw_gauge(g.plan, g.snapshot, GaugeRectangle{0, 0, 160, 120}, &grown);
    }
    centroid(grown, &cx, &cy);
    EXPECT_NEAR(cx, 32.5 * 2.5, 0.2);
    EXPECT_NEAR(cy, 24.5 * 2.5, 0.2);

    // The strip shows through the window only: the mask's first two rows
    // (outside) stay black, its side columns are its grey markings.
    g.snapshot.elements[1].visible = false;
    g.snapshot.elements[2].visible = true;
    Picture strip(128, 96);
    draw_gauge(g.plan, g.snapshot, GaugeRectangle{0, 0, 128, 96}, &strip);
    for (int x = 84; x < 108; ++x) {
        EXPECT_EQ(strip.at(x, 61), 0u) << x;  // mask row 0 at twice the size
        EXPECT_EQ(strip.at(x, 59), 0u) << x;  // above the mask
    }
    // The one-pixel marking columns, grown, blend three quarters of their grey
    // with what lies beside them: outside on one side, the strip on the other.
    EXPECT_EQ(strip.at(80, 70), rgb(150, 150, 150));
    EXPECT_EQ(strip.at(111, 70), rgb(150, 150, 150));
    EXPECT_GT(green_of(strip.at(81, 70)), 150);
    EXPECT_EQ(green_of(strip.at(95, 70)), 200);  // the strip
    EXPECT_EQ(strip.at(113, 70), 0u);            // right of the mask
}

TEST(GaugeScaling, TextsAreDrawnAtTheirScaledBoxes) {
    TestGauge g;
    for (ElementFrame& f : g.snapshot.elements) f.visible = false;
    g.snapshot.elements[3].visible = true;
    Coverage full;  // a fully covered box of the scaled size
    full.width = 24;
    full.height = 16;
    full.alpha.assign(24 * 16, 255);
    g.snapshot.elements[3].text = std::make_shared<Coverage>(full);
    Picture grown(128, 96);
    draw_gauge(g.plan, g.snapshot, GaugeRectangle{0, 0, 128, 96}, &grown);
    int covered = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            if (grown.at(x, y) != 0) {
                ++covered;
                EXPECT_TRUE(x >= 8 && x < 32 && y >= 72 && y < 88) << x << "," << y;
            }
    EXPECT_EQ(covered, 24 * 16);

    // A coverage at another size (a rasterizer that does not scale) is resampled to the box.
    g.snapshot.elements[3].text = std::make_shared<Coverage>(resample_coverage(full, 12, 8));
    Picture again(128, 96);
    draw_gauge(g.plan, g.snapshot, GaugeRectangle{0, 0, 128, 96}, &again);
    EXPECT_EQ(again.pixels, grown.pixels);
}

class CountingTexts : public TextRasterizer {
public:
    std::shared_ptr<const Coverage> render(const TextStyle& style, const std::string&) override {
        last = style;
        return std::make_shared<Coverage>();
    }
    TextStyle last;
};

TEST(GaugeScaling, ScaledTextRasterizerScalesTheBoxOnly) {
    CountingTexts inner;
    ScaledTextRasterizer scaled(&inner, 2.0, 0.5);
    TextStyle s;
    s.font_name = "ARIAL";
    s.box_width = 51;
    s.box_height = 21;
    s.capacity = 5;
    scaled.render(s, "123");
    EXPECT_EQ(inner.last.box_width, 102);
    EXPECT_EQ(inner.last.box_height, 11);  // 10.5 rounds away from zero
    EXPECT_EQ(inner.last.capacity, 5);
    EXPECT_EQ(inner.last.font_name, "ARIAL");
}

TEST(Resampling, ShrinksByAveragingGrowsBilinearlyAndCopiesAtTheSameSize) {
    Picture p(4, 2);
    const int levels[8] = {0, 40, 80, 120, 200, 160, 100, 60};
    for (int i = 0; i < 8; ++i) p.pixels[i] = rgb(levels[i], 0, 255 - levels[i]);
    const Picture half = resample(p, 2, 1);
    EXPECT_EQ(half.pixels, (std::vector<uint32_t>{rgb(100, 0, 155), rgb(90, 0, 165)}));
    EXPECT_EQ(resample(p, 4, 2).pixels, p.pixels);
    // Three to one: each target pixel is the mean of its three.
    Picture row(6, 1);
    for (int i = 0; i < 6; ++i) row.pixels[i] = rgb(i * 30, 0, 0);
    EXPECT_EQ(resample(row, 2, 1).pixels, (std::vector<uint32_t>{rgb(30, 0, 0), rgb(120, 0, 0)}));
    // Doubled: centres between two source pixels take a quarter and three quarters.
    Picture two(2, 1);
    two.pixels = {rgb(0, 0, 0), rgb(200, 0, 0)};
    EXPECT_EQ(resample(two, 4, 1).pixels, (std::vector<uint32_t>{rgb(0, 0, 0), rgb(50, 0, 0), rgb(150, 0, 0), rgb(200, 0, 0)}));
    Picture flat(3, 3, rgb(7, 8, 9));
    EXPECT_EQ(resample(flat, 7, 5).pixels, Picture(7, 5, rgb(7, 8, 9)).pixels);
}

}  // namespace
