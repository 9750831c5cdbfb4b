// picture_index_test.cpp - drawing with a picture index gives exactly the
// pixels of drawing without one, for every kind and placement; and what
// an index records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "interface/element.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/picture_index.h"

namespace {

const uint32_t kWindow = rgb(1, 1, 1);

// A mostly black picture with a few lines and dots of colour, as gauge
// pictures are; `seed` varies it.
Picture sparse_picture(int width, int height, unsigned seed) {
    Picture p(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x_of(0, width - 1), y_of(0, height - 1), shade(1, 255);
    for (int line = 0; line < 6; ++line) {
        const int y = y_of(random), x0 = x_of(random), x1 = std::min(width, x0 + 1 + x_of(random) / 2);
        for (int x = x0; x < x1; ++x) p.at(x, y) = rgb(shade(random), shade(random), shade(random));
    }
    for (int dot = 0; dot < width * height / 50; ++dot) p.at(x_of(random), y_of(random)) = rgb(200, shade(random), 40);
    return p;
}

// A mask: black outside, the window (1, 1, 1) inside a border, a frame of
// markings and a marked tick in the window.
Picture mask_picture(int width, int height) {
    Picture m(width, height);
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) m.at(x, y) = kWindow;
    for (int x = 1; x < width - 1; ++x) m.at(x, 1) = m.at(x, height - 2) = rgb(70, 253, 99);
    for (int y = height / 2 - 1; y <= height / 2 + 1; ++y) m.at(3, y) = rgb(70, 253, 99);
    return m;
}

// A frame with something under the element, so that blending shows.
Picture background(int width, int height) {
    Picture f(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) f.at(x, y) = rgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF);
    return f;
}

ElementFrame values(double a, double b, double c) {
    ElementFrame f;
    f.visible = true;
    f.value[0] = a;
    f.value[1] = b;
    f.value[2] = c;
    return f;
}

int differing_pixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

struct Case {
    const char* what;
    uint32_t kind;
    double a, b, c;         // the element's values
    double texture = 1.0;   // sprite magnification
};

TEST(PictureIndex, DrawingWithTheIndexGivesExactlyThePixelsOfDrawingWithout) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"static image", StaticImage, 0, 0, 0},
        {"needle unturned", Needle, 0, 0, 0},
        {"needle turned 37.3 degrees", Needle, 37.3, 0, 0},
        {"needle turned a quarter", Needle, 90, 0, 0},
        {"slider on whole pixels", Slider, 0, 12, 0},
        {"slider between pixels", Slider, 0, 7.37, 0},
        {"moving image on a whole row", MovingImage, 0, 5, 0},
        {"moving image between rows", MovingImage, 0, 3.71, 0},
        {"sprite unturned", Sprite, 0, 0, 0},
        {"sprite moved by whole pixels", Sprite, 4, -6, 0},
        {"sprite moved between pixels", Sprite, 2.25, -3.5, 0},
        {"sprite turned 3 degrees", Sprite, 1.5, 2.5, 3},
        {"sprite turned -31.7 degrees", Sprite, -4, 9, -31.7},
        {"sprite turned 90 degrees", Sprite, 0, 0, 90},
        {"sprite turned 180 degrees", Sprite, 3, 3, 180},
        {"sprite turned 213 degrees", Sprite, 0, 0, 213},
        {"sprite magnified", Sprite, 1, 1, 12, 2.0},
        {"sprite shrunk", Sprite, 1, 1, -8, 0.45},
        {"sprite far off its window", Sprite, 5000, -4000, 10},
        {"sprite moved by a huge value", Sprite, 1e12, 0, 0},
        {"sprite with a NaN value", Sprite, nan, 0, 0},
        {"sprite with a NaN angle", Sprite, 0, 0, nan},
    };
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const Picture picture = sparse_picture(90, 70, seed);
        const Picture mask = mask_picture(40, 30);
        for (const Case& c : cases) {
            ElementPlan plain;
            plain.kind = c.kind;
            plain.picture = &picture;
            plain.position = {30, 25};
            plain.offset = {45, 35};
            if (c.kind == Needle) plain.offset = {8, 30};
            if (c.kind == MovingImage || c.kind == Sprite) plain.mask = &mask;
            plain.x_scale = 1.0;
            plain.y_scale = c.kind == Slider ? 1.0 : 2.0;
            plain.angle_scale = 1.0;
            plain.y_first = 10;
            plain.y_last = 0;
            plain.texture_x = plain.texture_y = c.texture;
            GaugePlan plan;
            plan.elements.push_back(plain);
            index_plan(&plan);
            ASSERT_TRUE(plan.elements[0].index) << c.what;

            Picture without = background(110, 90), with = without;
            const ElementFrame v = values(c.a, c.b, c.c);
            draw_element(plain, v, &without);
            draw_element(plan.elements[0], v, &with);
            EXPECT_EQ(differing_pixels(without, with), 0) << c.what << ", picture " << seed;
        }
    }
}

