// module_run_test.cpp - the real modules loaded and flown by the panel's host
// under Wine: every HUD display mode reached by clicks on its mouse areas
// draws exactly the elements the mode shows, and the GPS dial's needle and
// distance follow the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "panel/drawing/compositor.h"
#include "engine/display_mode.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/windows_gauge.h"
#include "panel/windows/watchdog.h"

namespace {

// One flight row holding the given values; the state is set directly.
struct TestFlight {
    Flight flight;
    FlightState state{flight};
    TestFlight(std::initializer_list<std::pair<uint32_t, double>> values) {
        for (const auto& [token, value] : values) {
            flight.tokens.push_back(token);
            flight.cells.push_back(value);
            flight.present.push_back(1);
        }
        flight.rows = 1;
        flight.lines = {1};
        state.apply_row(0);
    }
};

using Footprint = std::vector<int>;  // pixel indices an element draws on a black frame

Footprint footprint(const ElementPlan& e, const ElementFrame& f, int width, int height, Picture* solo) {
    *solo = Picture(width, height);
    ElementFrame shown = f;
    shown.visible = true;
    draw_element(e, shown, solo);
    Footprint pixels;
    for (size_t i = 0; i < solo->pixels.size(); ++i)
        if (solo->pixels[i] != 0) pixels.push_back(static_cast<int>(i));
    return pixels;
}

// Checks that the frame shows exactly the elements whose snapshot says visible:
// each visible element appears unchanged where no other visible element
// draws, and nothing of a hidden one appears where no visible element draws.
void expect_frame_shows_exactly(const GaugePlan& plan, const FrameSnapshot& s, const Picture& frame,
                                const std::string& label) {
    const size_t n = plan.elements.size();
    std::vector<Footprint> prints(n);
    std::vector<Picture> solos(n);
    std::vector<int> cover(frame.pixels.size(), 0);
    for (size_t i = 0; i < n; ++i) {
        prints[i] = footprint(plan.elements[i], s.elements[i], frame.width, frame.height, &solos[i]);
        if (s.elements[i].visible)
            for (int p : prints[i]) ++cover[p];
    }
    for (size_t i = 0; i < n; ++i) {
        int own = 0, matching = 0, stray = 0;
        for (int p : prints[i]) {
            if (s.elements[i].visible) {
                if (cover[p] != 1) continue;
                ++own;
                matching += frame.pixels[p] == solos[i].pixels[p];
            } else if (cover[p] == 0) {
                stray += frame.pixels[p] != 0;
            }
        }
        if (s.elements[i].visible && own > 0) {
            EXPECT_EQ(matching, own) << label << ": element " << i << " is not drawn as it should be";
        }
        EXPECT_EQ(stray, 0) << label << ": hidden element " << i << " shows";
    }
}

std::set<int> visible_set(const FrameSnapshot& s) {
    std::set<int> v;
    for (size_t i = 0; i < s.elements.size(); ++i)
        if (s.elements[i].visible) v.insert(static_cast<int>(i));
    return v;
}

std::set<int> range(int a, int b) {
    std::set<int> s;
    for (int i = a; i <= b; ++i) s.insert(i);
    return s;
}

std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A call's start is marked odd, so it can read a millisecond later than the
// watching thread's next tick: that is no time spent, not a wrap to 584
// million years (which once ended good runs as "blocked").
TEST(Watchdog, ACallStartedInTheTickBeingReadHasSpentNoTime) {
    const unsigned long long tick = 1000;
    EXPECT_EQ(elapsed_ms(tick, tick | 1), 0u);
    EXPECT_EQ(elapsed_ms(tick, tick), 0u);
    EXPECT_EQ(elapsed_ms(tick + 60001, tick | 1), 60000u);
}

TEST(HudThroughThePanel, ClicksWalkTheModesAndEachModeDrawsExactlyItsElements) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    ASSERT_EQ(host.plan().width, 1024);
    ASSERT_EQ(host.plan().height, 768);
    host.install();
    // In the air, wind 5, low Mach, glideslope received, no VOR, bearing pointer on, pitch 2.
    TestFlight f({{0x3C, 0},     {0x157, 5},   {0x40, 0},     {0x354, 1},   {0x31, 0},     {0x14, 1},
                  {0x4E, 2},     {0x50, 5},    {0x51, 90},    {0x3D, 150},  {0x4A, 2000},  {0x266, 300},
                  {0x74, 160},   {0x6D, 3000}, {0x343, 9000}, {0x227, 250}, {0x22C, -10},  {0x342, 1.6},
                  {0x344, 1.5},  {0x1F, 5.5},  {0x162, 1},    {0x2D, 95},   {0x6B, 100},   {0x158, 200},
                  {0x27, 20},    {0x28, 3},    {0x29, 10},    {0x35A, 1}});

