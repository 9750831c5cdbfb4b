// hud_vars.h - the HUD's host variables and its module-wide state.
//
// `token` names every host variable the HUD uses, standalone or held inside
// element records. `hud_vars` is the HUD's own table of 21 standalone
// variables, refreshed by the gauge callback each frame; callbacks read it as
// "the module's" value, as opposed to the copy in their element's slot.
#pragma once

#include <cstdint>

#include "interface/host_services.h"

namespace token {
constexpr uint32_t nav_course = 0x2D;
constexpr uint32_t pitch = 0x4E;
constexpr uint32_t bank = 0x50;
constexpr uint32_t heading = 0x51;
constexpr uint32_t vor_nav_flag = 0x31;
constexpr uint32_t ils_nav_flag = 0x35A;
constexpr uint32_t mach_raw = 0x40;
constexpr uint32_t wind_speed = 0x157;
constexpr uint32_t ground_flag = 0x3C;
constexpr uint32_t bearing_pointer_flag = 0x14;
constexpr uint32_t airspeed = 0x3D;
constexpr uint32_t ground_speed = 0x227;
constexpr uint32_t vertical_speed = 0x22C;
constexpr uint32_t altitude = 0x4A;
constexpr uint32_t glideslope_flag = 0x354;
constexpr uint32_t ap_heading_hold = 0x6A;
constexpr uint32_t nav_lateral_deviation = 0x28;
constexpr uint32_t ap_heading = 0x6B;
constexpr uint32_t nav_vertical_deviation = 0x29;
constexpr uint32_t gps_nav_flag = 0x350;
constexpr uint32_t approach_warning_flag = 0x67;
// Held only inside element records.
constexpr uint32_t slip = 0x45;
constexpr uint32_t wind_direction = 0x158;
constexpr uint32_t bearing_pointer_angle = 0x27;
constexpr uint32_t ground_track = 0x342;
constexpr uint32_t gps_bearing = 0x344;
constexpr uint32_t gps_distance = 0x343;
constexpr uint32_t gps_flags = 0x33B;
constexpr uint32_t dme_distance = 0x1F;
constexpr uint32_t dme_aux = 0x2E;
constexpr uint32_t radio_height = 0x266;
constexpr uint32_t marker_beacon = 0x162;
constexpr uint32_t ap_airspeed = 0x74;
constexpr uint32_t ap_altitude = 0x6D;
}  // namespace token

// The HUD's conversions of raw host values: mach_raw to thousandths of a
// Mach number (display mode and readout), radian variables to degrees.
constexpr double kMachRawToThousandths = 0.48828;
constexpr double kRadiansToDegrees = 57.2957;

// The standalone variables, in the order the gauge callback refreshes them.
struct HudVars {
    HostVar nav_course;
    HostVar pitch;
    HostVar bank;
    HostVar heading;
    HostVar vor_nav_flag;
    HostVar ils_nav_flag;
    HostVar mach_raw;
    HostVar wind_speed;
    HostVar ground_flag;
    HostVar bearing_pointer_flag;
    HostVar airspeed;
    HostVar ground_speed;
    HostVar vertical_speed;
    HostVar altitude;
    HostVar glideslope_flag;
    HostVar ap_heading_hold;
    HostVar nav_lateral_deviation;
    HostVar ap_heading;
    HostVar nav_vertical_deviation;
    HostVar gps_nav_flag;
    HostVar approach_warning_flag;
};
constexpr int kStandaloneVarCount = 21;
static_assert(sizeof(HudVars) == kStandaloneVarCount * sizeof(HostVar), "21 standalone variables");

extern HudVars hud_vars;

enum NavSource : uint8_t { NavNone = 0, NavGps = 1, NavIls = 2, NavVor = 3 };

// Module-wide HUD state; all zero at load, nothing resets or saves it.
struct HudState {
    uint8_t hud_mode;              // 0 to 4
    uint8_t guidance_cue_enabled;  // 0 or 1
    uint8_t loc_in_range;
    uint8_t gs_in_range;
    uint8_t approach_mode_active;
    uint8_t flare_active;
    uint8_t nav_source;            // NavSource
    double flight_path_angle;      // degrees
};

extern HudState hud_state;

// The HUD's exported import table, through which every host service is reached.
extern "C" ModuleImportTable ImportTable;
