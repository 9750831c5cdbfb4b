// physics_test.cpp - the committed sample flights are physically consistent,
// in the host's units and signs, and exercise what the instruments react to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "flight_table.h"
#include "flight_model/units.h"

namespace {

using units::Vec2;

// Turns per-frame differences into rates and frame counts into seconds. It must match the "18
// frames per second" that the header test looks for in each file.
constexpr double kFrameSeconds = 1.0 / 18.0;

// Each file is read once per process and then served from a static map. The nodes of a std::map
// stay put when others are inserted, so the references held by fixtures and tests remain valid
// while more flights load.
const FlightTable& flight(const std::string& name) {
    static std::map<std::string, FlightTable> loaded;
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        FlightTable table;
        std::string error;
        // ADD_FAILURE records the error and carries on, because the ASSERT macros cannot be used
        // in a function that returns a value. The table is cached even then, so a bad file is
        // reported on first use only.
        if (!read_flight_table(std::string(FLIGHTS_DIR) + "/" + name, table, error)) ADD_FAILURE() << error;
        it = loaded.emplace(name, std::move(table)).first;
    }
    return it->second;
}

// The difference is wrapped before its size is taken, so directions on either side of north
// compare as close: 359 and 1 differ by 358, which wraps to -2 and gives 2.
double angle_between(double a_deg, double b_deg) { return std::fabs(units::wrap180(a_deg - b_deg)); }

// The track column is in radians while units::along takes degrees, hence the conversion. The
// result is in feet per second, like the ground_speed column.
Vec2 ground_velocity(const FlightTable& f, size_t n) {
    return f["ground_speed"][n] * units::along(units::degrees(f["ground_track"][n]));
}

// The air's own velocity over the ground, from where the wind blows.
Vec2 wind_velocity(const FlightTable& f, size_t n) {
    // Adding 180 turns "blows from" into "blows toward": a wind from 90 moves the air toward 270.
    // Knots become feet per second so that the result can be subtracted from ground_velocity.
    return units::knots_to_fps(f["wind_speed"][n]) * units::along(f["wind_direction"][n] + 180.0);
}

// Ground velocity is air velocity plus wind, so the subtraction leaves the motion through the air.
// It is horizontal only; a check that needs the full airspeed has to add the vertical speed
// itself.
Vec2 air_velocity(const FlightTable& f, size_t n) { return ground_velocity(f, n) - wind_velocity(f, n); }

bool in_air(const FlightTable& f, size_t n) { return f["ground_flag"][n] == 0.0; }

// Frames for which a condition holds.
template <typename Condition>
size_t frames_where(const FlightTable& f, Condition holds) {
    // The condition receives the frame number, not a value, so one condition can combine several
    // columns.
    size_t count = 0;
    for (size_t n = 0; n < f.frames; ++n) count += holds(n) ? 1 : 0;
    return count;
}

double seconds(size_t frames) { return frames * kFrameSeconds; }

// Each TEST_P below runs once per file named in the instantiation, against the cached table, which
// is const and shared between the tests.
class EveryFlight : public ::testing::TestWithParam<const char*> {
protected:
    const FlightTable& f = flight(GetParam());
};

// The lambda makes the test name suffix. Test names may not contain '-' or '.', so the file name
// is cut at the first of them: "gps-leg.csv" becomes "gps". Names must stay unique, so two files
// may not share the part before the cut.
INSTANTIATE_TEST_SUITE_P(SampleFlights, EveryFlight, ::testing::Values("approach.csv", "takeoff.csv", "gps-leg.csv"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find_first_of("-.")); });

