// live_flight_test.cpp - the aircraft flown by hand: the controls move it as
// the keys say, and the approach's radio aids answer it.
#include <gtest/gtest.h>

#include <cmath>

#include "flight_model/live_flight.h"

namespace {

using flight_model::LiveFlight;
using flight_model::PilotInput;

constexpr double kFrame = 1.0 / 18.0;

void fly(LiveFlight& f, int frames, PilotInput input = {}) {
    for (int i = 0; i < frames; ++i) {
        f.step(input);
        input.speed_steps = 0;  // a press counts once
    }
}

TEST(LiveFlight, StartsWhereTheApproachStarts) {
    LiveFlight f(kFrame);
    const flight_model::FlightRow row = f.row();
    EXPECT_NEAR(row.altitude, 2500.0, 1e-9);
    EXPECT_NEAR(row.heading, 304.0, 1e-9);
    EXPECT_NEAR(row.airspeed, 180.0, 1e-9);
    EXPECT_EQ(row.bank, 0.0);
    EXPECT_EQ(row.ground_flag, 0.0);
    EXPECT_EQ(row.ils_nav_flag, 1.0);
    EXPECT_EQ(row.nav_course, 274.0);
    EXPECT_NEAR(row.gps_distance / 1852.0, 10.07, 0.05);  // the threshold, 10 NM ahead and 1.2 NM aside
    EXPECT_GT(row.dme_distance, 10.0);
    EXPECT_EQ(row.ap_heading, 304.0);
}

TEST(LiveFlight, RollRightTwoSecondsThenLetGo) {
    LiveFlight f(kFrame);
    PilotInput right;
    right.roll = 1;
    fly(f, 36, right);
    // 5 degrees a second; the host's bank is positive left wing down.
    EXPECT_NEAR(f.row().bank, -10.0, 0.3);
    const double heading = f.row().heading;
    fly(f, 36);
    EXPECT_NEAR(f.row().bank, -10.0, 0.3) << "the bank stays where the key was let go";
    EXPECT_GT(f.row().heading, heading + 1.0) << "and the aircraft turns right";
    PilotInput left;
    left.roll = -1;
    fly(f, 72, left);
    EXPECT_NEAR(f.row().bank, 10.0, 0.3);
    fly(f, 40 * 18, right);
    EXPECT_NEAR(f.row().bank, -LiveFlight::kMaxBankDeg, 1e-9);
}

TEST(LiveFlight, PitchChangesTheVerticalSpeed) {
    LiveFlight f(kFrame);
    PilotInput up;
    up.pitch = 1;
    fly(f, 36, up);
    fly(f, 90);
    // 1000 ft/min asked for after two seconds; the model reaches it in a few more.
    EXPECT_NEAR(f.row().vertical_speed, 1000.0 / 60.0, 0.5);
    EXPECT_GT(f.row().altitude, 2500.0);
    EXPECT_LT(f.row().pitch, 0.0) << "nose up is negative pitch in the host's sign";
}

TEST(LiveFlight, SpeedStepsAndTheSelectedValues) {
    LiveFlight f(kFrame);
    PilotInput faster;
    faster.speed_steps = 2;
    fly(f, 1, faster);
    EXPECT_EQ(f.target_airspeed(), 200.0);
    fly(f, 20 * 18);
    EXPECT_NEAR(f.row().airspeed, 200.0, 1e-6);
    f.select_airspeed();
    f.select_altitude();
    f.select_heading();
    EXPECT_EQ(f.row().ap_airspeed, 200.0);
    EXPECT_EQ(f.row().ap_altitude, 10.0 * std::round(f.row().altitude / 10.0));
    EXPECT_EQ(f.row().ap_heading, std::round(f.row().heading));
    PilotInput slower;
    slower.speed_steps = -100;
    fly(f, 1, slower);
    EXPECT_EQ(f.target_airspeed(), LiveFlight::kMinSpeedKt);
    f.set_selected_airspeed(110.0);
    EXPECT_EQ(f.row().ap_airspeed, 110.0);
}

TEST(LiveFlight, TheLocalizerComesInOnTheWayToTheRunway) {
    LiveFlight f(kFrame);
    // Straight on at 304 the aircraft crosses the course; the localizer and
    // the DME answer, the GPS distance shrinks.
    const double distance = f.row().gps_distance;
    bool deviation_changed_sign = false;
    double last = f.row().nav_lateral_deviation;
    for (int i = 0; i < 120 * 18; ++i) {
        f.step({});
        const double d = f.row().nav_lateral_deviation;
        if (f.row().vor_nav_flag == 1.0 && d * last < 0) deviation_changed_sign = true;
        last = d;
    }
    EXPECT_TRUE(deviation_changed_sign);
    EXPECT_LT(f.row().gps_distance, distance);
}

TEST(LiveFlight, DescendingToTheGroundTouchesDownAndRollsOut) {
    LiveFlight f(kFrame);
    PilotInput down;
    down.pitch = -1;
    fly(f, 4 * 18, down);  // about 2000 ft/min down
    int frames = 0;
    while (f.row().ground_flag == 0.0 && frames < 10 * 60 * 18) {
        f.step({});
        ++frames;
    }
    ASSERT_EQ(f.row().ground_flag, 1.0);
    EXPECT_EQ(f.row().radio_height, 0.0);
    EXPECT_EQ(f.row().vertical_speed, 0.0);
    PilotInput slower;
    slower.speed_steps = -20;
    fly(f, 1, slower);
    fly(f, 60 * 18);
    EXPECT_NEAR(f.row().airspeed, LiveFlight::kMinSpeedKt, 2.0);
    EXPECT_EQ(f.row().ground_flag, 1.0) << "no lift-off without the nose pulled up";
}

}  // namespace
