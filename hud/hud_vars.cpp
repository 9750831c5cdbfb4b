// hud_vars.cpp - the HUD's standalone host variables and state, as loaded.
#include "hud/hud_vars.h"

namespace {
// Only the token is set. The value starts at 0.0, which is what a callback reads before the first
// refresh.
constexpr HostVar var(uint32_t t) { return HostVar{t, {0, 0}, 0.0, {}}; }
}  // namespace

// Entries are matched to HudVars by position. All members share one type, so two swapped lines
// still compile and feed callbacks the wrong variable.
HudVars hud_vars = {
    var(token::nav_course),
    var(token::pitch),
    var(token::bank),
    var(token::heading),
    var(token::vor_nav_flag),
    var(token::ils_nav_flag),
    var(token::mach_raw),
    var(token::wind_speed),
    var(token::ground_flag),
    var(token::bearing_pointer_flag),
    var(token::airspeed),
    var(token::ground_speed),
    var(token::vertical_speed),
    var(token::altitude),
    var(token::glideslope_flag),
    var(token::ap_heading_hold),
    var(token::nav_lateral_deviation),
    var(token::ap_heading),
    var(token::nav_vertical_deviation),
    var(token::gps_nav_flag),
    var(token::approach_warning_flag),
};

HudState hud_state = {};