TEST_P(EveryFlight, HeaderNamesEveryHostVariableAndSaysHowTheFileWasMade) {
    const std::set<std::string> expected = {
        "nav_course", "pitch", "bank", "heading", "vor_nav_flag", "ils_nav_flag", "mach_raw", "wind_speed",
        "ground_flag", "bearing_pointer_flag", "airspeed", "ground_speed", "vertical_speed", "altitude",
        "glideslope_flag", "ap_heading_hold", "nav_lateral_deviation", "ap_heading", "nav_vertical_deviation",
        "gps_nav_flag", "approach_warning_flag", "slip", "wind_direction", "bearing_pointer_angle", "ground_track",
        "gps_bearing", "gps_distance", "gps_flags", "dme_distance", "dme_aux", "radio_height", "marker_beacon",
        "ap_airspeed", "ap_altitude", "waypoint_bearing", "reference_heading",
    };
    EXPECT_EQ(std::set<std::string>(f.names.begin(), f.names.end()), expected);
    // The set comparison above ignores repeats: a name listed twice would still give the same 36
    // names, but f.names would hold 37.
    EXPECT_EQ(f.names.size(), expected.size()) << "a name appears twice";
    std::string comments;
    // The newline after each line means that a phrase is found only if it stands whole within one
    // comment line.
    for (const std::string& line : f.comments) comments += line + "\n";
    for (const char* phrase : {"made by tools/flightgen", "18 frames per second", "feet per second", "radians"}) {
        EXPECT_NE(comments.find(phrase), std::string::npos) << "the header comment does not say: " << phrase;
    }
    // With no frames, the per-frame loops in the other tests would pass without checking anything.
    EXPECT_GT(f.frames, 0u);
}

TEST_P(EveryFlight, ValuesStayInTheirDomains) {
    struct Domain {
        const char* name;
        std::set<double> values;  // empty: a range instead
        double low, high;
    };
    const Domain domains[] = {
        {"ground_flag", {0, 1}, 0, 0},         {"vor_nav_flag", {0, 1}, 0, 0},
        {"ils_nav_flag", {0, 1}, 0, 0},        {"gps_nav_flag", {0, 1}, 0, 0},
        {"glideslope_flag", {0, 1}, 0, 0},     {"bearing_pointer_flag", {0, 1}, 0, 0},
        {"ap_heading_hold", {0, 1}, 0, 0},     {"approach_warning_flag", {0, 1}, 0, 0},
        {"marker_beacon", {0, 1, 2, 3}, 0, 0}, {"gps_flags", {0, 255}, 0, 0},
        {"heading", {}, 0, 360},               {"reference_heading", {}, 0, 360},
        {"waypoint_bearing", {}, 0, 360},      {"bearing_pointer_angle", {}, 0, 360},
        {"wind_direction", {}, 0, 360},        {"ground_track", {}, 0, 2 * units::kPi},
        {"gps_bearing", {}, 0, 2 * units::kPi}, {"nav_lateral_deviation", {}, -127, 127.000001},
        {"nav_vertical_deviation", {}, -127, 127.000001}, {"radio_height", {}, 0, 1e6},
        {"gps_distance", {}, 0, 1e7},          {"airspeed", {}, 0, 500},
        {"ground_speed", {}, 0, 1000},         {"pitch", {}, -30, 30},
        {"bank", {}, -45, 45},
    };
    for (const Domain& d : domains) {
        for (size_t n = 0; n < f.frames; ++n) {
            double v = f[d.name][n];
            // A range includes its low end and excludes its high end, so a heading of 0 passes and
            // 360 fails. The deviations end at 127.000001 so that 127 itself is still accepted.
            bool ok = d.values.empty() ? v >= d.low && v < d.high : d.values.count(v) == 1;
            ASSERT_TRUE(ok) << d.name << " is " << v << " in frame " << n;
        }
    }
    for (size_t n = 0; n < f.frames; ++n) {
        // -1 stands for no DME reading; other negative values are rejected.
        double dme = f["dme_distance"][n];
        ASSERT_TRUE(dme == -1.0 || dme >= 0.0) << "dme_distance " << dme << " in frame " << n;
    }
}

TEST_P(EveryFlight, AltitudeChangesByTheMeanVerticalSpeedOfEachFrame) {
    const auto& altitude = f["altitude"];
    const auto& vs = f["vertical_speed"];
    for (size_t n = 0; n + 1 < f.frames; ++n) {
        double change = altitude[n + 1] - altitude[n];
        // The mean of both ends does not fit this frame, since the vertical speed is already zero
        // at its end. Only bounds are checked: after a sink of 9 ft/s the drop may be anything
        // from 0 to about 0.5 ft.
        if (in_air(f, n) && !in_air(f, n + 1)) {
            // Touchdown stops the descent within the frame.
            EXPECT_LE(-change, -vs[n] * kFrameSeconds + 0.001) << "frame " << n;
            EXPECT_GE(-change, 0.0) << "frame " << n;
            continue;
        }
        // Averaging both ends is exact when the speed changes evenly within the frame. From -10 to
        // -12 ft/s the mean is -11, so the altitude should fall by about 0.61 ft.
        double mean = (vs[n] + vs[n + 1]) / 2.0;
        ASSERT_NEAR(change / kFrameSeconds, mean, 0.03) << "frame " << n;
    }
}

