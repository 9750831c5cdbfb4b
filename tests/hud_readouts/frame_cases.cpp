// frame_cases.cpp - the state-driven readouts over whole frames: every rule
// of the approach annunciator in its order, the navigation source readout,
// and the selected speed event sent on every frame below 110.
#include "hud_readouts/frame_cases.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "hud/hud_vars.h"
#include "hud/indices.h"
#include "hud_readouts/readout_cases.h"
#include "support/test_gauge.h"

namespace {

// Runs whole frames with chosen host values and checks the text and the returned value of three
// readouts: the approach annunciator, the navigation source and the selected speed. Each check
// builds its own TestGauge on the linkage it is given, clicks to the mode it needs, sets the host
// variables, runs a frame and only then compares. The scenario tables are kept apart from the
// checks, so a caller can run each row as a case of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A click on a control through the gauge's mouse areas, which take it.
void click(TestGauge& hud, control::Index c) { EXPECT_EQ(hud.click(hud.handler_areas().at(c)), 1u); }

// Counts from mode 0, so it must be called on a gauge that has not been clicked yet. Mode 2 takes
// two cycle clicks and mode 0 none. Mode 4 needs the stow control, because the cycle goes from 3
// back to 0.
void select_mode_from_off(TestGauge& hud, int mode) {
    if (mode == 4) {
        click(hud, control::stow);
        return;
    }
    for (int i = 0; i < mode; ++i) click(hud, control::mode_cycle);
}

void expect_annunciator(const TestGauge& hud, const char* text, double value) {
    EXPECT_EQ(hud.text(kApproachAnnunciator), text);
    EXPECT_TRUE(same_result(hud.value(kApproachAnnunciator), value))
        << "returned " << hud.value(kApproachAnnunciator) << ", want " << value;
    EXPECT_TRUE(hud.texts_sound());
}

}  // namespace

// The fields after the rule are mode, marker, lateral and vertical deviation, warning flag, radio
// height, then the text and value wanted. In modes 2 and 3 the first rule that applies wins: out
// of range, warning, flare, marker. In other modes the marker alone decides. The marker is cut to
// a whole number and its low byte taken: 259 is 0x103 and gives 3, -253 is 0xFFFFFF03 and also
// gives 3. The value is that byte when a marker text is shown, otherwise 0.
const std::vector<AnnunciatorScenario>& annunciator_scenarios() {
    // In range: lateral within +-16.764, vertical within +-72; flare at a
    // radio height of 8.5 or less.
    static const std::vector<AnnunciatorScenario> scenarios = {
        {"outside approach mode the marker decides, whatever the ranges", 1, 1, 100, 100, 1.0, 0, "OM", 1},
        {"mode 0 (annunciator hidden): the marker", 0, 2, 100, 100, 1.0, 0, "MM", 2},
        {"stowed: the marker", 4, 3, -100, -100, 1.0, 0, "IM", 3},
        {"approach, glideslope out of range", 2, 1, 0, 72.001, 0, 100, "AW", 0},
        {"approach, glideslope below its range", 3, 1, 0, -72.001, 0, 100, "AW", 0},
        {"approach, localizer out of range", 2, 1, 16.765, 0, 0, 100, "AW", 0},
        {"approach, localizer below its range", 3, 1, -16.765, 0, 0, 100, "AW", 0},
        {"in range at the limits, warning flag exactly 1.0", 3, 1, 16.764, -72, 1.0, 100, "AW", 0},
        {"warning flag one bit above 1.0 is no warning; flare at 8.5", 2, 1, -16.764, 72, 1.0000000000000002, 8.5,
         "FL", 0},
        {"flare on the ground", 3, 2, 0, 0, 0, 0, "FL", 0},
        {"warning wins over flare", 2, 3, 0, 0, 1.0, 0, "AW", 0},
        {"range wins over warning and flare", 3, 3, 0, 100, 1.0, 0, "AW", 0},
        {"no flare above 8.5: the marker", 2, 3, 0, 0, 0.999, 8.51, "IM", 3},
        {"approach without marker: empty", 3, 0, 0, 0, 0, 100, "", 0},
        {"approach, marker 259 keeps the byte 3", 2, 259, 0, 0, 0, 100, "IM", 3},
        {"marker byte 4 is no marker", 1, 4, 0, 0, 0, 100, "", 0},
        {"marker -1 is the byte 255", 1, -1, 0, 0, 0, 100, "", 0},
        {"marker -253 is the byte 3", 1, -253, 0, 0, 0, 100, "IM", 3},
        {"marker 257 is the byte 1", 1, 257, 0, 0, 0, 100, "OM", 1},
        {"marker 129 is the byte 129, no marker", 1, 129, 0, 0, 0, 100, "", 0},
        {"marker 3.9 is 3", 1, 3.9, 0, 0, 0, 100, "IM", 3},
        {"marker NaN is 0x80000000, byte 0", 1, kNaN, 0, 0, 0, 100, "", 0},
        {"marker 1e300 is 0x80000000, byte 0", 1, 1e300, 0, 0, 0, 100, "", 0},
        {"NaN deviations are out of range", 2, 1, kNaN, kNaN, 0, 100, "AW", 0},
        {"NaN radio height is no flare", 2, 2, 0, 0, 0, kNaN, "MM", 2},
    };
    // The vector is static, so the reference stays valid after the return.
    return scenarios;
}

