// approach_runway.cpp - what the approach's radio aids and GPS give an aircraft.
#include "approach_runway.h"

#include <cmath>

namespace flight_model {

using units::Vec2;

// Works out where an approach flight begins and what the radio aids and GPS read for an aircraft
// at a given place. The navigation step takes position, heading and height, asks the reception and
// marker checks, and writes the results into a FlightRow. Distances are computed in feet and
// converted only as they are stored.
Aircraft approach_start(const ApproachRunway& ap) {
    Aircraft a{};
    a.position_ft = ap.point(-10.0 * units::kFeetPerNm) - 1.2 * units::kFeetPerNm * units::along(kApproachCourse + 90.0);
    a.altitude_ft = kApproachPatternAltitude;
    a.heading_deg = kApproachInterceptHeading;
    a.airspeed_kt = kApproachStartAirspeed;
    return settle(a, ap.world);
}

bool localizer_received(const ApproachRunway& ap, Vec2 p) {
    // Negated so that it is positive before the antenna; an aircraft past it fails the first test
    // below.
    double to_antenna = -along_track_ft(p, ap.localizer, kApproachCourse);
    // The angle off the course line as seen from the antenna: 1 mile aside at 10 miles out is
    // about 5.7 degrees, well within the 35 allowed.
    double off = units::degrees(std::atan2(std::fabs(cross_track_ft(p, ap.localizer, kApproachCourse)), to_antenna));
    return to_antenna > 0.0 && to_antenna <= 18.0 * units::kFeetPerNm && off <= 35.0;
}

double marker_over(const ApproachRunway& ap, Vec2 p, double height) {
    // The first match wins, so where two marker areas overlap the outer one is reported before the
    // middle, and the middle before the inner.
    if (over_marker(p, height, ap.outer_marker, kApproachCourse)) return 1.0;
    if (over_marker(p, height, ap.middle_marker, kApproachCourse)) return 2.0;
    if (over_marker(p, height, ap.inner_marker, kApproachCourse)) return 3.0;
    return 0.0;
}

void set_approach_navigation(const ApproachRunway& ap, const Aircraft& a, FlightRow* out) {
    FlightRow& row = *out;
    Vec2 p = a.position_ft;
    double height = height_agl_ft(a, ap.world);
    row.nav_course = kApproachCourse;
    row.ils_nav_flag = 1.0;
    bool loc = localizer_received(ap, p);
    row.vor_nav_flag = loc ? 1.0 : 0.0;
    // Without a signal the deviation is 0, the same as on course, so only the flag tells the two
    // apart.
    row.nav_lateral_deviation = loc ? course_deviation(p, ap.localizer, kApproachCourse, kLocalizerFullScaleDeg) : 0.0;
    bool gs = glide_path_received(ap.glide_path, p, height);
    row.glideslope_flag = gs ? 1.0 : 0.0;
    row.nav_vertical_deviation = gs ? glide_path_deviation(ap.glide_path, p, height) : 0.0;
    row.marker_beacon = marker_over(ap, p, height);

    row.bearing_pointer_flag = 1.0;
    // Relative to the nose: a bearing of 10 with a heading of 350 gives -340, which wraps to 20.
    row.bearing_pointer_angle = units::wrap360(bearing_deg(p, ap.outer_marker) - a.heading_deg);
    // Slant range includes height, so one nautical mile straight above the localizer reads 1, not
    // 0.
    double slant = std::hypot(units::length(ap.localizer - p), height);
    row.dme_distance = slant / units::kFeetPerNm;

    double to_threshold = units::length(ap.threshold - p);
    double waypoint = bearing_deg(p, ap.threshold);
    row.gps_distance = units::feet_to_metres(to_threshold);
    // The same bearing is stored twice, here in radians and in waypoint_bearing in degrees.
    row.gps_bearing = units::radians(waypoint);
    row.waypoint_bearing = waypoint;
    // 0 while the aircraft is short of the threshold along the course, 255 once level with it or
    // beyond.
    row.gps_flags = along_track_ft(p, ap.threshold, kApproachCourse) < 0.0 ? 0.0 : 255.0;
}

}  // namespace flight_model