TEST_P(EveryFlight, AirVelocityPointsAlongTheHeadingAndTheWheelsRollAlongIt) {
    for (size_t n = 0; n < f.frames; ++n) {
        double heading = f["heading"][n];
        if (in_air(f, n)) {
            // Wind is taken out first, because in a crosswind the ground track differs from the
            // heading while the velocity through the air does not.
            Vec2 air = air_velocity(f, n);
            ASSERT_LT(angle_between(units::direction_of(air), heading), 0.02) << "frame " << n;
            // True airspeed lies above the indicated one in the standard
            // atmosphere, by less than a fifth below 10000 ft.
            double tas_kt = units::fps_to_knots(std::hypot(units::length(air), f["vertical_speed"][n]));
            double ratio = tas_kt / f["airspeed"][n];
            ASSERT_TRUE(ratio >= 1.0 && ratio < 1.2) << "true over indicated " << ratio << " in frame " << n;
        } else if (f["ground_speed"][n] > 1.0) {
            // On the wheels there is no drift, so the track itself must equal the heading. Frames
            // at 1 ft/s or slower are not compared.
            ASSERT_LT(angle_between(units::degrees(f["ground_track"][n]), heading), 0.001) << "frame " << n;
        }
    }
}

TEST_P(EveryFlight, HeadingTurnsAtTheRateOfACoordinatedTurnTowardTheLowWing) {
    // Bank is positive with the left wing down, so it turns the heading down.
    auto expected_rate = [&](size_t n) {
        // The sign is flipped so that a right bank is positive and gives a positive rate, that is,
        // a growing heading.
        double right_bank = units::radians(-f["bank"][n]);
        // The turn rate is g * tan(bank) / speed, in radians per second before the conversion. A
        // right bank of 20 degrees at 300 ft/s gives about 0.039 rad/s, or 2.2 degrees per second.
        return units::degrees(units::kGravityFps2 * std::tan(right_bank) / units::length(air_velocity(f, n)));
    };
    for (size_t n = 0; n + 1 < f.frames; ++n) {
        // The formula holds only in flight, so both ends of the frame must be in the air.
        if (!in_air(f, n) || !in_air(f, n + 1)) continue;
        // Wrapping keeps a turn through north small: from 359.9 to 0.1 is 0.2 degrees, or 3.6
        // degrees per second, not a jump of almost a full circle.
        double rate = units::wrap180(f["heading"][n + 1] - f["heading"][n]) / kFrameSeconds;
        double expected = (expected_rate(n) + expected_rate(n + 1)) / 2.0;
        ASSERT_NEAR(rate, expected, 0.05) << "frame " << n << ", bank " << f["bank"][n];
    }
}

TEST_P(EveryFlight, NoseStaysAboveTheFlightPathWithPitchPositiveNoseDown) {
    for (size_t n = 0; n < f.frames; ++n) {
        if (!in_air(f, n)) continue;
        double path = units::degrees(std::atan2(f["vertical_speed"][n], f["ground_speed"][n]));
        double nose_up = -f["pitch"][n];
        // The gap between nose and path must lie strictly between 0 and 10 degrees. With pitch -3
        // the nose is 3 up; on a path 3 degrees down that makes 6.
        ASSERT_TRUE(nose_up - path > 0.0 && nose_up - path < 10.0)
            << "angle of attack " << nose_up - path << " in frame " << n;
    }
}

TEST_P(EveryFlight, RadioHeightIsTheHeightAboveTheFlatGroundAndZeroOnTheWheels) {
    const auto& radio = f["radio_height"];
    // The first frame fixes the field elevation, whether the flight starts in the air or on the
    // ground. Altitude is in feet and radio height in metres: 1000 ft with 152.4 m gives a field
    // at 500 ft.
    double field = f["altitude"][0] - radio[0] / units::kMetresPerFoot;
    for (size_t n = 0; n < f.frames; ++n) {
        ASSERT_NEAR(f["altitude"][n] - radio[n] / units::kMetresPerFoot, field, 0.01) << "frame " << n;
        if (in_air(f, n)) {
            ASSERT_GT(radio[n], 0.0) << "frame " << n;
        } else {
            ASSERT_EQ(radio[n], 0.0) << "frame " << n;
            ASSERT_EQ(f["vertical_speed"][n], 0.0) << "frame " << n;
        }
    }
}

