// navigation.cpp - geometry, radio aids and autopilot laws.
#include "navigation.h"

#include <algorithm>
#include <cmath>

namespace flight_model {
namespace {

using units::Vec2;

double dot(Vec2 a, Vec2 b) { return a.east * b.east + a.north * b.north; }

double limit_deflection(double value) { return std::clamp(value, -kFullDeflection, kFullDeflection); }

// Heading error to bank: 2.5 degrees of bank per degree.
constexpr double kBankPerHeadingError = 2.5;
// Intercept angle per foot off a line, degrees: the heading loop's time
// constant is V / (g * gain), the line's three times that.
double intercept_per_foot(const Aircraft& aircraft) {
    // The floor keeps the division below finite when the aircraft is slow or standing.
    double speed = std::max(units::length(aircraft.ground_velocity_fps), 100.0);
    // At 300 ft/s this is about 0.017 degrees per foot, so 1000 ft off the line asks for a 17
    // degree intercept.
    return units::degrees(kBankPerHeadingError * units::kGravityFps2 / (3.0 * speed * speed));
}
// Altitude error to vertical speed: 0.1 per second.
constexpr double kAltitudeGain = 0.1;

}  // namespace

double cross_track_ft(Vec2 position, Vec2 point, double course_deg) {
    return dot(position - point, units::along(course_deg + 90.0));
}

// Negative before the point and positive past it, which is why the glide path functions negate it
// to get the distance still to fly.
double along_track_ft(Vec2 position, Vec2 point, double course_deg) {
    return dot(position - point, units::along(course_deg));
}

double bearing_deg(Vec2 from, Vec2 to) { return units::direction_of(to - from); }

double course_deviation(Vec2 position, Vec2 station, double course_deg, double full_scale_deg) {
    double right = cross_track_ft(position, station, course_deg);
    // Taking the size only lets one formula serve a station ahead or behind: the sign comes from
    // the side of the course alone and does not flip on passing the station.
    double distance = std::fabs(along_track_ft(position, station, course_deg));
    double angle = units::degrees(std::atan2(right, distance));
    // The minus gives the host's sign: 1.25 degrees right of a localizer course reads -63.5, half
    // deflection.
    return limit_deflection(-kFullDeflection * angle / full_scale_deg);
}

double glide_path_height_ft(const GlidePath& path, Vec2 position) {
    double to_antenna = -along_track_ft(position, path.antenna, path.course_deg);
    // Height above the antenna's level, not above sea level: 10,000 ft out on a 3 degree path it
    // is about 524 ft.
    return to_antenna * std::tan(units::radians(path.angle_deg));
}

double glide_path_elevation_deg(const GlidePath& path, Vec2 position, double height_agl_ft) {
    double to_antenna = -along_track_ft(position, path.antenna, path.course_deg);
    return units::degrees(std::atan2(height_agl_ft, to_antenna));
}

bool glide_path_received(const GlidePath& path, Vec2 position, double height_agl_ft) {
    double to_antenna = -along_track_ft(position, path.antenna, path.course_deg);
    double lateral = units::degrees(std::atan2(std::fabs(cross_track_ft(position, path.antenna, path.course_deg)),
                                               to_antenna));
    // For a 3 degree path the limits below are 1.35 and 5.25 degrees.
    double elevation = glide_path_elevation_deg(path, position, height_agl_ft);
    return to_antenna > 0.0 && to_antenna <= 10.0 * units::kFeetPerNm && lateral <= 8.0 &&
           elevation >= 0.45 * path.angle_deg && elevation <= 1.75 * path.angle_deg;
}

// Does not test reception, which glide_path_received() decides separately. On a path of 3 degrees,
// an elevation of 3.35 reads +63.5.
double glide_path_deviation(const GlidePath& path, Vec2 position, double height_agl_ft) {
    double error = glide_path_elevation_deg(path, position, height_agl_ft) - path.angle_deg;
    return limit_deflection(kFullDeflection * error / kGlideslopeFullScaleDeg);
}

bool over_marker(Vec2 position, double height_agl_ft, Vec2 marker, double course_deg) {
    // Only the distance along the course counts, so the marker is heard however far to the side
    // the aircraft is. At 1000 ft it sounds within about 839 ft before or after.
    double from_marker = std::fabs(along_track_ft(position, marker, course_deg));
    return height_agl_ft > 0.0 && from_marker <= height_agl_ft * std::tan(units::radians(40.0));
}

double bank_for_heading(const Aircraft& aircraft, double heading_deg, double max_bank_deg) {
    // Wrapped so that the turn goes the shorter way; 10 degrees to the right asks for 25 degrees
    // of right bank, if the limit allows it.
    double error = units::wrap180(heading_deg - aircraft.heading_deg);
    return std::clamp(kBankPerHeadingError * error, -max_bank_deg, max_bank_deg);
}

double heading_for_track(const Aircraft& aircraft, const World& world, double track_deg) {
    Vec2 wind = wind_velocity_fps(wind_at(world.wind, height_agl_ft(aircraft, world)));
    double tas = units::knots_to_fps(aircraft.airspeed_kt) * true_over_indicated(aircraft.altitude_ft);
    double air = std::sqrt(tas * tas - aircraft.vertical_speed_fps * aircraft.vertical_speed_fps);
    double crosswind = dot(wind, units::along(track_deg + 90.0));
    // A positive crosswind pushes to the right, so the nose goes left of the track: 20 kt across
    // at 120 kt takes about 9.6 degrees. The clamp keeps asin defined when the crosswind exceeds
    // the airspeed; the drift is then only partly cancelled.
    return units::wrap360(track_deg - units::degrees(std::asin(std::clamp(crosswind / air, -1.0, 1.0))));
}

double track_to_line(const Aircraft& aircraft, Vec2 point, double course_deg, double max_intercept_deg) {
    double intercept = intercept_per_foot(aircraft) * cross_track_ft(aircraft.position_ft, point, course_deg);
    // Right of the line the offset is positive, so the subtraction steers left, back toward it.
    return units::wrap360(course_deg - std::clamp(intercept, -max_intercept_deg, max_intercept_deg));
}

bool line_captured(const Aircraft& aircraft, Vec2 point, double course_deg, double max_intercept_deg) {
    // The same product as in track_to_line(), but unclamped, so capture falls where that law
    // leaves its limit. Both calls need the same limit to agree; with 30 degrees at 300 ft/s it is
    // about 1760 ft off the line.
    double intercept = intercept_per_foot(aircraft) * cross_track_ft(aircraft.position_ft, point, course_deg);
    return std::fabs(intercept) < max_intercept_deg;
}

double vertical_speed_for_altitude(double altitude_ft, double target_ft, double max_rate_fps) {
    // 200 ft too low asks for 20 ft/s up, and the rate fades as the error closes.
    return std::clamp(kAltitudeGain * (target_ft - altitude_ft), -max_rate_fps, max_rate_fps);
}

}  // namespace flight_model
