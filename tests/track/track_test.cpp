// track_test.cpp - reading IGC files and times, the checks on a track, and
// the flight derived from motion whose every variable is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "panel/flights/track.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(IsoTime, ReadsTheFormsGpxFilesUse) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2024-05-01T10:20:30Z", true, 1714558830},
        {"2024-05-01T10:20:30.250Z", true, 1714558830.25},
        {"2024-05-01T12:20:30+02:00", true, 1714558830},
        {"2024-05-01T09:20:30-0100", true, 1714558830},
        {"2024-05-01T10:20:30", true, 1714558830},  // no zone: taken as UTC
        {"2000-02-29T00:00:00Z", true, 951782400},
        {"2024-05-01", false, 0},
        {"2024-13-01T10:20:30Z", false, 0},
        {"2024-05-01T10:20:30Zjunk", false, 0},
        {"2024-05-01T10:20:30.Z", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        double s = -1;
        EXPECT_EQ(parse_iso_time(c.text, &s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(s, c.seconds) << c.text;
        }
    }
}

TEST(Igc, ReadsFixesDateAltitudesAndMidnight) {
    const std::string igc =
        "AXXX001 test recorder\r\n"
        "HFDTEDATE:010524,01\r\n"
        "B2359584712345N00812345EA0050000520\r\n"
        "B2359594712346S00812346WV0050000521\r\n"  // no 3D fix: skipped
        "LXXX a comment record\r\n"
        "B0000004712347N00812347EA-001200530\r\n";  // after midnight: the next day
    Track t;
    std::string error;
    ASSERT_TRUE(parse_igc(igc, "f.igc", &t, &error)) << error;
    ASSERT_EQ(t.points.size(), 2u);
    EXPECT_NEAR(t.points[0].latitude_deg, 47 + 12.345 / 60, 1e-9);
    EXPECT_NEAR(t.points[0].longitude_deg, 8 + 12.345 / 60, 1e-9);
    EXPECT_EQ(t.altitude, "pressure altitude");
    EXPECT_NEAR(t.points[0].altitude_ft, 500 / 0.3048, 1e-9);
    EXPECT_NEAR(t.points[1].altitude_ft, -12 / 0.3048, 1e-9);
    EXPECT_DOUBLE_EQ(t.points[1].time_s - t.points[0].time_s, 2.0);
    EXPECT_DOUBLE_EQ(t.points[0].time_s, 1714521600.0 + 86399 - 1);
    EXPECT_EQ(t.points[1].line, 6);
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_NE(t.notes[0].find("1 B record without a valid 3D fix"), std::string::npos);

    // Southern and western fixes, GPS altitude where there is no pressure
    // sensor, the old date form, and no date at all.
    Track s;
    ASSERT_TRUE(parse_igc("HFDTE311299\nB1200003330000S07000000WA0000001000\nB1200013330000S07000000WA0000001001\n",
                          "s.igc", &s, &error));
    EXPECT_EQ(s.altitude, "GPS altitude");
    EXPECT_NEAR(s.points[0].latitude_deg, -33.5, 1e-12);
    EXPECT_NEAR(s.points[0].longitude_deg, -70.0, 1e-12);
    EXPECT_NEAR(s.points[1].altitude_ft, 1001 / 0.3048, 1e-9);
    EXPECT_DOUBLE_EQ(s.points[0].time_s, 946598400.0 + 43200);
    Track n;
    ASSERT_TRUE(parse_igc("B1200004712345N00812345EA0050000520\n", "n.igc", &n, &error));
    EXPECT_NE(n.notes.at(0).find("no HFDTE"), std::string::npos);
}