TEST_P(EveryFlight, WaypointBearingAndDistanceFixOnePointPerWaypoint) {
    // Dead reckoning from ground speed and track, each frame's bearing and
    // distance must lead to the same waypoint until the GPS changes it.
    Vec2 position{0.0, 0.0};
    // Positions are in feet from wherever the flight starts; only differences matter, so the
    // origin is arbitrary.
    Vec2 waypoint{0.0, 0.0};
    bool have_waypoint = false;
    const auto& distance = f["gps_distance"];
    for (size_t n = 0; n < f.frames; ++n) {
        if (n > 0) {
            position = position + (kFrameSeconds / 2.0) * (ground_velocity(f, n - 1) + ground_velocity(f, n));
            double travel = units::feet_to_metres(std::max(f["ground_speed"][n - 1], f["ground_speed"][n]) * kFrameSeconds);
            // In one frame the distance can change by no more than the aircraft travels. At 300
            // ft/s that is about 5.1 m, so with the 0.2 m margin a change above 5.3 m means the
            // GPS has moved to another waypoint.
            if (std::fabs(distance[n] - distance[n - 1]) > travel + 0.2) have_waypoint = false;
        }
        // The same bearing is stored twice, in radians and in degrees, and the two must agree.
        ASSERT_LT(angle_between(units::degrees(f["gps_bearing"][n]), f["waypoint_bearing"][n]), 0.001) << "frame " << n;
        ASSERT_EQ(f["reference_heading"][n], f["heading"][n]) << "frame " << n;
        if (distance[n] == 0.0) continue;  // over the waypoint its bearing says nothing
        Vec2 fix = position + (distance[n] / units::kMetresPerFoot) * units::along(units::degrees(f["gps_bearing"][n]));
        if (!have_waypoint) {
            // The first usable fix after a change becomes the reference for the frames that
            // follow. It is not averaged, so later fixes are measured against this one frame.
            waypoint = fix;
            have_waypoint = true;
        }
        ASSERT_LT(units::length(fix - waypoint), 3.0) << "feet between fixes in frame " << n;
    }
}

TEST(Approach, MarkersArePassedOuterMiddleInner) {
    const FlightTable& f = flight("approach.csv");
    std::vector<double> passed;
    for (double marker : f["marker_beacon"]) {
        // A marker is noted when it differs from the last one noted, and silence does not reset
        // that: 1, 1, 0, 1, 2 is recorded as 1, 2. Going back to an earlier marker would add an
        // entry and fail the comparison.
        if (marker != 0.0 && (passed.empty() || passed.back() != marker)) passed.push_back(marker);
    }
    EXPECT_EQ(passed, (std::vector<double>{1.0, 2.0, 3.0}));
    // Each one is heard for a moment, not a single frame.
    for (double marker : {1.0, 2.0, 3.0}) {
        EXPECT_GE(seconds(frames_where(f, [&](size_t n) { return f["marker_beacon"][n] == marker; })), 0.5) << marker;
    }
}