// Turned pictures are drawn by stepping the sample point along each row:
// long rows (a needle across most of a wide frame) at slight and steep
// turns must still give exactly the pixels of drawing without the index.
TEST(PictureIndex, LongTurnedRowsGiveExactlyThePixelsOfDrawingWithout) {
    const Picture needle = sparse_picture(900, 24, 7);
    const double angles[] = {0.3, -1.7, 12.25, 45, -89.9, 179.9, 1e-7};
    for (double angle : angles) {
        ElementPlan plain;
        plain.kind = Needle;
        plain.picture = &needle;
        plain.position = {500, 60};
        plain.offset = {450, 12};
        GaugePlan plan;
        plan.elements.push_back(plain);
        index_plan(&plan);
        Picture without = background(1000, 120), with = without;
        const ElementFrame v = values(angle, 0, 0);
        draw_element(plain, v, &without);
        draw_element(plan.elements[0], v, &with);
        EXPECT_EQ(differing_pixels(without, with), 0) << "turned " << angle << " degrees";
    }
}

// Whether first taps (a, b) read a drawn texel: the texels (a, b), (a + 1, b),
// (a, b + 1) and (a + 1, b + 1), any of them inside the picture and not black.
TEST(PictureIndex, SampleReachHoldsExactlyWhereTheFirstTapsReadADrawnTexel) {
    const Picture p = sparse_picture(37, 11, 5);
    const SampleReach reach(PictureIndex(p, PictureIndex::Drawn), p.width);
    const auto drawn = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height && p.at(x, y); };
    int wrong = 0, held = 0;
    for (int b = -4; b <= p.height + 2; ++b)
        for (int a = -4; a <= p.width + 2; ++a) {
            const bool reads = drawn(a, b) || drawn(a + 1, b) || drawn(a, b + 1) || drawn(a + 1, b + 1);
            wrong += reach.reads_drawn(a, b) != reads;
            held += reads;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(held, 0);
}

TEST(PictureIndex, RecordsTheRunsOfEachRowAndTheBandsOfRowsThatHoldAny) {
    Picture p(8, 6);
    p.at(1, 0) = p.at(2, 0) = p.at(6, 0) = rgb(9, 9, 9);
    p.at(4, 1) = rgb(1, 1, 1);
    p.at(0, 4) = p.at(7, 4) = rgb(255, 0, 0);
    const PictureIndex drawn(p, PictureIndex::Drawn);
    struct Row {
        int y;
        std::vector<std::pair<int, int>> runs;
    };
    const Row rows[] = {{0, {{1, 3}, {6, 7}}}, {1, {{4, 5}}}, {2, {}}, {3, {}}, {4, {{0, 1}, {7, 8}}},
                        {5, {}}, {-1, {}}, {6, {}}};
    for (const Row& r : rows) {
        std::vector<std::pair<int, int>> got;
        for (const PixelRun& run : drawn.row(r.y)) got.push_back({run.begin, run.end});
        EXPECT_EQ(got, r.runs) << "row " << r.y;
    }
    ASSERT_EQ(drawn.bands().size(), 2u);
    EXPECT_EQ(drawn.bands()[0].first_row, 0);
    EXPECT_EQ(drawn.bands()[0].last_row, 1);
    EXPECT_EQ(drawn.bands()[0].first_column, 1);
    EXPECT_EQ(drawn.bands()[0].last_column, 6);
    EXPECT_EQ(drawn.bands()[1].first_row, 4);
    EXPECT_EQ(drawn.bands()[1].first_column, 0);
    EXPECT_EQ(drawn.bands()[1].last_column, 7);

    // In a mask, (1, 1, 1) is the window and other colours are markings.
    const PictureIndex window(p, PictureIndex::MaskWindow), markings(p, PictureIndex::MaskMarkings);
    EXPECT_EQ(window.row(1).end() - window.row(1).begin(), 1);
    EXPECT_EQ(window.row(0).end() - window.row(0).begin(), 0);
    EXPECT_EQ(markings.row(1).end() - markings.row(1).begin(), 0);
    EXPECT_EQ(markings.row(0).end() - markings.row(0).begin(), 2);
}

TEST(PictureIndex, ElementsSharingPicturesShareOneIndexAndTextsGetNone) {
    const Picture strip = sparse_picture(17, 60, 4), mask = mask_picture(15, 21);
    GaugePlan plan;
    for (int i = 0; i < 3; ++i) {
        ElementPlan e;
        e.kind = MovingImage;
        e.picture = &strip;
        e.mask = &mask;
        plan.elements.push_back(e);
    }
    ElementPlan text;
    text.kind = String;
    plan.elements.push_back(text);
    index_plan(&plan);
    EXPECT_EQ(plan.elements[0].index, plan.elements[1].index);
    EXPECT_EQ(plan.elements[1].index, plan.elements[2].index);
    EXPECT_EQ(plan.elements[3].index, nullptr);
    EXPECT_FALSE(plan.elements[0].index->reach.empty());

    // Static images sit on whole pixels and need no reach; a picture shared
    // with a kind drawn between pixels gets it from that one.
    GaugePlan shared;
    ElementPlan still;
    still.kind = StaticImage;
    still.picture = &strip;
    shared.elements.push_back(still);
    index_plan(&shared);
    EXPECT_TRUE(shared.elements[0].index->reach.empty());
    ElementPlan needle = still;
    needle.kind = Needle;
    shared.elements.push_back(needle);
    index_plan(&shared);
    EXPECT_EQ(shared.elements[0].index, shared.elements[1].index);
    EXPECT_FALSE(shared.elements[1].index->reach.empty());
}

}  // namespace
