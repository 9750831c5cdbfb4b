// units.h - unit conversions and angle helpers of the flight model.
//
// The model works in feet, feet per second, knots and degrees; positions are
// feet east and north of a scenario's origin, directions degrees clockwise
// from true north.
#pragma once

#include <cmath>

namespace units {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerNm = 1852.0;
constexpr double kFeetPerNm = kMetresPerNm / kMetresPerFoot;
constexpr double kFpsPerKnot = kFeetPerNm / 3600.0;
constexpr double kGravityFps2 = 32.174;

constexpr double radians(double degrees) { return degrees * kPi / 180.0; }
constexpr double degrees(double radians) { return radians * 180.0 / kPi; }
constexpr double feet_to_metres(double feet) { return feet * kMetresPerFoot; }
constexpr double knots_to_fps(double knots) { return knots * kFpsPerKnot; }
constexpr double fps_to_knots(double fps) { return fps / kFpsPerKnot; }

// An angle brought into [0, 360).
inline double wrap360(double deg) {
    double a = std::fmod(deg, 360.0);
    if (a < 0.0) a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

// An angle brought into [-180, 180).
inline double wrap180(double deg) { return wrap360(deg + 180.0) - 180.0; }

// A horizontal vector, feet or feet per second, x east and y north.
struct Vec2 {
    double east;
    double north;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.east + b.east, a.north + b.north}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.east - b.east, a.north - b.north}; }
inline Vec2 operator*(double k, Vec2 v) { return {k * v.east, k * v.north}; }
inline double length(Vec2 v) { return std::hypot(v.east, v.north); }

// The unit vector pointing along a direction, and the direction of a vector.
inline Vec2 along(double direction_deg) {
    return {std::sin(radians(direction_deg)), std::cos(radians(direction_deg))};
}
inline double direction_of(Vec2 v) { return wrap360(degrees(std::atan2(v.east, v.north))); }

}  // namespace units
