// The HUD gauge callback against a recording host: what it looks up, in
// which order, and what it derives.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "hud/frame_update.h"
#include "hud/hud_vars.h"
#include "support/recording_services.h"

namespace {

// Runs the gauge callback frame by frame and compares what the host recorded, the hud_vars table
// and the derived hud_state with expected values. Each test sets variables on the host, calls
// frame(), then reads the two globals. The host, the import table and hud_state outlive a single
// test, so SetUp puts them in a known state before the first frame. Host values stay set between
// the frames of one test, so a later frame sees the earlier inputs unless they are set again.
class FrameUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset();
        // Has to be in place before the first frame(), so that the callback's lookups land in the
        // recording host.
        ImportTable.services = &host.services;
        hud_state = HudState{};
        background.header.image_flags = 0x3;
        gauge.element_list = element_list;
    }
    void frame(uint32_t service = kServiceUpdate) { hud_gauge_callback(&gauge, service, 0); }

    RecordingServices& host = RecordingServices::get();
    StaticImageElement background{};
    // One element followed by a null entry, which ends the list.
    Element* element_list[2] = {&background.header, nullptr};
    GaugeDescriptor gauge{};
};

TEST_F(FrameUpdate, RefreshesTheStandaloneVariablesOnceEachInOrder) {
    frame();
    // These 21 tokens are compared by position, so reordering the lookups fails the test just as a
    // missing or doubled one does.
    const std::vector<uint32_t> expected = {
        token::nav_course, token::pitch, token::bank, token::heading, token::vor_nav_flag,
        token::ils_nav_flag, token::mach_raw, token::wind_speed, token::ground_flag,
        token::bearing_pointer_flag, token::airspeed, token::ground_speed, token::vertical_speed,
        token::altitude, token::glideslope_flag, token::ap_heading_hold, token::nav_lateral_deviation,
        token::ap_heading, token::nav_vertical_deviation, token::gps_nav_flag, token::approach_warning_flag};
    EXPECT_EQ(host.lookups(), expected);
    EXPECT_EQ(host.calls.size(), expected.size());  // nothing but LookupVar
    frame();
    // The call log is not cleared between the frames, so the count is cumulative: 21 after the
    // first and 42 after the second. A table that kept its values instead of asking again would
    // stop at 21.
    EXPECT_EQ(host.count(host_slot::LookupVar), 2 * kStandaloneVarCount);
    EXPECT_EQ(host.unexpected_calls(), 0);
}

TEST_F(FrameUpdate, LookedUpValuesLandInTheModuleTable) {
    host.set(token::pitch, -4.5);
    host.set(token::approach_warning_flag, 1.0);
    frame();
    EXPECT_EQ(hud_vars.pitch.value, -4.5);
    EXPECT_EQ(hud_vars.approach_warning_flag.value, 1.0);
    // The lookup fills in the value beside the token and must leave the token itself intact for
    // the next frame.
    EXPECT_EQ(hud_vars.pitch.token, token::pitch);
}

TEST_F(FrameUpdate, OtherServiceIdsChangeNothing) {
    host.set(token::pitch, 3.0);
    host.set(token::gps_nav_flag, 1.0);
    host.set(token::ground_speed, 100.0);
    host.set(token::vertical_speed, 10.0);
    // This update leaves non-trivial state behind: 10 / 100 gives an angle of about 5.71 and the
    // GPS flag selects NavGps. The inputs then change, so a stray update would show as an angle
    // near -26.57 and as NavNone.
    frame();
    host.set(token::pitch, 7.0);
    host.set(token::gps_nav_flag, 0.0);
    host.set(token::vertical_speed, -50.0);
    // Drops the lookups of the real update, so that any call found below belongs to another
    // service id.
    host.calls.clear();
    const HudVars vars_before = hud_vars;
    const HudState state_before = hud_state;
    const uint32_t flags_before = background.header.image_flags;
    for (uint32_t service : {0u, 1u, 9u, 11u, 0xFFFFFFFFu}) {
        frame(service);
        EXPECT_TRUE(host.calls.empty()) << "service " << service;
        // Comparing bytes also catches a change from 0.0 to -0.0, which == would miss.
        EXPECT_EQ(std::memcmp(&vars_before, &hud_vars, sizeof hud_vars), 0) << "service " << service;
        EXPECT_EQ(std::memcmp(&state_before, &hud_state, sizeof hud_state), 0) << "service " << service;
        EXPECT_EQ(background.header.image_flags, flags_before);
    }
}