    const std::set<int> mode1 = range(0, 7) + range(9, 18) + range(20, 41) + std::set<int>{50};
    const std::set<int> mode2 = range(0, 7) + range(9, 13) + std::set<int>{20, 21, 27, 30, 41} + range(42, 50);
    std::set<int> mode3 = mode2;
    mode3.erase(44);
    mode3.erase(45);
    struct Step {
        const char* label;
        int x, y;
        bool right;
        bool taken;
        std::set<int> shown;
    } steps[] = {
        {"first frame: mode 0", -1, -1, false, false, {0}},
        {"cue on, still mode 0", 512, 300, false, true, {0}},
        {"right click on the mode area does nothing", 120, 70, true, false, {0}},
        {"mode 1", 120, 70, false, true, mode1},
        {"mode 2", 137, 99, false, true, mode2},
        {"mode 3", 110, 51, false, true, mode3},
        {"left click on the stow area does nothing", 940, 40, false, false, mode3},
        {"stowed", 940, 40, true, true, {}},
        {"un-stowed: mode 0", 959, 85, true, true, {0}},
        {"mode 1 again, the cue still on", 120, 70, false, true, mode1},
        {"cue off: mode 1 without the primary cue", 700, 400, false, true, [&] {
             std::set<int> s = mode1;
             s.erase(40);
             return s;
         }()},
    };
    int frame_number = 0;
    for (const Step& step : steps) {
        if (step.x >= 0) {
            std::string what;
            EXPECT_EQ(host.click(step.x, step.y, step.right, &what), step.taken) << step.label << ": " << what;
        }
        FrameSnapshot snapshot;
        host.run_frame(frame_number++, &f.state, &snapshot);
        EXPECT_EQ(visible_set(snapshot), step.shown) << step.label;
        Picture frame;
        render_frame(host.plan(), snapshot, RenderOptions{}, &frame);
        expect_frame_shows_exactly(host.plan(), snapshot, frame, step.label);
        if (step.shown.empty()) {
            EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), 0u), long(frame.pixels.size()))
                << "stowed: nothing at all is drawn";
        }
    }
    host.uninstall();
    EXPECT_TRUE(host.faults().empty()) << host.faults().front();
}

// --mode N clicks the HUD's own areas before the first frame: every mode
// shows what a pilot's clicks on the mode and stow areas show.
TEST(HudThroughThePanel, ModeOptionReachesEachModeAsThePilotsClicksDo) {
    struct PilotClick {
        int x, y;
        bool right;
    };
    const PilotClick mode_area{120, 70, false}, stow_area{940, 40, true};
    const std::vector<PilotClick> by_hand[] = {
        {}, {mode_area}, {mode_area, mode_area}, {mode_area, mode_area, mode_area}, {stow_area}};
    TestFlight f({{0x3D, 150}, {0x4A, 2000}, {0x51, 90}, {0x4E, 2}});
    for (int mode = 0; mode < 5; ++mode) {
        std::set<int> shown[2];
        for (int way = 0; way < 2; ++way) {
            GdiTextRasterizer texts;
            WindowsGauge host(&texts);
            std::string error;
            ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
            host.install();
            if (way == 0) {
                EXPECT_TRUE(reach_display_mode(host.driver(), mode, &error)) << mode << ": " << error;
            } else {
                for (const PilotClick& c : by_hand[mode]) {
                    std::string what;
                    EXPECT_TRUE(host.click(c.x, c.y, c.right, &what)) << what;
                }
            }
            FrameSnapshot s;
            host.run_frame(0, &f.state, &s);
            shown[way] = visible_set(s);
            host.uninstall();
            EXPECT_TRUE(host.faults().empty());
        }
        EXPECT_EQ(shown[0], shown[1]) << "mode " << mode;
        EXPECT_EQ(shown[0].count(22), mode == 1 ? 1u : 0u) << "mode " << mode << ": the speed tape";
    }
}

TEST(GpsThroughThePanel, HasNoModeToReach) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(TOVIK_GAU, &error)) << error;
    host.install();
    EXPECT_FALSE(reach_display_mode(host.driver(), 0, &error));
    EXPECT_NE(error.find("gauge \"tovik\" has no display modes to choose"), std::string::npos) << error;
    host.uninstall();
}

