// frame_update.cpp - the HUD gauge callback: refresh, flight path angle,
// navigation source, display mode.
#include "hud/frame_update.h"

#include <cmath>

#include "hud/display_modes.h"
#include "hud/hud_vars.h"
#include "hud/symbology_math.h"

namespace {

// The refresh order of the standalone variables.
HostVar* const refresh_order[kStandaloneVarCount] = {
    &hud_vars.nav_course,
    &hud_vars.pitch,
    &hud_vars.bank,
    &hud_vars.heading,
    &hud_vars.vor_nav_flag,
    &hud_vars.ils_nav_flag,
    &hud_vars.mach_raw,
    &hud_vars.wind_speed,
    &hud_vars.ground_flag,
    &hud_vars.bearing_pointer_flag,
    &hud_vars.airspeed,
    &hud_vars.ground_speed,
    &hud_vars.vertical_speed,
    &hud_vars.altitude,
    &hud_vars.glideslope_flag,
    &hud_vars.ap_heading_hold,
    &hud_vars.nav_lateral_deviation,
    &hud_vars.ap_heading,
    &hud_vars.nav_vertical_deviation,
    &hud_vars.gps_nav_flag,
    &hud_vars.approach_warning_flag,
};

void refresh_standalone_vars() {
    const LookupVarFn lookup = host_service<LookupVarFn>(ImportTable, host_slot::LookupVar);
    for (HostVar* v : refresh_order) lookup(v);
}

uint8_t nav_source_now() {
    if (hud_vars.gps_nav_flag.value != 0) return NavGps;
    if (hud_vars.ils_nav_flag.value != 0) return NavIls;
    if (hud_vars.vor_nav_flag.value > 0) return NavVor;
    return NavNone;
}

// The last quotient whose angle was taken, and that angle: a flight's
// speeds often hold over several frames, and atan is the dearest step of a
// frame. Matched by bit pattern, so that -0.0 and each NaN keep their own.
struct LastAngle {
    bool taken;
    double quotient;
    double degrees;
};
LastAngle last_angle = {};

}  // namespace

double flight_path_angle_of(double vertical_speed, double ground_speed) {
    if (ground_speed == 0.0) return 0.0;
    const double quotient = vertical_speed / ground_speed;
    if (!last_angle.taken || !same_bits(quotient, last_angle.quotient))
        last_angle = {true, quotient, std::atan(quotient) * kRadiansToDegrees};
    return last_angle.degrees;
}

void GAUGE_CALL hud_gauge_callback(GaugeDescriptor* gauge, uint32_t service_id, uint32_t /*extra*/) {
    if (service_id != kServiceUpdate) return;
    refresh_standalone_vars();
    hud_state.flight_path_angle =
        flight_path_angle_of(hud_vars.vertical_speed.value, hud_vars.ground_speed.value);
    hud_state.nav_source = nav_source_now();
    apply_display_mode(gauge->element_list[0]);
}