TEST(Approach, FlareSlowsTheSinkToTouchdownAndTheWheelsStayDown) {
    const FlightTable& f = flight("approach.csv");
    const auto& radio = f["radio_height"];
    const auto& vs = f["vertical_speed"];
    size_t touchdown = 0;
    while (touchdown < f.frames && in_air(f, touchdown)) ++touchdown;
    ASSERT_LT(touchdown, f.frames) << "no touchdown";
    ASSERT_GT(touchdown, 0u);
    // Walks back from touchdown to the start of the last unbroken stretch below 100 ft. The
    // assertion after it ensures that a frame precedes that stretch, which the loop below needs
    // for radio[n - 1].
    size_t at_100_ft = touchdown;
    while (at_100_ft > 0 && radio[at_100_ft - 1] < units::feet_to_metres(100.0)) --at_100_ft;
    ASSERT_GT(at_100_ft, 0u);
    for (size_t n = at_100_ft; n < touchdown; ++n) {
        ASSERT_LT(radio[n], radio[n - 1]) << "the radio height must fall all the way, frame " << n;
    }
    // Vertical speed is negative going down, so the sign is flipped to compare sinks as positive
    // numbers. The last airborne frame is used because the vertical speed is zero on the wheels.
    double final_sink = -vs[touchdown - 1];
    double approach_sink = -vs[at_100_ft];
    EXPECT_GT(approach_sink, 8.0);
    EXPECT_LT(final_sink, 4.0) << "feet per second at touchdown";
    EXPECT_LT(final_sink, approach_sink / 2.0);
    EXPECT_LT(radio[touchdown - 1], 0.1) << "metres in the last frame in the air";
    // A bounce would clear the flag again, so each frame from touchdown to the end is checked.
    for (size_t n = touchdown; n < f.frames; ++n) ASSERT_NE(f["ground_flag"][n], 0.0) << "frame " << n;
}

TEST(Approach, ExercisesTheConditionsTheHudShowsOnAnApproach) {
    const FlightTable& f = flight("approach.csv");
    // The lambda returns by value, so each variable below holds its own copy of a column.
    auto col = [&](const char* name) { return f[name]; };
    const auto heading = col("heading"), ap_heading = col("ap_heading"), hold = col("ap_heading_hold");
    const auto gs_flag = col("glideslope_flag"), loc = col("nav_lateral_deviation");
    const auto gs = col("nav_vertical_deviation"), warning = col("approach_warning_flag");
    const auto ap_airspeed = col("ap_airspeed");

    // Both limits are inclusive. 1e9 means no upper limit in practice, 0 to 0 means the condition
    // must not occur, and a minimum of seconds(f.frames) means it must hold in every frame.
    struct Expectation {
        const char* what;
        double seconds_where_true;
        double at_least, at_most;
    };
    const Expectation expectations[] = {
        {"heading hold on the selected heading",
         seconds(frames_where(f, [&](size_t n) { return hold[n] == 1.0 && heading[n] == ap_heading[n]; })), 20, 1e9},
        {"heading hold off the selected heading",
         seconds(frames_where(f, [&](size_t n) { return hold[n] == 1.0 && heading[n] != ap_heading[n]; })), 0, 0},
        {"ILS tuned", seconds(frames_where(f, [&](size_t n) { return f["ils_nav_flag"][n] != 0.0; })), seconds(f.frames), 1e9},
        {"no glideslope", seconds(frames_where(f, [&](size_t n) { return gs_flag[n] == 0.0; })), 1, 1e9},
        {"localizer and glideslope in range",
         seconds(frames_where(f, [&](size_t n) {
             return gs_flag[n] > 0.0 && std::fabs(loc[n]) <= 16.764 && std::fabs(gs[n]) <= 72.0;
         })), 60, 1e9},
        {"localizer out of range", seconds(frames_where(f, [&](size_t n) { return std::fabs(loc[n]) > 16.764; })), 5, 1e9},
        {"approach warning", seconds(frames_where(f, [&](size_t n) { return warning[n] == 1.0; })), 0.5, 2},
        {"selected airspeed below 110", seconds(frames_where(f, [&](size_t n) { return ap_airspeed[n] < 110.0; })), 0.1, 2},
        {"selected airspeed at 110 or more",
         seconds(frames_where(f, [&](size_t n) { return ap_airspeed[n] >= 110.0; })), seconds(f.frames) - 2, 1e9},
        {"bearing pointer", seconds(frames_where(f, [&](size_t n) { return f["bearing_pointer_flag"][n] != 0.0; })), 60, 1e9},
        {"radio height 8.5 m or less in the air",
         seconds(frames_where(f, [&](size_t n) { return in_air(f, n) && f["radio_height"][n] <= 8.5; })), 1, 1e9},
        {"wind shown", seconds(frames_where(f, [&](size_t n) { return f["wind_speed"][n] >= 1.0; })), seconds(f.frames), 1e9},
        {"DME", seconds(frames_where(f, [&](size_t n) { return f["dme_distance"][n] >= 0.0; })), seconds(f.frames), 1e9},
        {"on the ground", seconds(frames_where(f, [&](size_t n) { return !in_air(f, n); })), 5, 1e9},
    };
    // EXPECT rather than ASSERT, so one run reports every condition that is missed.
    for (const Expectation& e : expectations) {
        EXPECT_GE(e.seconds_where_true, e.at_least) << e.what;
        EXPECT_LE(e.seconds_where_true, e.at_most) << e.what;
    }
    // The warning is one burst, not scattered frames.
    size_t bursts = 0;
    // Counts the frames where the warning goes from off to on, with frame 0 counting if it is
    // already on. The pattern 0, 1, 1, 0, 1 would give 2.
    for (size_t n = 0; n < f.frames; ++n) bursts += warning[n] == 1.0 && (n == 0 || warning[n - 1] != 1.0);
    EXPECT_EQ(bursts, 1u);
}

