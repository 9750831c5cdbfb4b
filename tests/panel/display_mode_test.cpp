// display_mode_test.cpp - the clicks that bring a gauge to a display mode:
// the fewest through its own mode and stow areas, and a clear refusal for
// a gauge without them, a list that lacks them, or a mode out of reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_mode.h"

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

// The HUD's list: an empty group holding the mode, stow and cue areas.
std::vector<MouseArea> hud_list() {
    return {area(MouseGroupOpen, 0, 0, 0, 0),
            area(MouseAreaWithHandler, 110, 51, 28, 49, kMouseLeftSingle),
            area(MouseAreaWithHandler, 928, 0, 32, 86, kMouseRightSingle),
            area(MouseAreaWithHandler, 249, 94, 534, 390, kMouseLeftSingle),
            area(MouseGroupClose, 0, 0, 0, 0),
            area(MouseListEnd, 0, 0, 0, 0)};
}

std::string describe(const std::vector<ModeClick>& clicks) {
    std::string s;
    for (const ModeClick& c : clicks)
        s += (s.empty() ? "" : " ") + std::to_string(c.x) + "," + std::to_string(c.y) + (c.right ? ":right" : "");
    return s;
}

TEST(DisplayMode, EachHudModeTakesTheFewestClicksOnItsOwnAreas) {
    const std::vector<MouseArea> list = hud_list();
    const std::string mode = "124,75", stow = "944,43:right";
    const std::string expected[] = {"", mode, mode + " " + mode, mode + " " + mode + " " + mode, stow};
    for (int m = 0; m < 5; ++m) {
        std::vector<ModeClick> clicks;
        std::string error;
        ASSERT_TRUE(plan_mode_clicks("qelmor", {list.data()}, m, &clicks, &error)) << m << ": " << error;
        EXPECT_EQ(describe(clicks), expected[m]) << "mode " << m;
    }
}

TEST(DisplayMode, RefusesWhatItCannotReach) {
    const std::vector<MouseArea> hud = hud_list();
    std::vector<MouseArea> without_stow = hud;
    without_stow.erase(without_stow.begin() + 2);  // the cue area moves into the stow area's place
    std::vector<MouseArea> stow_on_left = hud;
    stow_on_left[2].event_flags = kMouseLeftSingle;
    std::vector<MouseArea> outside_group = hud;  // the group's box leaves the mode area out
    outside_group[0].box = MouseBox{500, 0, 524, 768};
    const std::vector<MouseArea> no_handlers = {area(MouseGroupOpen, 0, 0, 0, 0), area(MouseGroupOpen, 0, 0, 125, 125),
                                                area(MouseGroupClose, 0, 0, 0, 0), area(MouseGroupClose, 0, 0, 0, 0),
                                                area(MouseListEnd, 0, 0, 0, 0)};
    struct Case {
        const char* what;
        std::string gauge;
        const MouseArea* list;
        int mode;
        std::string message;
    } cases[] = {
        {"a gauge without modes", "tovik", no_handlers.data(), 1, "gauge \"tovik\" has no display modes to choose"},
        {"a mode past the last", "qelmor", hud.data(), 5, "gauge \"qelmor\" has display modes 0 to 4, not 5"},
        {"a negative mode", "qelmor", hud.data(), -1, "has display modes 0 to 4, not -1"},
        {"no list at all", "qelmor", nullptr, 1, "has no mode area (entry 1 of its mouse-area list, taking left"},
        {"stow area missing", "qelmor", without_stow.data(), 4, "has no stow area (entry 2"},
        {"stow area on the wrong button", "qelmor", stow_on_left.data(), 4, "has no stow area"},
        {"mode area outside its group", "qelmor", outside_group.data(), 1, "a left click at the middle of its mode area"},
    };
    for (const Case& c : cases) {
        std::vector<ModeClick> clicks(3);
        std::string error;
        const std::vector<const MouseArea*> lists = c.list ? std::vector<const MouseArea*>{c.list}
                                                           : std::vector<const MouseArea*>{};
        EXPECT_FALSE(plan_mode_clicks(c.gauge, lists, c.mode, &clicks, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(clicks.empty()) << c.what;
    }
    // Without its stow area the HUD still reaches the modes of its mode area.
    std::vector<ModeClick> clicks;
    std::string error;
    EXPECT_TRUE(plan_mode_clicks("qelmor", {without_stow.data()}, 3, &clicks, &error)) << error;
    EXPECT_EQ(clicks.size(), 3u);
}

}  // namespace
