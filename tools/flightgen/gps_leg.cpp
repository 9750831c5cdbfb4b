// gps_leg.cpp - a GPS leg flown over its waypoint onto the next one.
//
// The aircraft is established at 9000 ft on the 060 track to WPT1, 12.5 NM
// out, and flies over it: WPT1 is the point the aircraft is over on one
// frame, so on that frame the distance is exactly 0. The GPS then makes
// WPT2 active, 30 NM on along 105; the aircraft turns onto the new leg and
// descends to 7000 ft. The ADF is tuned to an NDB at WPT1.
#include "flights.h"
#include "flight_model/navigation.h"

namespace flightgen {
namespace {

using units::Vec2;

constexpr double kFirstCourse = 60.0;
constexpr double kSecondCourse = 105.0;
constexpr double kFirstLegNm = 12.5;
constexpr double kSecondLegNm = 30.0;
constexpr double kCruiseAltitude = 9000.0;
constexpr double kDescentAltitude = 7000.0;
constexpr double kAirspeed = 280.0;
constexpr double kSecondsAfterWaypoint = 75.0;

struct Frame {
    Aircraft aircraft;
    int leg;  // 0 toward WPT1, 1 toward WPT2
};

struct Leg {
    Vec2 waypoint;
    double course_deg;
};

FlightRow record(const World& world, const Frame& f, const Leg legs[2]) {
    const Aircraft& a = f.aircraft;
    const Leg& leg = legs[f.leg];
    FlightRow row = aircraft_row(a, world);
    Vec2 p = a.position_ft;
    double distance = units::length(leg.waypoint - p);
    // Over the waypoint its bearing is undefined; the GPS keeps the leg's.
    double bearing = distance == 0.0 ? leg.course_deg : bearing_deg(p, leg.waypoint);
    double ndb = f.leg == 0 ? bearing : bearing_deg(p, legs[0].waypoint);
    row.gps_nav_flag = 1.0;
    row.gps_distance = units::feet_to_metres(distance);
    row.gps_bearing = units::radians(bearing);
    row.waypoint_bearing = bearing;
    row.nav_course = leg.course_deg;
    row.bearing_pointer_flag = 1.0;
    row.bearing_pointer_angle = units::wrap360(ndb - a.heading_deg);
    row.ap_heading = leg.course_deg;
    row.ap_airspeed = kAirspeed;
    row.ap_altitude = f.leg == 0 ? kCruiseAltitude : kDescentAltitude;
    return row;
}

}  // namespace

Flight gps_leg_flight() {
    World world{300.0, {20.0, 180.0, 35.0, 200.0, 3000.0}};
    const Vec2 start{0.0, 0.0};
    const Vec2 nominal = start + kFirstLegNm * units::kFeetPerNm * units::along(kFirstCourse);

    Aircraft a{};
    a.position_ft = start;
    a.altitude_ft = kCruiseAltitude;
    a.airspeed_kt = kAirspeed;
    a.heading_deg = heading_for_track(a, world, kFirstCourse);
    a = settle(a, world);

    Leg legs[2] = {{nominal, kFirstCourse}, {{}, kSecondCourse}};
    std::vector<Frame> frames;
    int leg = 0;
    int over_frame = -1;
    for (int frame = 0;; ++frame) {
        check_duration("the gps leg", frame);
        frames.push_back({a, leg});
        if (over_frame >= 0 && frame - over_frame >= kSecondsAfterWaypoint * kFramesPerSecond) break;

        Vec2 p = a.position_ft;
        if (leg == 0) {
            // This frame is the one nearest the nominal waypoint when the next
            // would lie farther past it than this one lies short of it.
            double short_of = kFirstLegNm * units::kFeetPerNm - along_track_ft(p, start, kFirstCourse);
            double step_length = along_track_ft(a.ground_velocity_fps, Vec2{}, kFirstCourse) * kFrameSeconds;
            if (short_of <= step_length - short_of) {
                legs[0].waypoint = p;
                legs[1].waypoint = p + kSecondLegNm * units::kFeetPerNm * units::along(kSecondCourse);
                over_frame = frame;
                leg = 1;
            }
        }

        Targets t;
        t.airspeed_kt = kAirspeed;
        const Leg& active = legs[leg];
        Vec2 line_point = leg == 0 ? start : legs[0].waypoint;
        double track = track_to_line(a, line_point, active.course_deg, 30.0);
        t.bank_deg = bank_for_heading(a, heading_for_track(a, world, track), 25.0);
        t.vertical_speed_fps = vertical_speed_for_altitude(a.altitude_ft, leg == 0 ? kCruiseAltitude : kDescentAltitude, 25.0);
        step(a, world, t, kFrameSeconds);
    }

    std::vector<FlightRow> rows;
    for (const Frame& f : frames) rows.push_back(record(world, f, legs));

    std::vector<std::string> description = {
        "Sample flight: a GPS leg flown over its waypoint (WPT1) and on toward the next (WPT2)",
    };
    for (const std::string& line : model_description(world)) description.push_back(line);
    description.insert(description.end(), {
        "route: 060 track to WPT1 from 12.5 NM out at 9000 ft and 280 kt; WPT1 is where the aircraft",
        "  is on one frame, so gps_distance is exactly 0 there; then WPT2, 30 NM on along 105, is",
        "  active: turn onto the 105 track, descent to 7000 ft; the ADF points to an NDB at WPT1;",
        "  waypoint_bearing is the bearing to the active waypoint in degrees (gps_bearing the same",
        "  in radians), reference_heading the heading",
    });
    return {"gps-leg.csv", description, rows};
}

}  // namespace flightgen
