// host_row.h - the host variables of one frame, as a flight gives them to a
// gauge, and those that follow from the aircraft alone.
#pragma once

#include "model.h"

namespace flight_model {

// The host variables of one frame, in the host's units and sign conventions.
struct FlightRow {
    double nav_course = 0.0;             // degrees
    double pitch = 0.0;                  // degrees, positive nose down
    double bank = 0.0;                   // degrees, positive left wing down
    double heading = 0.0;                // degrees true
    double vor_nav_flag = 0.0;           // 1 while the NAV receiver has a signal
    double ils_nav_flag = 0.0;           // 1 while an ILS is tuned
    double mach_raw = 0.0;               // Mach times 2048
    double wind_speed = 0.0;             // knots
    double ground_flag = 0.0;            // 1 on the ground
    double bearing_pointer_flag = 0.0;   // 1 while the ADF receives
    double airspeed = 0.0;               // knots indicated
    double ground_speed = 0.0;           // feet per second
    double vertical_speed = 0.0;         // feet per second, positive up
    double altitude = 0.0;               // feet
    double glideslope_flag = 0.0;        // 1 while the glideslope is received
    double ap_heading_hold = 0.0;        // 1 while the autopilot holds ap_heading
    double nav_lateral_deviation = 0.0;  // host units
    double ap_heading = 0.0;             // degrees
    double nav_vertical_deviation = 0.0; // host units
    double gps_nav_flag = 0.0;           // 1 while the GPS steers
    double approach_warning_flag = 0.0;  // 1 while a warning is raised
    double slip = 0.0;                   // host units
    double wind_direction = 0.0;         // degrees, where the wind comes from
    double bearing_pointer_angle = 0.0;  // degrees relative to the heading
    double ground_track = 0.0;           // radians
    double gps_bearing = 0.0;            // radians, to the active waypoint
    double gps_distance = 0.0;           // metres, to the active waypoint
    double gps_flags = 0.0;              // 255 without an active waypoint
    double dme_distance = -1.0;          // NM, -1 without a DME
    double dme_aux = 0.0;                // carried, not used
    double radio_height = 0.0;           // metres
    double marker_beacon = 0.0;          // 0 none, 1 outer, 2 middle, 3 inner
    double ap_airspeed = 0.0;            // knots
    double ap_altitude = 0.0;            // feet
    double waypoint_bearing = 0.0;       // degrees, to the active waypoint
    double reference_heading = 0.0;      // degrees, the GPS dial's reference
};

// Every variable of a row, in the order flight files list them: its name
// (as the panel's variable table names it), its field and the decimals a
// flight file writes it with.
struct RowVariable {
    const char* name;
    double FlightRow::*value;
    int decimals;
};
extern const RowVariable kRowVariables[];
extern const int kRowVariableCount;

// The variables that follow from the aircraft alone: attitude, speeds,
// altitude, track, radio height, wind and Mach, in the host's conventions.
FlightRow aircraft_row(const Aircraft& aircraft, const World& world);

}  // namespace flight_model
