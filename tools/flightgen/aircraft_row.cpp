// aircraft_row.cpp - the host variables that follow from the aircraft state,
// and the description of the model shared by every flight file.
#include <cstdio>
#include <stdexcept>

#include "flights.h"

namespace flightgen {
namespace {

// A skid while the wings roll (adverse yaw): host units per degree per second.
constexpr double kSlipPerRollRate = 1.5;
// The host's Mach unit: Mach times 2048.
constexpr double kMachUnit = 2048.0;

std::string printed(const char* format, double value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

FlightRow aircraft_row(const Aircraft& a, const World& world) {
    FlightRow row;
    double height = height_agl_ft(a, world);
    Wind wind = wind_at(world.wind, height);
    row.pitch = -a.pitch_deg;
    row.bank = -a.bank_deg;
    row.heading = a.heading_deg;
    row.reference_heading = a.heading_deg;
    row.airspeed = a.airspeed_kt;
    row.ground_speed = units::length(a.ground_velocity_fps);
    row.vertical_speed = a.vertical_speed_fps;
    row.altitude = a.altitude_ft;
    row.ground_track = units::radians(a.on_ground ? a.heading_deg : units::direction_of(a.ground_velocity_fps));
    row.radio_height = units::feet_to_metres(height);
    row.ground_flag = a.on_ground ? 1.0 : 0.0;
    row.wind_speed = wind.speed_kt;
    row.wind_direction = wind.from_deg;
    row.mach_raw = kMachUnit * mach_number(a.airspeed_kt, a.altitude_ft);
    row.slip = kSlipPerRollRate * a.roll_rate_dps;
    return row;
}

void check_duration(const char* flight, int frame) {
    if (frame > 30 * 60 * kFramesPerSecond) {
        throw std::runtime_error(std::string(flight) + " does not end within half an hour of flight");
    }
}

std::vector<std::string> model_description(const World& world) {
    const WindProfile& w = world.wind;
    return {
        "made by tools/flightgen (./run flights writes it again; do not edit by hand)",
        "model: a point mass over flat ground flown by simple autopilot laws; coordinated turns",
        "  (turn rate g*tan(bank)/true airspeed); roll rate, pitch rate, vertical acceleration and",
        "  speed change limited; true airspeed from indicated by the standard atmosphere; ground",
        "  velocity = air velocity along the heading + wind; on the ground it rolls along the heading;",
        "  altitude and position integrated by the trapezoid rule, so the altitude change over a",
        "  frame is the mean vertical speed of its two rows times 1/18 s",
        "frame rate: 18 frames per second, one row a frame; an empty cell keeps the value above",
        printed("field elevation %.0f ft; the ground is flat", world.field_elevation_ft),
        printed("wind: from %.0f", w.surface_from_deg) + printed(" at %.0f kt at the surface, turning", w.surface_speed_kt) +
            printed(" linearly to %.0f", w.aloft_from_deg) + printed(" at %.0f kt", w.aloft_speed_kt) +
            printed(" at %.0f ft above ground and above", w.gradient_top_ft),
        "units: airspeed, wind_speed, ap_airspeed knots; ground_speed, vertical_speed feet per second;",
        "  altitude, ap_altitude feet; radio_height, gps_distance metres; dme_distance NM (-1 without",
        "  a DME); ground_track, gps_bearing radians; every other angle degrees true; pitch positive",
        "  nose down, bank positive left wing down; wind_direction where the wind comes from;",
        "  mach_raw Mach times 2048; nav_lateral_deviation and nav_vertical_deviation +-127 at full",
        "  deflection (localizer 2.5 degrees, VOR 10 degrees, glideslope 0.7 degrees), positive while",
        "  the aircraft is left of the course or above the glide path, 0 without a signal;",
        "  slip 1.5 per degree per second of roll rate (adverse yaw); flags 0 or 1; gps_flags 255",
        "  without an active waypoint; marker_beacon 0 none, 1 outer, 2 middle, 3 inner; dme_aux 0",
    };
}

}  // namespace flightgen
