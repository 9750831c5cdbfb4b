// round_trip_test.cpp - a sample flight of the flight generator flown back
// as a recorded track: its positions logged once a second with a little
// noise, imported again, must give back what the generator flew.
//
// The GPS leg is flown at 280 kt in a steady wind (200 at 35 kt above 3,000
// ft) with turns of up to 25 degrees of bank and a descent at 1,500 ft a
// minute, so every derived variable is exercised. Its positions come from
// integrating the file's ground velocity by the trapezoid rule, as the
// generator integrates them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "flightgen/flight_table.h"
#include "panel/flights/track.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Deterministic noise, uniform in [-1, 1).
struct Noise {
    uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 23) - 1.0;
    }
};

struct Errors {
    std::vector<double> values;
    void add(double e) { values.push_back(std::fabs(e)); }
    double quantile(double q) {
        std::sort(values.begin(), values.end());
        return values[static_cast<size_t>(q * (values.size() - 1))];
    }
};

// The GPS leg flown back: its track logged once a second, the options it
// was flown with, and its flight as the generator flew it.
struct Leg {
    FlightTable flight;
    Track track;
    ImportOptions options;
    size_t wpt = 0;  // the frame over WPT1
};

void fly_leg(Leg* leg) {
    std::string error;
    FlightTable& flight = leg->flight;
    ASSERT_TRUE(read_flight_table(std::string(FLIGHTS_DIR) + "/gps-leg.csv", flight, error)) << error;
    const size_t frames = flight.frames;
    const double dt = 1.0 / 18;
    const auto& speed = flight["ground_speed"];
    const auto& track_rad = flight["ground_track"];

    // Positions in feet east and north of the start.
    std::vector<double> east(frames, 0.0), north(frames, 0.0);
    for (size_t i = 1; i < frames; ++i) {
        east[i] = east[i - 1] + dt / 2 * (speed[i - 1] * std::sin(track_rad[i - 1]) + speed[i] * std::sin(track_rad[i]));
        north[i] = north[i - 1] + dt / 2 * (speed[i - 1] * std::cos(track_rad[i - 1]) + speed[i] * std::cos(track_rad[i]));
    }
    // Laid on the earth at the equator, where the flat ground of the
    // generator maps onto latitude and longitude with no distortion that
    // matters over the leg; logged once a second, positions within 1.5 m and
    // altitudes within 1 m of the truth.
    const double lat0 = 0, e2 = 6.69437999014e-3, sin2 = std::pow(std::sin(lat0 * kPi / 180), 2);
    const double ft_per_deg_north = 6378137.0 * (1 - e2) / std::pow(1 - e2 * sin2, 1.5) * kPi / 180 / 0.3048;
    const double ft_per_deg_east = 6378137.0 / std::sqrt(1 - e2 * sin2) * std::cos(lat0 * kPi / 180) * kPi / 180 / 0.3048;
    auto latitude = [&](size_t i) { return lat0 + north[i] / ft_per_deg_north; };
    auto longitude = [&](size_t i) { return 8 + east[i] / ft_per_deg_east; };
    Track& track = leg->track;
    track.source = "round trip";
    track.altitude = "flown";
    Noise noise;
    for (size_t i = 0; i < frames; i += 18)
        track.points.push_back(TrackPoint{i * dt, latitude(i) + 1.5 / 0.3048 * noise.next() / ft_per_deg_north,
                                          longitude(i) + 1.5 / 0.3048 * noise.next() / ft_per_deg_east,
                                          flight["altitude"][i] + noise.next() / 0.3048, int(i / 18 + 1)});
    ASSERT_TRUE(check_track(&track, "leg.gpx", &error)) << error;

    // The waypoint: WPT1, where the generator's GPS distance is 0.
    const auto& distance = flight["gps_distance"];
    leg->wpt = std::find(distance.begin(), distance.end(), 0.0) - distance.begin();
    ASSERT_LT(leg->wpt, frames);
    ImportOptions& o = leg->options;
    o.has_wind = true;
    o.wind_from_deg = 200;
    o.wind_speed_kt = 35;
    o.has_waypoint = true;
    o.waypoint_latitude_deg = latitude(leg->wpt);
    o.waypoint_longitude_deg = longitude(leg->wpt);
    o.angle_of_attack_deg = 5.0 * std::pow(135.0 / 280.0, 2);
}

// The flight import makes of a track, read back as a flight file.
void import_flight(const Track& track, const ImportOptions& o, FlightTable* imported, ImportSummary* summary) {
    const std::vector<Track> parts = clean_track(track, o, summary);
    ASSERT_EQ(parts.size(), 1u);
    summary->flights = 1;
    std::string text, error;
    const long long rows = derive_flight(parts[0], o, "leg.gpx", track.points[0].time_s, &text, summary, &error);
    ASSERT_GT(rows, 0) << error;
    // read_flight_table reads files; the flight goes through a temporary
    // one of the test's own (the tests run at the same time).
    const std::string path = ::testing::TempDir() + "/round-trip-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    ASSERT_TRUE(read_flight_table(path, *imported, error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(imported->frames, size_t(rows));
}