TEST(Igc, BadRecordsNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"HFDTE010524\nB12000047123\n", "n.igc:2: not a B record"},
        {"B1260004712345N00812345EA0050000520\n", "n.igc:1: not a B record"},  // 60 minutes
        {"B1200004712345X00812345EA0050000520\n", "n.igc:1: not a B record"},
        {"B1200009712345N00812345EA0050000520\n", "n.igc:1: not a B record"},  // 97 degrees
        {"HFDTE991324\n", "n.igc:1: the HFDTE record holds no date"},
    };
    for (const Case& c : cases) {
        Track t;
        std::string error;
        EXPECT_FALSE(parse_igc(c.text, "n.igc", &t, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(CheckTrack, RefusesWhatCannotBeFlown) {
    auto track = [](std::vector<double> times) {
        Track t;
        int line = 10;
        for (double s : times) t.points.push_back(TrackPoint{s, 47, 8, 1000, line++});
        return t;
    };
    std::string error;
    Track backwards = track({0, 1, 2, 1.5});
    EXPECT_FALSE(check_track(&backwards, "b.gpx", &error));
    EXPECT_EQ(error, "b.gpx:13: the time goes backwards (earlier than the point on line 12)");
    Track one = track({5});
    EXPECT_FALSE(check_track(&one, "o.gpx", &error));
    EXPECT_EQ(error, "o.gpx: the track has 1 point with distinct times; at least two are needed");
    Track same = track({5, 5, 5});
    EXPECT_FALSE(check_track(&same, "s.gpx", &error));
    Track repeats = track({0, 1, 1, 2});
    ASSERT_TRUE(check_track(&repeats, "r.gpx", &error));
    EXPECT_EQ(repeats.points.size(), 3u);
    EXPECT_EQ(repeats.notes.at(0), "1 point repeating the time before dropped");
    Track outside = track({0, 1});
    outside.points[1].latitude_deg = 91;
    EXPECT_FALSE(check_track(&outside, "x.gpx", &error));
    EXPECT_EQ(error.rfind("x.gpx:11: a point outside the earth", 0), 0u);
    // An elevation no receiver records, which once made rows too long for
    // their buffer, cut and reported as good.
    Track beyond = track({0, 1, 2});
    beyond.points[2].altitude_ft = 1e300;
    EXPECT_FALSE(check_track(&beyond, "e.gpx", &error));
    EXPECT_EQ(error, "e.gpx:12: an altitude of 3.048e+299 m, out of reach (-1000 to 100000 m)");
}

// The columns of a derived flight, by name, one vector of values per column.
struct Derived {
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
    std::string header;
    double at(size_t row, const std::string& name) const {
        for (size_t c = 0; c < names.size(); ++c)
            if (names[c] == name) return rows.at(row).at(c);
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

// The flight of a track (a part of one whose first time is `origin_s`).
Derived derive(const Track& t, const ImportOptions& o, ImportSummary* summary = nullptr, double origin_s = NAN) {
    std::string csv, error;
    ImportSummary own;
    const double origin = std::isnan(origin_s) ? t.points.at(0).time_s : origin_s;
    EXPECT_GT(derive_flight(t, o, "t.gpx", origin, &csv, summary ? summary : &own, &error), 0) << error;
    Derived d;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        if (line[0] == '#') {
            d.header += line + "\n";
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) cells.push_back(cell);
        if (d.names.empty()) {
            d.names = cells;
            continue;
        }
        std::vector<double> row;
        for (const std::string& c : cells) row.push_back(std::stod(c));
        d.rows.push_back(row);
    }
    return d;
}

// A right turn at a standard rate (3 degrees a second) at 120 kt true
// airspeed, climbing at 500 ft a minute, in a wind from 270 at 20 kt, logged
// once a second: every derived variable is known exactly.
TEST(DeriveFlight, GivesBackAKnownClimbingTurnInWind) {
    const double tas = 120 * 1852.0 / 3600 / 0.3048;  // ft/s
    const double rate = 3 * kPi / 180, climb = 500.0 / 60, wind = 20 * 1852.0 / 3600 / 0.3048;
    const double lat0 = 47, lon0 = 8;
    // Feet per degree on the WGS 84 ellipsoid at 47 degrees north.
    const double e2 = 6.69437999014e-3, sin2 = std::pow(std::sin(lat0 * kPi / 180), 2);
    const double m_north = 6378137.0 * (1 - e2) / std::pow(1 - e2 * sin2, 1.5) * kPi / 180 / 0.3048;
    const double m_east = 6378137.0 / std::sqrt(1 - e2 * sin2) * std::cos(lat0 * kPi / 180) * kPi / 180 / 0.3048;
    Track t;
    t.source = "test";
    t.altitude = "exact";
    double east = 0, north = 0;
    const double dt = 0.01;
    for (int step = 0; step <= 100 * 120; ++step) {
        const double s = step * dt, heading = 10 * kPi / 180 + rate * s;
        if (step % 100 == 0)
            t.points.push_back(TrackPoint{s, lat0 + north / m_north, lon0 + east / m_east, 2000 + climb * s, step});
        // Air velocity along the heading, plus the wind blowing towards the east.
        east += dt * (tas * std::sin(heading + rate * dt / 2) + wind);
        north += dt * tas * std::cos(heading + rate * dt / 2);
    }
    ImportOptions o;
    o.has_wind = true;
    o.wind_from_deg = 270;
    o.wind_speed_kt = 20;
    o.has_elevation = true;
    o.elevation_ft = 1500;
    const Derived d = derive(t, o);
    ASSERT_EQ(d.rows.size(), 120u * 18 + 1);
    const double bank = std::atan(tas * rate / 32.174) * 180 / kPi;
    const double pitch = std::atan2(climb, tas) * 180 / kPi + 3.0;
    for (size_t row = 18 * 10; row < d.rows.size() - 18 * 10; row += 37) {
        const double s = row / 18.0;
        const double heading = std::fmod(10 + 3 * s, 360.0);
        EXPECT_NEAR(d.at(row, "bank"), -bank, 0.3) << s;
        EXPECT_NEAR(d.at(row, "pitch"), -pitch, 0.05) << s;
        EXPECT_NEAR(std::remainder(d.at(row, "heading") - heading, 360.0), 0, 0.3) << s;
        EXPECT_NEAR(d.at(row, "vertical_speed"), climb, 0.05) << s;
        EXPECT_NEAR(d.at(row, "altitude"), 2000 + climb * s, 0.5) << s;
        EXPECT_NEAR(d.at(row, "radio_height"), (500 + climb * s) * 0.3048, 0.2) << s;
        const double ias = 120 * std::sqrt(std::pow(1 - 6.8756e-6 * (2000 + climb * s), 4.2559));
        // The smoothing rounds the arc a little: at 3 degrees a second over
        // 2 s the path reads about 0.5 % short.
        EXPECT_NEAR(d.at(row, "airspeed"), ias, 1.0) << s;
        EXPECT_NEAR(d.at(row, "mach_raw"), 2048 * 120 / (661.47 * std::sqrt(1 - 6.8756e-6 * (2000 + climb * s))), 3)
            << s;
    }
    EXPECT_NE(d.header.find("wind: from 270 degrees at 20.0 kt"), std::string::npos);
    EXPECT_NE(d.header.find("ground elevation 1500 ft"), std::string::npos);
}

// Without a wind the heading is the track; the GPS distance and bearing lead
// to the waypoint, by default the last point.
TEST(DeriveFlight, GpsDistanceAndBearingToTheWaypoint) {
    Track t;
    // Due north along a meridian, 100 m a second, for 60 s.
    for (int s = 0; s <= 60; ++s) t.points.push_back(TrackPoint{double(s), 47 + s * 100 / 111180.0, 8, 3000, s});
    const Derived d = derive(t, ImportOptions{});
    const size_t last = d.rows.size() - 1;
    EXPECT_NEAR(d.at(0, "gps_distance"), 6000, 15);
    EXPECT_NEAR(d.at(last / 2, "gps_distance"), 3000, 10);
    EXPECT_NEAR(d.at(last, "gps_distance"), 0, 1);
    EXPECT_NEAR(d.at(0, "waypoint_bearing"), 0, 0.01);
    EXPECT_NEAR(d.at(last / 2, "heading"), 0, 0.01);
    EXPECT_NEAR(d.at(last / 2, "ground_speed"), 100 / 0.3048, 0.5);
    EXPECT_NEAR(d.at(last / 2, "airspeed"), 100 * 3600 / 1852.0 * std::sqrt(std::pow(1 - 6.8756e-6 * 3000, 4.2559)), 0.3);
    EXPECT_NEAR(d.at(last / 2, "bank"), 0, 0.01);
    EXPECT_NEAR(d.at(last / 2, "radio_height"), 0, 1e-9);  // the lowest point is the ground

    ImportOptions east;
    east.has_waypoint = true;
    east.waypoint_latitude_deg = 47;
    east.waypoint_longitude_deg = 8.1;
    const Derived e = derive(t, east);
    EXPECT_NEAR(e.at(0, "waypoint_bearing"), 90, 0.05);
    EXPECT_NEAR(e.at(0, "gps_distance"), 0.1 * 111320 * std::cos(47 * kPi / 180), 40);
    EXPECT_NEAR(e.at(0, "gps_bearing"), kPi / 2, 0.001);
}

// Deterministic noise, uniform in [-1, 1).
struct Noise {
    uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 23) - 1.0;
    }
};

constexpr double kMetresPerDegree = 111195.0;  // near enough, at 47 degrees north, for a fixture
constexpr double kFeetPerMetre = 1 / 0.3048;

// A track logged once a second from 47 N 8 E: east and north in metres of
// each second (from a function of the second), 1,000 m up, with `noise`
// metres of position noise and twice that of altitude noise.
template <typename Path>
Track logged(int seconds, Path path, double noise = 0) {
    Track t;
    t.source = "test";
    t.altitude = "exact";
    Noise n;
    for (int s = 0; s <= seconds; ++s) {
        double east, north;
        path(s, &east, &north);
        east += noise * n.next();
        north += noise * n.next();
        t.points.push_back(TrackPoint{1e9 + s, 47 + north / kMetresPerDegree,
                                      8 + east / (kMetresPerDegree * std::cos(47 * kPi / 180)),
                                      (1000 + 2 * noise * n.next()) * kFeetPerMetre, s + 1});
    }
    return t;
}

// Flies the cleaned track, all of it in one flight.
Derived fly(const Track& t, ImportSummary* summary, const ImportOptions& o = ImportOptions{}) {
    const std::vector<Track> parts = clean_track(t, o, summary);
    EXPECT_EQ(parts.size(), 1u);
    summary->flights = 1;
    return parts.empty() ? Derived{} : derive(parts[0], o, summary);
}

double fastest(const Derived& d) {
    double v = 0;
    for (size_t r = 0; r < d.rows.size(); ++r) v = std::max(v, d.at(r, "ground_speed"));
    return v;
}

// East at 20 m/s; a point off by 300 m (a multipath fix, a receiver's
// bad second) is reached only far above any speed the track flies, and
// the track comes back from it. A move the track never comes back from
// stays.
TEST(CleanTrack, DropsPositionGlitchesOnly) {
    const auto east = [](int s, double* e, double* n) { *e = 20.0 * s, *n = 0; };
    struct Case {
        const char* name;
        std::vector<int> off;  // seconds moved 300 m north
        std::vector<int> dropped_lines;
    } cases[] = {
        {"one point", {50}, {51}},
        {"three points in a row", {50, 51, 52}, {51, 52, 53}},
        {"the first point", {0}, {1}},
        {"the last point", {120}, {121}},
        {"two apart", {30, 90}, {31, 91}},
        {"a move for good", {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,
                             82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102,
                             103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120},
         {}},
    };
    for (const Case& c : cases) {
        Track t = logged(120, east, 1.0);
        for (int s : c.off) t.points[s].latitude_deg += 300 / kMetresPerDegree;
        ImportSummary summary;
        const Derived d = fly(t, &summary);
        EXPECT_EQ(summary.glitch_lines, c.dropped_lines) << c.name;
        EXPECT_NEAR(summary.plausible_speed_fps * 0.3048, 2 * 20 + 5, 3) << c.name;
        if (c.dropped_lines.empty()) continue;
        // Every frame within the speed the track flies, none a glitch's.
        EXPECT_LT(fastest(d), 21 * kFeetPerMetre) << c.name;
        EXPECT_NE(d.header.find("position glitches: " + std::to_string(c.dropped_lines.size()) + " point"),
                  std::string::npos)
            << c.name;
    }
}

// A receiver that loses the sky for five minutes while the aircraft flies
// on east at 20 m/s: the gap is flown on a straight line at a steady
// speed and said in the comments, or split into two flights.
TEST(CleanTrack, GapsAreBridgedOrSplit) {
    Track t = logged(420, [](int s, double* e, double* n) { *e = 20.0 * s, *n = 0; });
    t.points.erase(t.points.begin() + 61, t.points.begin() + 360);  // 1:00 to 6:00 lost
    ImportSummary summary;
    const Derived d = fly(t, &summary);
    ASSERT_EQ(summary.bridged.size(), 1u);
    EXPECT_DOUBLE_EQ(summary.bridged[0].from_s, 60);
    EXPECT_DOUBLE_EQ(summary.bridged[0].to_s, 360);
    EXPECT_NE(d.header.find("gaps in the recording bridged on a straight line at a steady speed: 1:00-6:00"),
              std::string::npos);
    for (int s : {90, 210, 330}) {
        EXPECT_NEAR(d.at(s * 18, "ground_speed"), 20 * kFeetPerMetre, 0.2) << s;
        EXPECT_NEAR(d.at(s * 18, "heading"), 90, 0.1) << s;
        EXPECT_NEAR(d.at(s * 18, "gps_distance"), 20 * (420 - s), 0.005 * 20 * (420 - s)) << s;
    }
    EXPECT_EQ(summary_line(summary), "import: no position glitches, 1 gap bridged (5:00), never standing still");

    ImportOptions split;
    split.has_split_gaps = true;
    split.split_gaps_s = 120;
    ImportSummary parts_summary;
    const std::vector<Track> parts = clean_track(t, split, &parts_summary);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].points.size(), 61u);
    EXPECT_EQ(parts[1].points.size(), 61u);
    parts_summary.flights = 2;
    const Derived second = derive(parts[1], split, &parts_summary, t.points[0].time_s);
    EXPECT_EQ(second.rows.size(), 60u * 18 + 1);
    EXPECT_TRUE(parts_summary.bridged.empty());
    EXPECT_NE(second.header.find("one part of the track, split at gaps longer than 120 s: 6:00 to 7:00"),
              std::string::npos);
    EXPECT_EQ(summary_line(parts_summary),
              "import: no position glitches, 1 gap split (5:00) into 2 flights, never standing still");
}