TEST(GpsLeg, DistanceReachesExactlyZeroOnOneFrameThenTheNextWaypointIsActive) {
    const FlightTable& f = flight("gps-leg.csv");
    const auto& distance = f["gps_distance"];
    std::vector<size_t> zero;
    for (size_t n = 0; n < f.frames; ++n) {
        if (distance[n] == 0.0) zero.push_back(n);
    }
    ASSERT_EQ(zero.size(), 1u);
    size_t over = zero[0];
    // Both neighbours of the zero frame are read below. These two checks make them exist and
    // require over a second of closing in beforehand.
    ASSERT_GT(over, 18u);
    ASSERT_LT(over + 1, f.frames);
    for (size_t n = 1; n <= over; ++n) ASSERT_LT(distance[n], distance[n - 1]) << "closing in frame " << n;
    // The frame before lies one frame's travel short of the waypoint.
    EXPECT_LT(distance[over - 1], units::feet_to_metres(f["ground_speed"][over] * kFrameSeconds) * 1.01);
    // Flying on past the old waypoint would show about one frame's travel again, so a larger
    // distance is what a switch to the next waypoint gives.
    EXPECT_GT(distance[over + 1], distance[over - 1]);
    for (size_t n = 0; n < f.frames; ++n) {
        ASSERT_NE(f["gps_nav_flag"][n], 0.0) << "frame " << n;
        ASSERT_EQ(f["gps_flags"][n], 0.0) << "frame " << n;
    }
    // The leg starts far enough out for the dial's whole-mile readout.
    EXPECT_GT(distance[0] / units::kMetresPerNm, 10.0);
}

TEST(Takeoff, RollsRotatesLiftsOffOnceAndTurnsBothWays) {
    const FlightTable& f = flight("takeoff.csv");
    size_t liftoff = 0;
    while (liftoff < f.frames && !in_air(f, liftoff)) ++liftoff;
    ASSERT_GT(liftoff, 0u) << "the takeoff starts on the ground";
    ASSERT_LT(liftoff, f.frames);
    EXPECT_EQ(f["ground_speed"][0], 0.0);
    // Nose up is negative in the host's sign, so "less than -5" asks for more than 5 degrees up.
    // For the same reason the climb below is looked for with min_element.
    EXPECT_LT(f["pitch"][liftoff], -5.0) << "nose up at liftoff";
    EXPECT_GT(f["airspeed"][liftoff], 120.0);
    // Once the wheels leave the ground they may not touch again, which makes this the only
    // liftoff.
    for (size_t n = liftoff; n < f.frames; ++n) ASSERT_EQ(f["ground_flag"][n], 0.0) << "frame " << n;
    const auto& bank = f["bank"];
    EXPECT_GE(*std::max_element(bank.begin(), bank.end()), 20.0) << "a turn with the left wing down";
    EXPECT_LE(*std::min_element(bank.begin(), bank.end()), -20.0) << "a turn with the right wing down";
    EXPECT_LE(*std::min_element(f["pitch"].begin(), f["pitch"].end()), -10.0) << "a climb 10 degrees nose up";
    EXPECT_LT(f["wind_speed"][0], 1.0) << "calm at the start";
    for (size_t n = 0; n < f.frames; ++n) {
        // Comparing the two conditions checks both directions: no DME reading without a VOR, and a
        // reading whenever the VOR flag is set.
        ASSERT_EQ(f["dme_distance"][n] == -1.0, f["vor_nav_flag"][n] == 0.0) << "frame " << n;
    }
}

}  // namespace