// Compares the imported flight with the truth, frame by frame, away from
// the first and last 10 s, where the fit sees one side only, and from the
// frames `skip` says; the GPS distance only while the waypoint ahead is
// the generator's WPT1.
template <typename Skip>
void expect_truth(const Leg& leg, const FlightTable& imported, Skip skip) {
    const FlightTable& flight = leg.flight;
    Errors bank, pitch, heading, vs, dist, airspeed;
    for (size_t i = 180; i + 180 < imported.frames; ++i) {
        if (skip(i)) continue;
        bank.add(imported["bank"][i] - flight["bank"][i]);
        pitch.add(imported["pitch"][i] - flight["pitch"][i]);
        heading.add(std::remainder(imported["heading"][i] - flight["heading"][i], 360.0));
        vs.add(imported["vertical_speed"][i] - flight["vertical_speed"][i]);
        airspeed.add(imported["airspeed"][i] - flight["airspeed"][i]);
        if (i <= leg.wpt) dist.add(imported["gps_distance"][i] - flight["gps_distance"][i]);
    }
    // Median and 99th percentile of each error: the median says the
    // derivation is right, the tail that turn entries and the start and end
    // of the descent stay close despite the smoothing.
    struct Tolerance {
        const char* name;
        Errors* errors;
        double median, p99;
    } tolerances[] = {
        {"bank (deg)", &bank, 0.5, 3.5},
        {"pitch (deg)", &pitch, 0.1, 0.3},
        {"heading (deg)", &heading, 0.1, 1.0},
        {"vertical speed (ft/s)", &vs, 0.3, 2.0},
        {"airspeed (kt)", &airspeed, 0.5, 1.5},
        {"GPS distance to WPT1 (m)", &dist, 2.0, 5.0},
    };
    for (Tolerance& t : tolerances) {
        const double median = t.errors->quantile(0.5), p99 = t.errors->quantile(0.99);
        std::printf("%-26s median error %.3f, 99th percentile %.3f\n", t.name, median, p99);
        EXPECT_LE(median, t.median) << t.name;
        EXPECT_LE(p99, t.p99) << t.name;
    }
}

TEST(RoundTrip, TheGpsLegFlownBackAsATrack) {
    Leg leg;
    ASSERT_NO_FATAL_FAILURE(fly_leg(&leg));
    FlightTable imported;
    ImportSummary summary;
    ASSERT_NO_FATAL_FAILURE(import_flight(leg.track, leg.options, &imported, &summary));
    ASSERT_GE(imported.frames + 18, leg.flight.frames);
    EXPECT_EQ(summary_line(summary), "import: no position glitches, no gaps, never standing still");
    expect_truth(leg, imported, [](size_t) { return false; });
}

// The same leg as a real receiver logs it: one fix 2 km off and 20 s
// without a fix in the first turn. The glitch leaves no trace and the
// flight outside the gap is as true as without the faults; inside it the
// bridge flies straight at the gap's mean speed, never faster than the
// track's plausible speed.
TEST(RoundTrip, TheGpsLegWithAGlitchAndAGap) {
    Leg leg;
    ASSERT_NO_FATAL_FAILURE(fly_leg(&leg));
    std::vector<TrackPoint>& p = leg.track.points;
    p[60].latitude_deg += 2000 / 110574.0;
    const int glitch_line = p[60].line;
    p.erase(p.begin() + 111, p.begin() + 130);  // 111 s to 129 s
    FlightTable imported;
    ImportSummary summary;
    ASSERT_NO_FATAL_FAILURE(import_flight(leg.track, leg.options, &imported, &summary));
    EXPECT_EQ(summary.glitch_lines, std::vector<int>{glitch_line});
    ASSERT_EQ(summary.bridged.size(), 1u);
    EXPECT_EQ(summary.bridged[0].from_s, 110);
    EXPECT_EQ(summary.bridged[0].to_s, 130);
    EXPECT_EQ(summary_line(summary), "import: 1 position glitch dropped, 1 gap bridged (0:20), never standing still");
    double fastest = 0;
    for (double v : imported["ground_speed"]) fastest = std::max(fastest, v);
    EXPECT_LT(fastest, summary.plausible_speed_fps);
    EXPECT_LT(fastest, 1.05 * *std::max_element(leg.flight["ground_speed"].begin(), leg.flight["ground_speed"].end()));
    expect_truth(leg, imported, [](size_t i) { return i >= 100 * 18 && i <= 140 * 18; });
}

}  // namespace