void check_annunciator_scenario(ModuleLinkage& linkage, RecordingServices& host, const AnnunciatorScenario& s) {
    // Names the rule in each failure message, since all rows share the same checks.
    SCOPED_TRACE(s.rule);
    TestGauge hud(linkage, host, TestGauge::marking_unwritten_texts());
    ASSERT_TRUE(hud.ok()) << hud.problem();
    select_mode_from_off(hud, s.mode);
    // Held at 0 for every row, so the row "flare on the ground" means a radio height of 0 and not
    // this flag.
    host.set(token::ground_flag, 0.0);
    host.set(token::marker_beacon, s.marker_beacon);
    host.set(token::nav_lateral_deviation, s.nav_lateral_deviation);
    host.set(token::nav_vertical_deviation, s.nav_vertical_deviation);
    host.set(token::approach_warning_flag, s.approach_warning_flag);
    host.set(token::radio_height, s.radio_height);
    hud.frame();
    expect_annunciator(hud, s.text, s.value);
}

// The host values are set once and stay, so a change of text from step to step can only come from
// the mode: the marker in 0, 1 and 4, the range warning in 2 and 3.
void check_annunciator_follows_the_mode(ModuleLinkage& linkage, RecordingServices& host) {
    TestGauge hud(linkage, host, TestGauge::marking_unwritten_texts());
    ASSERT_TRUE(hud.ok()) << hud.problem();
    host.set(token::marker_beacon, 2.0);
    // One deviation out of range is enough for "AW" ahead of the other rules, so the remaining
    // inputs need not be set.
    host.set(token::nav_vertical_deviation, 100.0);  // glideslope out of range
    struct Step {
        int clicks_to_cycle;
        bool stow;
        const char* text;
    };
    // Each step goes on from the mode the last one left, given in the row's comment. Inserting or
    // removing a row therefore shifts the modes of those after it.
    const Step steps[] = {
        {0, false, "MM"},  // mode 0
        {1, false, "MM"},  // 1
        {1, false, "AW"},  // 2
        {1, false, "AW"},  // 3
        {0, true, "MM"},   // 4
        {0, true, "MM"},   // 0
        {2, false, "AW"},  // 2
        {0, true, "MM"},   // 4
        {1, false, "MM"},  // 0
        {3, false, "AW"},  // 3
        {1, false, "MM"},  // 0
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        for (int i = 0; i < step.clicks_to_cycle; ++i) click(hud, control::mode_cycle);
        if (step.stow) click(hud, control::stow);
        // The frame runs after all clicks of a step, so modes passed on the way, such as 1 and 2
        // on the way to 3, get no frame of their own.
        hud.frame();
        // Of the two texts only "MM" begins with M. It returns the marker's 2, while "AW" returns
        // 0.
        expect_annunciator(hud, step.text, step.text[0] == 'M' ? 2.0 : 0.0);
    }
}

