// mouse_chain_scene_test.cpp - click dispatch through mouse-area lists, the
// element chain walk, and the outside view's horizon against the symbology.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/chain.h"
#include "engine/mouse_dispatch.h"
#include "panel/drawing/placement.h"
#include "panel/drawing/scene.h"

namespace {

uint32_t GAUGE_CALL some_handler(const void*, uint32_t) { return 1; }

MouseArea area(uint32_t kind, int x, int y, int w, int h, uint32_t events = 0) {
    MouseArea a{};
    a.kind = kind;
    a.box = MouseBox{x, y, w, h};
    a.event_flags = events;
    a.handler = kind == MouseAreaWithHandler ? &some_handler : nullptr;
    return a;
}

// The HUD's list: an empty group holding three areas.
const std::vector<MouseArea> kHudList = {
    area(MouseGroupOpen, 0, 0, 0, 0),
    area(MouseAreaWithHandler, 110, 51, 28, 49, kMouseLeftSingle),
    area(MouseAreaWithHandler, 928, 0, 32, 86, kMouseRightSingle),
    area(MouseAreaWithHandler, 249, 94, 534, 390, kMouseLeftSingle),
    area(MouseGroupClose, 0, 0, 0, 0),
    area(MouseListEnd, 0, 0, 0, 0),
};

int target_index(const std::vector<MouseArea>& list, int x, int y, uint32_t button) {
    std::string problem;
    const MouseArea* a = find_mouse_target(list.data(), x, y, button, &problem);
    EXPECT_TRUE(problem.empty()) << problem;
    return a ? static_cast<int>(a - list.data()) : -1;
}

TEST(MouseDispatch, ClickGoesToTheAreaUnderItWithTheMatchingButton) {
    struct Case {
        int x, y;
        uint32_t button;
        int area;
    } cases[] = {
        {110, 51, kMouseLeftSingle, 1},   {137, 99, kMouseLeftSingle, 1},  {138, 99, kMouseLeftSingle, -1},
        {120, 60, kMouseRightSingle, -1}, {940, 40, kMouseRightSingle, 2}, {940, 40, kMouseLeftSingle, -1},
        {959, 85, kMouseRightSingle, 2},  {960, 85, kMouseRightSingle, -1}, {512, 300, kMouseLeftSingle, 3},
        {249, 94, kMouseLeftSingle, 3},   {248, 94, kMouseLeftSingle, -1}, {782, 483, kMouseLeftSingle, 3},
        {783, 483, kMouseLeftSingle, -1}, {0, 0, kMouseLeftSingle, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target_index(kHudList, c.x, c.y, c.button), c.area) << c.x << "," << c.y << " " << c.button;
}

TEST(MouseDispatch, AGroupBoxLimitsTheAreasInsideIt) {
    const std::vector<MouseArea> list = {
        area(MouseGroupOpen, 0, 0, 50, 50),
        area(MouseAreaWithHandler, 40, 40, 20, 20, kMouseLeftSingle),
        area(MouseGroupClose, 0, 0, 0, 0),
        area(MouseAreaWithHandler, 0, 0, 100, 100, kMouseLeftSingle | kMouseRightSingle),
        area(MouseListEnd, 0, 0, 0, 0),
    };
    EXPECT_EQ(target_index(list, 45, 45, kMouseLeftSingle), 1);
    EXPECT_EQ(target_index(list, 55, 55, kMouseLeftSingle), 3) << "outside the group's box";
    EXPECT_EQ(target_index(list, 55, 55, kMouseRightSingle), 3);
}

TEST(MouseDispatch, TheGpsListTakesNoClick) {
    const std::vector<MouseArea> list = {area(MouseGroupOpen, 0, 0, 0, 0), area(MouseGroupOpen, 0, 0, 125, 125),
                                         area(MouseGroupClose, 0, 0, 0, 0), area(MouseGroupClose, 0, 0, 0, 0),
                                         area(MouseListEnd, 0, 0, 0, 0)};
    EXPECT_EQ(target_index(list, 60, 60, kMouseLeftSingle), -1);
    EXPECT_EQ(mouse_list_length(list.data()), 5);
}

TEST(MouseDispatch, AListWithoutAnEndIsAProblem) {
    std::vector<MouseArea> list(kMaxMouseAreas + 1, area(MouseGroupClose, 0, 0, 0, 0));
    std::string problem;
    EXPECT_EQ(find_mouse_target(list.data(), 1, 1, kMouseLeftSingle, &problem), nullptr);
    EXPECT_NE(problem.find("no end entry"), std::string::npos) << problem;
    EXPECT_EQ(mouse_list_length(list.data()), -1);
}

// A chain of `n` static images, linked in order, with a descriptor.
struct TestChain {
    std::vector<StaticImageElement> records;
    std::vector<Element*> next;  // two entries per element: next, null
    std::vector<Element*> list;
    GaugeDescriptor gauge{};

    explicit TestChain(int n) : records(n), next(2 * n, nullptr), list{nullptr, nullptr} {
        for (int i = 0; i < n; ++i) {
            if (i + 1 < n) {
                next[2 * i] = &records[i + 1].header;
                records[i].header.next_elements = &next[2 * i];
            }
        }
        list[0] = n ? &records[0].header : nullptr;
        gauge.element_list = list.data();
    }
    void link(int from, int to) {
        next[2 * from] = &records[to].header;
        records[from].header.next_elements = &next[2 * from];
    }
};

TEST(ElementChain, WalksInOrderAndRefusesLoopsAndOverlongChains) {
    struct Case {
        const char* what;
        int length;
        int loop_from, loop_to;  // -1: no loop
        const char* problem;     // null: walks
        size_t walked;
    } cases[] = {
        {"three", 3, -1, -1, nullptr, 3},
        {"the limit", kMaxElements, -1, -1, nullptr, size_t(kMaxElements)},
        {"past the limit", kMaxElements + 1, -1, -1, "runs past 4096 elements", 0},
        {"loop to the start", 4, 3, 0, "element 3 leads back to element 0", 0},
        {"self loop", 2, 1, 1, "element 1 leads back to element 1", 0},
        {"empty", 0, -1, -1, "no elements", 0},
    };
    for (const Case& c : cases) {
        TestChain chain(c.length);
        if (c.loop_from >= 0) chain.link(c.loop_from, c.loop_to);
        std::vector<Element*> walked;
        std::string problem;
        const bool ok = walk_chain(chain.gauge, &walked, &problem);
        EXPECT_EQ(ok, c.problem == nullptr) << c.what;
        if (c.problem) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        } else {
            ASSERT_EQ(walked.size(), c.walked) << c.what;
            for (size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(walked[i], &chain.records[i].header);
        }
    }
}

TEST(OutsideView, HorizonLiesAtTwentyThreePixelsPerDegreeAboutThePivot) {
    struct Case {
        double pitch, bank, x, y, height;
    } cases[] = {
        {0, 0, 512.5, 196.5, 0},        {0, 0, 512.5, 186.5, 10},        {0, 0, 900.5, 196.5, 0},
        {5, 0, 512.5, 81.5, 0},         {-5, 0, 512.5, 311.5, 0},        {5, 0, 512.5, 196.5, -115},
        {0, 30, 612.5, 196.5, 50},      {0, 30, 412.5, 196.5, -50},      {0, -30, 612.5, 196.5, -50},
        {200, 0, 512.5, 196.5, -2070},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(height_above_horizon(c.pitch, c.bank, c.x, c.y), c.height, 1e-9)
            << "pitch " << c.pitch << " bank " << c.bank << " at " << c.x << "," << c.y;
}

TEST(OutsideView, SkyAboveAndGroundBelowTheHorizon) {
    // Sky is bluer than red, ground redder than blue.
    auto is_sky = [](uint32_t c) { return blue_of(c) > red_of(c); };
    struct Case {
        double pitch, bank;
        int x, y;
        bool sky;
    } cases[] = {{0, 0, 512, 190, true},  {0, 0, 512, 202, false}, {-5, 0, 512, 300, true},
                 {5, 0, 512, 90, false},  {0, 30, 900, 300, true}, {0, 30, 100, 100, false}};
    for (const Case& c : cases) {
        Picture frame(1024, 768);
        draw_outside_view(c.pitch, c.bank, &frame);
        EXPECT_EQ(is_sky(frame.at(c.x, c.y)), c.sky) << "pitch " << c.pitch << " bank " << c.bank << " at " << c.x
                                                      << "," << c.y;
    }
}

// Every pixel takes the shade of its centre's height, at every bank: level
// rows (filled run by run), slight and steep banks (pixel by pixel, two at
// a time), upside down, and a NaN attitude (the ground's furthest shade).
// A pixel whose centre lies on a shade's edge may take either side's.
TEST(OutsideView, EveryPixelIsTheShadeOfItsCentresHeight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double attitudes[][2] = {{0, 0},   {-2.8, 0.3}, {3, -8}, {-2.9, 16.1}, {4, -45},
                                   {10, 90}, {-30, 170},  {0, nan}, {nan, 0},    {200, 33}};
    for (const auto& a : attitudes) {
        Picture frame(1023, 768);  // the horizon through it; an odd width: the last pixel of a row on its own
        draw_outside_view(a[0], a[1], &frame);
        int wrong = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const double h = height_above_horizon(a[0], a[1], x + 0.5, y + 0.5);
                const uint32_t c = frame.at(x, y);
                wrong += c != outside_view_colour(h - 1e-6) && c != outside_view_colour(h + 1e-6);
            }
        EXPECT_EQ(wrong, 0) << "pitch " << a[0] << " bank " << a[1];
    }
}

// The ground darkens smoothly from a haze at the horizon towards the
// bottom of the frame: no channel ever brightens again further down (no
// bands), no step between rows is one the eye sees as an edge, and the
// haze lies close to the sky's colour at the horizon.
TEST(OutsideView, GroundIsASmoothGradientOutOfAHaze) {
    Picture frame(1024, 768);
    draw_outside_view(0, 0, &frame);
    const int first_ground_row = 197;  // the horizon is at y 196.5
    const uint32_t sky_at_horizon = frame.at(512, first_ground_row - 1);
    for (int y = first_ground_row + 1; y < frame.height; ++y) {
        const uint32_t above = frame.at(512, y - 1), here = frame.at(512, y);
        for (auto channel : {red_of, green_of, blue_of}) {
            EXPECT_LE(channel(here), channel(above)) << "a band at row " << y;
            EXPECT_LE(channel(above) - channel(here), 3) << "an edge at row " << y;
        }
    }
    const auto distance = [](uint32_t a, uint32_t b) {
        return std::abs(red_of(a) - red_of(b)) + std::abs(green_of(a) - green_of(b)) +
               std::abs(blue_of(a) - blue_of(b));
    };
    const uint32_t haze = frame.at(512, first_ground_row), near = frame.at(512, frame.height - 1);
    EXPECT_LT(distance(haze, sky_at_horizon), distance(near, sky_at_horizon) / 2);
}

TEST(OutsideView, HorizonRunsThroughThePitchLaddersZeroRow) {
    // The ladder as the HUD carries it: y = pitch * 23, angle = bank * -1,
    // pivot (512, 196). Texture points on its centre row must map onto the
    // outside view's horizon for any attitude.
    Picture texture(551, 4341), mask(383, 343);
    ElementPlan ladder;
    ladder.kind = Sprite;
    ladder.picture = &texture;
    ladder.mask = &mask;
    ladder.position = {308, 96};
    ladder.offset = {512, 196};
    ladder.y_scale = 23;
    ladder.angle_scale = -1;
    const double attitudes[][2] = {{0, 0}, {3, 0}, {-4, 10}, {2.5, -25}, {-8, 45}};
    for (const auto& a : attitudes) {
        const GaugeToPicture map = place_sprite(ladder, 0, a[0], a[1]);
        // Walk gauge points and keep those that land on the texture's centre row.
        for (double gx = 320; gx < 700; gx += 37) {
            // Solve map.yx * gx + map.yy * gy + map.y0 == centre row for gy.
            const double centre_row = texture.height / 2.0;
            const double gy = (centre_row - map.y0 - map.yx * gx) / map.yy;
            EXPECT_NEAR(height_above_horizon(a[0], a[1], gx, gy), 0.0, 1e-6)
                << "pitch " << a[0] << " bank " << a[1] << " x " << gx;
        }
    }
}

}  // namespace