// A pilot stands at launch for a minute and a half, the receiver wandering
// by 3 m and its altitude by 6 m, then walks north-east at 1.5 m/s:
// standing, the heading holds the way the walk goes, with no bank and no
// climb; walking, the climb is the path's (level), not the altitude's noise.
TEST(DeriveFlight, StandingStillHoldsAndWalkingStaysLevel) {
    const auto stand_then_walk = [](int s, double* e, double* n) {
        const double walked = std::max(0, s - 90) * 1.5 / std::sqrt(2.0);
        *e = walked, *n = walked;
    };
    const Track t = logged(240, stand_then_walk, 3.0);
    ImportSummary summary;
    const Derived d = fly(t, &summary);
    ASSERT_EQ(summary.standing.size(), 1u);
    EXPECT_EQ(summary.standing[0].from_s, 0);
    EXPECT_NEAR(summary.standing[0].to_s, 90, 6);
    EXPECT_EQ(summary_line(summary).substr(0, 58), "import: no position glitches, no gaps, standing still 0:00");
    for (size_t r = 0; r + 1 < d.rows.size(); ++r) {
        const double s = r / 18.0;
        if (s < 80) {
            EXPECT_NEAR(d.at(r, "heading"), 45, 15) << s;
            EXPECT_EQ(d.at(r, "heading"), d.at(0, "heading")) << s;
            EXPECT_EQ(d.at(r, "bank"), 0) << s;
            EXPECT_EQ(d.at(r, "vertical_speed"), 0) << s;
            EXPECT_EQ(d.at(r, "pitch"), -3) << s;  // the angle of attack alone
        } else if (s > 100) {
            EXPECT_NEAR(d.at(r, "pitch"), -3, 3) << s;
            EXPECT_LT(std::fabs(d.at(r, "bank")), 5) << s;
            EXPECT_NEAR(std::remainder(d.at(r, "heading") - 45, 360), 0, 30) << s;
        }
    }
    // What a track cannot give reads as nothing, or holds the opening
    // values within what the HUD takes: no DME, the airspeed at least 110.
    EXPECT_EQ(d.at(0, "dme_distance"), -1);
    EXPECT_EQ(d.at(0, "ap_heading"), std::round(d.at(0, "heading")));
    EXPECT_EQ(d.at(0, "ap_altitude"), 3300);
    EXPECT_EQ(d.at(0, "ap_airspeed"), 110);
    EXPECT_EQ(d.at(d.rows.size() - 1, "ap_heading"), d.at(0, "ap_heading"));
}