TEST_F(FrameUpdate, FlightPathAngle) {
    struct Case {
        double vertical_speed, ground_speed, expected;
    };
    // Only an exact zero is special. A ground speed of 1e-300 is still divided, and the quotient
    // 1e300 gives an angle just under 90.
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {-500.0, 0.0, 0.0},       // exact zero guards the division
        {500.0, -0.0, 0.0},       // -0.0 equals 0.0
        {-10.0, 100.0, std::atan(-0.1) * 57.2957},
        {-10.0, -100.0, std::atan(0.1) * 57.2957},  // the quotient keeps its sign
        {10.0, -100.0, std::atan(-0.1) * 57.2957},
        {1.0, 1e-300, std::atan(1e300) * 57.2957},
    };
    for (const Case& c : cases) {
        host.set(token::vertical_speed, c.vertical_speed);
        host.set(token::ground_speed, c.ground_speed);
        frame();
        // Exact equality works because -10.0 / 100.0 rounds to the same double as the literal
        // -0.1, and the expected side uses the same product.
        EXPECT_EQ(hud_state.flight_path_angle, c.expected) << c.vertical_speed << " / " << c.ground_speed;
    }
    EXPECT_NEAR(flight_path_angle_of(-10.0, 100.0), -5.71, 0.005);
    // 57.2957, not the exact radian factor.
    EXPECT_EQ(flight_path_angle_of(1.0, 1.0), std::atan(1.0) * 57.2957);
    // At 45 degrees the two factors differ by about 0.00006, which is enough to tell them apart.
    EXPECT_NE(flight_path_angle_of(1.0, 1.0), std::atan(1.0) * 57.29577951308232);
}

// Frames in a row: the angle is always the one of the frame's own
// quotient, also where the quotient repeats, or equals the last one but in
// its bits (-0.0 after 0.0), or follows a NaN or a zero ground speed.
TEST_F(FrameUpdate, FlightPathAngleOfEveryFrameInARow) {
    const double nan = std::nan("");
    // The order of the rows is the test: each one is chosen for what the frame before it left
    // behind, so sorting or removing rows loses cases.
    const struct {
        double vertical_speed, ground_speed;
    } frames[] = {
        {0.0, 100.0}, {-0.0, 100.0}, {-0.0, 100.0}, {0.0, 100.0}, {-10.0, 100.0}, {-10.0, 100.0}, {10.0, -100.0},
        {-10.0, 0.0}, {-10.0, 100.0}, {nan, 100.0}, {nan, 100.0}, {1.0, 1.0}, {-0.0, -5.0}, {0.0, -5.0},
    };
    for (const auto& f : frames) {
        host.set(token::vertical_speed, f.vertical_speed);
        host.set(token::ground_speed, f.ground_speed);
        frame();
        // Computed from this frame's inputs alone, so a result carried over wrongly from an
        // earlier frame cannot match by design.
        const double want = f.ground_speed == 0.0 ? 0.0 : std::atan(f.vertical_speed / f.ground_speed) * 57.2957;
        const double got = hud_state.flight_path_angle;
        // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << f.vertical_speed << " / " << f.ground_speed;
        } else {
            // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is checked separately. For
            // example, 0.0 / -5.0 is -0.0 and atan keeps that sign.
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << f.vertical_speed << " / " << f.ground_speed;
            EXPECT_EQ(got, want) << f.vertical_speed << " / " << f.ground_speed;
        }
    }
}

TEST_F(FrameUpdate, NavigationSourceFirstMatchWins) {
    struct Case {
        double gps, ils, vor;
        uint8_t expected;
    };
    // The order is GPS, ILS, VOR. The first two count when they differ from zero, so -1 and -2
    // select them, and 0.001 for VOR shows that the flag is not cut to a whole number first.
    const Case cases[] = {
        {0, 0, 0, NavNone}, {1, 1, 1, NavGps}, {-1, 0, 0, NavGps}, {0, 1, 1, NavIls},
        {0, -2, 0, NavIls}, {0, 0, 1, NavVor}, {0, 0, 0.001, NavVor},
        {0, 0, -1, NavNone},  // VOR needs greater than 0 here
    };
    for (const Case& c : cases) {
        host.set(token::gps_nav_flag, c.gps);
        host.set(token::ils_nav_flag, c.ils);
        host.set(token::vor_nav_flag, c.vor);
        frame();
        EXPECT_EQ(hud_state.nav_source, c.expected) << c.gps << " " << c.ils << " " << c.vor;
    }
}

TEST_F(FrameUpdate, NaNFlagsCountAsNonZero) {
    host.set(token::gps_nav_flag, std::nan(""));
    frame();
    EXPECT_EQ(hud_state.nav_source, NavGps);
    // GPS has to be zero again, or it would win before the VOR flag is considered.
    host.set(token::gps_nav_flag, 0.0);
    host.set(token::vor_nav_flag, std::nan(""));
    frame();
    EXPECT_EQ(hud_state.nav_source, NavNone);  // NaN is not greater than 0
}

}  // namespace
