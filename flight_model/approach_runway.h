// approach_runway.h - the runway of the sample approach and the radio aids
// that serve it: localizer and DME, glideslope, three marker beacons, a
// locator for the ADF, and the threshold as the GPS's active waypoint.
//
// The sample approach flight (tools/flightgen) and the live flight of
// `panel fly` both fly to this runway, so that the localizer, glideslope,
// markers, DME and GPS distance behave the same in both.
#pragma once

#include "host_row.h"
#include "navigation.h"

namespace flight_model {

constexpr double kApproachCourse = 274.0;
// Where the approach starts: 10 NM before the threshold and 1.2 NM left of
// the course, at the pattern altitude on the intercept heading.
constexpr double kApproachInterceptHeading = 304.0;
constexpr double kApproachPatternAltitude = 2500.0;
constexpr double kApproachStartAirspeed = 180.0;

struct ApproachRunway {
    units::Vec2 threshold{0.0, 0.0};
    units::Vec2 direction = units::along(kApproachCourse);
    units::Vec2 point(double feet_past_threshold) const { return threshold + feet_past_threshold * direction; }

    World world{420.0, {10.0, kApproachCourse, 22.0, 310.0, 2000.0}};
    units::Vec2 localizer = point(9000.0);
    GlidePath glide_path{point(1000.0), kApproachCourse, 3.0};
    units::Vec2 outer_marker = point(-4.5 * units::kFeetPerNm);
    units::Vec2 middle_marker = point(-3500.0);
    units::Vec2 inner_marker = point(-1000.0);
};

// The aircraft at the start of the approach, settled in steady flight.
Aircraft approach_start(const ApproachRunway& runway);

// Within 18 NM in front of the localizer antenna and 35 degrees of its course.
bool localizer_received(const ApproachRunway& runway, units::Vec2 position);
// 1, 2 or 3 over the outer, middle or inner marker, else 0.
double marker_over(const ApproachRunway& runway, units::Vec2 position, double height_agl_ft);

// Sets the navigation variables of `row` for the aircraft: NAV course,
// localizer and glideslope deviations and flags, the marker, the ADF
// pointing to the locator at the outer marker, the DME at the localizer,
// and the GPS distance and bearing to the threshold.
void set_approach_navigation(const ApproachRunway& runway, const Aircraft& aircraft, FlightRow* row);

}  // namespace flight_model