// At 2400 ft the tape's "2400" label is centred on the reading line, under
// the altitude drums: inside the readout box the frame shows the drums on
// black and nothing of the tape.
TEST(HudThroughThePanel, AltitudeDrumsStandOnBlackOverATapeLabel) {
    constexpr int kTape = 31, kFirstDrum = 32, kLastDrum = 35;
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    host.install();
    std::string what;
    ASSERT_TRUE(host.click(120, 70, false, &what)) << what;  // mode 1
    TestFlight f({{0x4A, 2400}, {0x3D, 150}});
    FrameSnapshot s;
    host.run_frame(0, &f.state, &s);
    Picture frame;
    render_frame(host.plan(), s, RenderOptions{}, &frame);

    const ElementPlan& tape = host.plan().elements[kTape];
    ASSERT_TRUE(s.elements[kTape].visible);
    // The readout box's interior in the window mask: a wide band and, at
    // its right end, a taller one for the tens-of-feet drum.
    const auto in_box = [&](int x, int y) {
        const int mx = x - tape.position.x, my = y - tape.position.y;
        return (mx >= 16 && mx <= 82 && my >= 85 && my <= 105) || (mx >= 60 && mx <= 82 && my >= 77 && my <= 113);
    };
    // The label really is there: its rows on the strip (10095 - 2400 / 5,
    // +-5) carry lettering in the box's columns.
    int label_pixels = 0;
    for (int y = 9610; y <= 9620; ++y)
        for (int x = 16; x <= 58; ++x) label_pixels += tape.picture->at(x, y) != 0;
    EXPECT_GT(label_pixels, 20);

    Picture drums_alone(frame.width, frame.height);
    for (int i = kFirstDrum; i <= kLastDrum; ++i) {
        ASSERT_TRUE(s.elements[i].visible) << i;
        draw_element(host.plan().elements[i], s.elements[i], &drums_alone);
    }
    int box_pixels = 0, differing = 0, drum_pixels = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (!in_box(x, y)) continue;
            ++box_pixels;
            differing += frame.at(x, y) != drums_alone.at(x, y);
            drum_pixels += drums_alone.at(x, y) != 0;
        }
    EXPECT_EQ(box_pixels, 67 * 21 + 23 * 16);
    EXPECT_GT(drum_pixels, 50) << "the drums show digits";
    EXPECT_EQ(differing, 0) << "pixels of the box that are not the drums on black";
    host.uninstall();
}

TEST(HudThroughThePanel, TextsAreDrawnWithGdiInTheirBoxesAndColour) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    host.install();
    std::string what;
    ASSERT_TRUE(host.click(120, 70, false, &what)) << what;  // mode 1
    TestFlight f({{0x51, 90}, {0x3D, 150}, {0x74, 160}, {0x1F, 5.5}});
    FrameSnapshot s;
    host.run_frame(0, &f.state, &s);
    // The heading, selected heading, course, DME and selected speed readouts.
    const uint32_t green = rgb(70, 253, 99);
    const int texts_checked[] = {4, 11, 12, 20, 27};
    for (int index : texts_checked) {
        ASSERT_TRUE(s.elements[index].visible) << index;
        const ElementPlan& e = host.plan().elements[index];
        Picture frame(host.plan().width, host.plan().height);
        draw_element(e, s.elements[index], &frame);
        int full = 0, left = frame.width, right = -1, top = frame.height, bottom = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                if (frame.at(x, y) == 0) continue;
                full += frame.at(x, y) == green;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        EXPECT_GT(full, 5) << "element " << index << " shows text in the record's colour";
        // The record's flags centre the line in its box both ways.
        const double box_centre_x = e.position.x + e.box_width / 2.0, box_centre_y = e.position.y + e.box_height / 2.0;
        EXPECT_NEAR((left + right + 1) / 2.0, box_centre_x, 2.5) << "element " << index << " centred across";
        EXPECT_NEAR((top + bottom + 1) / 2.0, box_centre_y, 3.5) << "element " << index << " centred down";
        EXPECT_GE(left, e.position.x);
        EXPECT_LT(right, e.position.x + e.box_width);
    }
    host.uninstall();
}

// The ground speed's "GS" and its value have boxes 8 pixels tall; their
// letters are drawn at a readable height all the same, centred on the box,
// one line clear of the other.
TEST(HudThroughThePanel, LowTextBoxesGetReadableLetters) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    host.install();
    ASSERT_TRUE(reach_display_mode(host.driver(), 1, &error)) << error;
    TestFlight f({{0x227, 250}, {0x3D, 150}});
    FrameSnapshot s;
    host.run_frame(0, &f.state, &s);
    struct Ink {
        int top, bottom;
    };
    auto ink_of = [&](int index) {
        const ElementPlan& e = host.plan().elements[index];
        EXPECT_EQ(e.box_height, 8) << index;
        Picture frame(host.plan().width, host.plan().height);
        draw_element(e, s.elements[index], &frame);
        Ink ink{frame.height, -1};
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.at(x, y) != 0) {
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    EXPECT_GE(x, e.position.x) << index;
                    EXPECT_LT(x, e.position.x + e.box_width) << index;
                }
        EXPECT_GE(ink.bottom - ink.top + 1, 8) << "element " << index << " letters too small to read";
        EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, e.position.y + e.box_height / 2.0, 2.0) << index;
        return ink;
    };
    const Ink label = ink_of(9), value = ink_of(10);
    EXPECT_LT(label.bottom, value.top) << "\"GS\" runs into its value";
    host.uninstall();
}

