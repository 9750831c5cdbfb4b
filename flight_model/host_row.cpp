// host_row.cpp - the variables of a flight row and those that follow from
// the aircraft state.
#include "host_row.h"

namespace flight_model {
namespace {

// A skid while the wings roll (adverse yaw): host units per degree per second.
constexpr double kSlipPerRollRate = 1.5;
// The host's Mach unit: Mach times 2048.
constexpr double kMachUnit = 2048.0;

}  // namespace

// Each entry pairs a name with a pointer to member, so code that walks the table can read or set a
// field as row.*value without knowing which one it is. The entries stand in the order FlightRow
// declares its fields, and moving one changes the order in which flight files list them. A field
// added to FlightRow without an entry here still compiles but stays out of anything that works
// through the table.
const RowVariable kRowVariables[] = {
    {"nav_course", &FlightRow::nav_course, 1},
    {"pitch", &FlightRow::pitch, 3},
    {"bank", &FlightRow::bank, 3},
    {"heading", &FlightRow::heading, 3},
    {"vor_nav_flag", &FlightRow::vor_nav_flag, 0},
    {"ils_nav_flag", &FlightRow::ils_nav_flag, 0},
    {"mach_raw", &FlightRow::mach_raw, 1},
    {"wind_speed", &FlightRow::wind_speed, 2},
    {"ground_flag", &FlightRow::ground_flag, 0},
    {"bearing_pointer_flag", &FlightRow::bearing_pointer_flag, 0},
    {"airspeed", &FlightRow::airspeed, 2},
    {"ground_speed", &FlightRow::ground_speed, 2},
    {"vertical_speed", &FlightRow::vertical_speed, 2},
    {"altitude", &FlightRow::altitude, 3},
    {"glideslope_flag", &FlightRow::glideslope_flag, 0},
    {"ap_heading_hold", &FlightRow::ap_heading_hold, 0},
    {"nav_lateral_deviation", &FlightRow::nav_lateral_deviation, 2},
    {"ap_heading", &FlightRow::ap_heading, 0},
    {"nav_vertical_deviation", &FlightRow::nav_vertical_deviation, 2},
    {"gps_nav_flag", &FlightRow::gps_nav_flag, 0},
    {"approach_warning_flag", &FlightRow::approach_warning_flag, 0},
    {"slip", &FlightRow::slip, 1},
    {"wind_direction", &FlightRow::wind_direction, 1},
    {"bearing_pointer_angle", &FlightRow::bearing_pointer_angle, 2},
    {"ground_track", &FlightRow::ground_track, 6},
    {"gps_bearing", &FlightRow::gps_bearing, 6},
    {"gps_distance", &FlightRow::gps_distance, 1},
    {"gps_flags", &FlightRow::gps_flags, 0},
    {"dme_distance", &FlightRow::dme_distance, 3},
    {"dme_aux", &FlightRow::dme_aux, 0},
    {"radio_height", &FlightRow::radio_height, 3},
    {"marker_beacon", &FlightRow::marker_beacon, 0},
    {"ap_airspeed", &FlightRow::ap_airspeed, 0},
    {"ap_altitude", &FlightRow::ap_altitude, 0},
    {"waypoint_bearing", &FlightRow::waypoint_bearing, 3},
    {"reference_heading", &FlightRow::reference_heading, 3},
};

// Has to be computed here, after the initializer: the header declares the array without a bound,
// so sizeof cannot be applied to it elsewhere.
const int kRowVariableCount = static_cast<int>(sizeof kRowVariables / sizeof kRowVariables[0]);

// Fields not set here keep FlightRow's defaults, for example -1 for dme_distance;
// LiveFlight::row() fills in navigation and the bugs afterwards.
FlightRow aircraft_row(const Aircraft& a, const World& world) {
    FlightRow row;
    double height = height_agl_ft(a, world);
    Wind wind = wind_at(world.wind, height);
    // The model counts nose up and right wing down as positive, the host the opposite: 3 degrees
    // nose up becomes -3.
    row.pitch = -a.pitch_deg;
    row.bank = -a.bank_deg;
    row.heading = a.heading_deg;
    row.reference_heading = a.heading_deg;
    row.airspeed = a.airspeed_kt;
    row.ground_speed = units::length(a.ground_velocity_fps);
    row.vertical_speed = a.vertical_speed_fps;
    row.altitude = a.altitude_ft;
    // A standing aircraft has no direction of motion, so on the ground the heading serves as the
    // track.
    row.ground_track = units::radians(a.on_ground ? a.heading_deg : units::direction_of(a.ground_velocity_fps));
    row.radio_height = units::feet_to_metres(height);
    row.ground_flag = a.on_ground ? 1.0 : 0.0;
    row.wind_speed = wind.speed_kt;
    row.wind_direction = wind.from_deg;
    row.mach_raw = kMachUnit * mach_number(a.airspeed_kt, a.altitude_ft);
    // Rolling at the model's limit of 5 degrees per second gives 7.5; a steady bank gives 0.
    row.slip = kSlipPerRollRate * a.roll_rate_dps;
    return row;
}

}  // namespace flight_model