// The fields are the GPS, ILS and VOR flags, then the text and value wanted. GPS comes before ILS
// and ILS before VOR: all three set gives "GPS1". The flags are not judged alike: -1 counts as set
// for ILS but not for VOR, and NaN counts as set for GPS but not for VOR. A single shared test for
// all three would break some of these rows.
const std::vector<NavSourceScenario>& nav_source_scenarios() {
    static const std::vector<NavSourceScenario> scenarios = {
        {0, 0, 0, "", 0},
        {1, 0, 0, "GPS1", 1},
        {1, 1, 1, "GPS1", 1},
        {0, 1, 1, "ILS1", 2},
        {0, -1, 0, "ILS1", 2},
        {0, 0, 1, "VOR1", 3},
        {0, 0, 0.5, "VOR1", 3},
        {0, 0, -1, "", 0},
        {kNaN, 0, 0, "GPS1", 1},
        {0, 0, kNaN, "", 0},
    };
    return scenarios;
}

void check_nav_source_scenario(ModuleLinkage& linkage, RecordingServices& host, const NavSourceScenario& s) {
    SCOPED_TRACE("gps " + std::to_string(s.gps_nav_flag) + ", ils " + std::to_string(s.ils_nav_flag) + ", vor " +
                 std::to_string(s.vor_nav_flag));
    // No control is clicked, so the text and value are checked in the mode the gauge starts in.
    TestGauge hud(linkage, host, TestGauge::marking_unwritten_texts());
    ASSERT_TRUE(hud.ok()) << hud.problem();
    host.set(token::gps_nav_flag, s.gps_nav_flag);
    host.set(token::ils_nav_flag, s.ils_nav_flag);
    host.set(token::vor_nav_flag, s.vor_nav_flag);
    hud.frame();
    EXPECT_EQ(hud.text(kNavSourceReadout), s.text);
    EXPECT_TRUE(same_result(hud.value(kNavSourceReadout), s.value)) << "returned " << hud.value(kNavSourceReadout);
}

void check_selected_speed_frames(ModuleLinkage& linkage, RecordingServices& host) {
    TestGauge hud(linkage, host, TestGauge::marking_unwritten_texts());
    ASSERT_TRUE(hud.ok()) << hud.problem();
    click(hud, control::mode_cycle);  // mode 1, where the readout is drawn
    struct Step {
        double ap_airspeed;
        const char* text;
        // A running total over all steps, not the number sent in this one.
        int events_sent_so_far;
    };
    // The repeated 100 shows that the event goes out on every frame below 110 and not only on a
    // change. At 110 the total stays at 3. Both -20 and NaN count as below and bring it to 5, and
    // 110.5 is shown as "110" and sends nothing.
    const Step steps[] = {
        {100, "SEL", 1}, {100, "SEL", 2}, {109.99, "SEL", 3}, {110, "110", 3},
        {180, "180", 3}, {-20, "SEL", 4}, {kNaN, "SEL", 5},  {110.5, "110", 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("selected airspeed " + std::to_string(step.ap_airspeed));
        host.set(token::ap_airspeed, step.ap_airspeed);
        hud.frame();
        EXPECT_EQ(hud.text(element::selected_speed_readout), step.text);
        // Counts everything the host has recorded, so no such event may be left in host.calls when
        // this check begins.
        EXPECT_EQ(host.count(host_slot::TriggerKeyEvent), step.events_sent_so_far);
    }
    // Looks at the events after the loop because every one must carry the same two arguments,
    // whatever speed was selected. The value is 110 even for the frames at -20 and NaN.
    for (const HostCall& call : host.calls) {
        if (call.slot != host_slot::TriggerKeyEvent) continue;
        EXPECT_EQ(call.args[0], 0x101F5u);
        EXPECT_EQ(call.args[1], 110u);
    }
    EXPECT_EQ(host.unexpected_calls(), 0);
    EXPECT_TRUE(hud.texts_sound());
}
