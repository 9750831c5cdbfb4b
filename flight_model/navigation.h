// navigation.h - geometry, radio aids and the autopilot laws the flights use.
//
// Deviations are in the receiver's host units: full deflection is +-127,
// positive while the course line (or the glide path) lies right of (or
// below) the aircraft, that is while the aircraft is left of course or above
// the glide path.
#pragma once

#include "model.h"

namespace flight_model {

constexpr double kFullDeflection = 127.0;
constexpr double kLocalizerFullScaleDeg = 2.5;
constexpr double kVorFullScaleDeg = 10.0;
constexpr double kGlideslopeFullScaleDeg = 0.7;

// Feet right of (or along) the line through point with the given course.
double cross_track_ft(units::Vec2 position, units::Vec2 point, double course_deg);
double along_track_ft(units::Vec2 position, units::Vec2 point, double course_deg);
double bearing_deg(units::Vec2 from, units::Vec2 to);

// Lateral deviation from the course line through a station (a localizer
// ahead or a VOR behind the aircraft), limited to full deflection.
double course_deviation(units::Vec2 position, units::Vec2 station, double course_deg, double full_scale_deg);

// A glide path rising at angle_deg from a ground antenna toward the
// approaching aircraft, which flies course_deg toward it.
struct GlidePath {
    units::Vec2 antenna;
    double course_deg;
    double angle_deg;
};

double glide_path_height_ft(const GlidePath& path, units::Vec2 position);
// Elevation of the aircraft seen from the antenna, degrees.
double glide_path_elevation_deg(const GlidePath& path, units::Vec2 position, double height_agl_ft);
// Received within 10 NM in front of the antenna, within 8 degrees of the
// course and between 0.45 and 1.75 times the glide path angle.
bool glide_path_received(const GlidePath& path, units::Vec2 position, double height_agl_ft);
double glide_path_deviation(const GlidePath& path, units::Vec2 position, double height_agl_ft);

// A fan marker on the approach course is heard inside a cone of 40 degrees
// about the vertical.
bool over_marker(units::Vec2 position, double height_agl_ft, units::Vec2 marker, double course_deg);

// Autopilot laws.
double bank_for_heading(const Aircraft& aircraft, double heading_deg, double max_bank_deg);
double heading_for_track(const Aircraft& aircraft, const World& world, double track_deg);
// Track that brings the aircraft onto a line and holds it there: the
// intercept angle grows with the distance off the line, with a gain that
// keeps the approach to the line three times slower than the heading loop,
// up to max_intercept_deg. The line is captured once the angle the law asks
// for is below that limit.
double track_to_line(const Aircraft& aircraft, units::Vec2 point, double course_deg, double max_intercept_deg);
bool line_captured(const Aircraft& aircraft, units::Vec2 point, double course_deg, double max_intercept_deg);
double vertical_speed_for_altitude(double altitude_ft, double target_ft, double max_rate_fps);

}  // namespace flight_model