TEST(HudThroughThePanel, SelectedSpeedEventSetsTheSelectedAirspeed) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    host.install();
    TestFlight f({{0x74, 95}, {0x3D, 120}});
    FrameSnapshot s;
    host.run_frame(0, &f.state, &s);
    ASSERT_EQ(host.events().size(), 1u);
    EXPECT_NE(host.events()[0].find("event 0x101F5 parameter 110"), std::string::npos) << host.events()[0];
    EXPECT_EQ(f.state.value(0x74), 110.0) << "the simulation carried the event out";
    host.run_frame(1, &f.state, &s);
    EXPECT_EQ(host.events().size(), 1u) << "at 110 the readout sends nothing more";
    host.uninstall();
}

TEST(GpsThroughThePanel, NeedlePointsAtTheWaypointAndBothHideAtZeroDistance) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(TOVIK_GAU, &error)) << error;
    ASSERT_EQ(host.plan().width, 125);
    host.install();
    ASSERT_EQ(host.mouse_lists().size(), 1u) << "standard routine 2 attached the dial's list";
    const uint32_t needle_colour = rgb(117, 101, 97);
    struct Case {
        double bearing, heading, distance;
        bool shown;
        int dx, dy;  // direction of the needle bar from the pivot
    } cases[] = {
        {90, 0, 5000, true, 1, 0},    {0, 0, 5000, true, 0, -1},  {10, 280, 5000, true, 1, 0},
        {180, 0, 5000, true, 0, 1},   {270, 0, 5000, true, -1, 0}, {90, 0, 0, false, 0, 0},
        {90, 0, 0.001, true, 1, 0},
    };
    int frame_number = 0;
    for (const Case& c : cases) {
        TestFlight f({{0x34F, c.bearing}, {0x56, c.heading}, {0x343, c.distance}});
        FrameSnapshot s;
        host.run_frame(frame_number++, &f.state, &s);
        EXPECT_EQ(s.elements[1].visible, c.shown) << "needle, distance " << c.distance;
        EXPECT_EQ(s.elements[2].visible, c.shown) << "distance text, distance " << c.distance;
        Picture frame;
        render_frame(host.plan(), s, RenderOptions{}, &frame);
        if (!c.shown) continue;
        // 30 pixels from the pivot along the expected direction lies on the bar.
        const int x = 62 + 30 * c.dx, y = 62 + 30 * c.dy;
        EXPECT_EQ(frame.at(x, y), needle_colour) << "bearing " << c.bearing << " heading " << c.heading;
        EXPECT_NE(frame.at(62 - 30 * c.dx, 62 - 30 * c.dy), needle_colour)
            << "the opposite side carries no bar";
    }
    host.uninstall();
    EXPECT_TRUE(host.mouse_lists().empty()) << "standard routine 7 detached the list";
    EXPECT_TRUE(host.faults().empty()) << host.faults().front();
}

}  // namespace

// The host keeps the GPS flags word as a whole number: the HUD reads its
// lowest byte, so 255 from the flight must reach the module as the byte 0xFF.
TEST(HudThroughThePanel, GpsFlagsReachTheModuleAsAWholeNumber) {
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    host.install();
    const double five_nm = 5 * 1851.8519;
    struct Case {
        double flags;
        const char* text;
    };
    const Case cases[] = {{255, "--- NM"}, {0, "5.0 NM"}, {511, "--- NM"}, {256, "5.0 NM"}};
    for (const Case& c : cases) {
        TestFlight f({{0x343, five_nm}, {0x33B, c.flags}});
        FrameSnapshot s;
        host.run_frame(0, &f.state, &s);
        const auto* readout = element_as<StringElement>(host.chain()[13]);
        int64_t stored = 0;
        std::memcpy(&stored, &readout->vars[1].value, sizeof stored);
        EXPECT_EQ(stored, static_cast<int64_t>(c.flags));
        EXPECT_STREQ(readout->text, c.text) << "flags " << c.flags;
    }
    host.uninstall();
}