// Two points a second apart once read past the end of the track in the fit
// and gave a flight of zeros; the flight between them is a straight line.
TEST(DeriveFlight, TwoPointsMakeAStraightLine) {
    Track t = logged(1, [](int s, double* e, double* n) { *e = 0, *n = 30.0 * s; });
    ImportSummary summary;
    const Derived d = fly(t, &summary);
    ASSERT_EQ(d.rows.size(), 19u);
    for (size_t r = 0; r < d.rows.size(); ++r) {
        EXPECT_NEAR(d.at(r, "ground_speed"), 30 * kFeetPerMetre, 0.5) << r;
        EXPECT_NEAR(d.at(r, "heading"), 0, 0.1) << r;
        EXPECT_NEAR(d.at(r, "altitude"), 1000 * kFeetPerMetre, 0.1) << r;
    }
}

// A track spanning years (three points) once wrote a gigabyte for minutes:
// a flight holds at most 24 hours at 18 frames a second, and the track's
// parts between its gaps fly as flights of their own.
TEST(DeriveFlight, ATrackOfYearsIsRefusedOrSplit) {
    Track t = logged(2, [](int s, double* e, double* n) { *e = 10.0 * s, *n = 0; });
    t.points[2].time_s += 2 * 365 * 86400.0;
    t.points.push_back(t.points[2]);
    t.points[3].time_s += 1;
    t.points[3].line = 4;
    ImportSummary summary;
    std::string csv, error;
    EXPECT_EQ(derive_flight(t, ImportOptions{}, "y.gpx", t.points[0].time_s, &csv, &summary, &error), -1);
    EXPECT_EQ(error.rfind("y.gpx: the track lasts 17520:00:03 from line 1 to line 4, 1135296055 frames at 18 fps; a "
                          "flight holds at most 1555200 (24 hours at 18 fps): --split-gaps S",
                          0),
              0u)
        << error;
    EXPECT_TRUE(csv.empty());
    ImportOptions split;
    split.has_split_gaps = true;
    split.split_gaps_s = 3600;
    const std::vector<Track> parts = clean_track(t, split, &summary);
    ASSERT_EQ(parts.size(), 2u);
    for (const Track& part : parts)
        EXPECT_GT(derive_flight(part, split, "y.gpx", t.points[0].time_s, &csv, &summary, &error), 0) << error;
}

