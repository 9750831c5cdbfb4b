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

// What the window and the page show of the areas: the HUD's by name, with
// what a click does in the mode it is in; any other gauge's by entry.
TEST(AreaLabels, TheHudsAreasByNameAndWhatAClickDoesOthersByEntry) {
    const std::vector<MouseArea> list = hud_list();
    const std::vector<const MouseArea*> lists{list.data()};
    const std::vector<LabelledArea> hud = labelled_areas("qelmor", lists);
    ASSERT_EQ(hud.size(), 3u);
    EXPECT_EQ(hud[0].name, "display mode");
    EXPECT_EQ(hud[1].name, "stow");
    EXPECT_EQ(hud[2].name, "guidance cue");
    EXPECT_TRUE(hud[1].right && !hud[1].left);
    EXPECT_EQ(hud[2].box.width, 534);
    const struct {
        int entry, mode;
        const char* hint;
    } hints[] = {
        {1, 1, "display mode: a left click goes to approach (mode 2)"},
        {1, 3, "display mode: a left click goes to off (mode 0)"},
        {2, 2, "stow: a right click goes to stowed (mode 4)"},
        {2, 4, "stow: a right click goes to off (mode 0)"},
        {3, 1, "guidance cue: a left click switches the guidance cue on or off"},
    };
    for (const auto& h : hints) EXPECT_EQ(area_hint("qelmor", lists, &list[h.entry], h.mode), h.hint) << h.entry;
    EXPECT_EQ(area_hint("qelmor", lists, nullptr, 1), "");
    EXPECT_EQ(mode_title("qelmor", 2), "HUD: approach");
    EXPECT_EQ(mode_title("qelmor", 9), "");
    EXPECT_EQ(mode_title("tovik", 0), "");

    const std::vector<LabelledArea> other = labelled_areas("tovik", lists);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[0].name, "area 1");
    EXPECT_EQ(other[2].name, "area 3");
    EXPECT_EQ(area_hint("tovik", lists, &list[2], 0), "area 2: a right click goes to the gauge's own handler");
}

}  // namespace
