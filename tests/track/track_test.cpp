// track_test.cpp - reading IGC files and times, the checks on a track, and
// the flight derived from motion whose every variable is known.
#include <gtest/gtest.h>

#include <cmath>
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

Derived derive(const Track& t, const ImportOptions& o, ImportSummary* summary = nullptr) {
    std::string csv, error;
    ImportSummary own;
    EXPECT_GT(derive_flight(t, o, "t.gpx", t.points.at(0).time_s, &csv, summary ? summary : &own, &error), 0) << error;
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