TEST(ImportSummary, SaysWhatWasDone) {
    ImportSummary s;
    EXPECT_EQ(summary_line(s), "import: no position glitches, no gaps, never standing still");
    s.glitch_lines = {10, 20, 30};
    s.bridged = {{45, 45 + 12 * 60}, {900, 900 + 14 * 60 + 52}};
    s.standing = {{0, 161}};
    EXPECT_EQ(summary_line(s),
              "import: 3 position glitches dropped, 2 gaps bridged (longest 14:52), standing still 0:00-2:41");
    s.glitch_lines = {10};
    s.bridged = {{45, 50}};
    s.split = {{100, 100 + 2 * 3600 + 5}, {9000, 9100}};
    s.flights = 3;
    s.standing = {{0, 10}, {20, 30}, {40, 50}, {60, 70}, {3600, 3700}, {4000, 4100}};
    EXPECT_EQ(summary_line(s),
              "import: 1 position glitch dropped, 1 gap bridged (0:05), 2 gaps split (longest 2:00:05) into 3 "
              "flights, standing still 0:00-0:10, 0:20-0:30, 0:40-0:50, 1:00-1:10, and 2 more");
}

TEST(ImportOptions, WindAndPositionTexts) {
    double a, b;
    EXPECT_TRUE(parse_wind("270/15", &a, &b));
    EXPECT_EQ(a, 270);
    EXPECT_EQ(b, 15);
    for (const char* bad : {"270", "/15", "270/", "400/10", "270/-3", "27O/15"}) EXPECT_FALSE(parse_wind(bad, &a, &b)) << bad;
    EXPECT_TRUE(parse_position("47.4581,-8.5481", &a, &b));
    EXPECT_EQ(b, -8.5481);
    for (const char* bad : {"47.4", "91,8", "47,181", "47,", ",8", "a,b"}) EXPECT_FALSE(parse_position(bad, &a, &b)) << bad;
}

}  // namespace
