// var_names.cpp - the table of variable names a flight file may use.
#include "panel/core/var_names.h"

namespace {

// The HUD's variables, the auxiliary DME word and the GPS dial's own two.
const NamedVar kNamedVars[] = {
    {"nav_course", 0x2D},
    {"pitch", 0x4E},
    {"bank", 0x50},
    {"heading", 0x51},
    {"vor_nav_flag", 0x31},
    {"ils_nav_flag", 0x35A},
    {"mach_raw", 0x40},
    {"wind_speed", 0x157},
    {"ground_flag", 0x3C},
    {"bearing_pointer_flag", 0x14},
    {"airspeed", 0x3D},
    {"ground_speed", 0x227},
    {"vertical_speed", 0x22C},
    {"altitude", 0x4A},
    {"glideslope_flag", 0x354},
    {"ap_heading_hold", 0x6A},
    {"nav_lateral_deviation", 0x28},
    {"ap_heading", 0x6B},
    {"nav_vertical_deviation", 0x29},
    {"gps_nav_flag", 0x350},
    {"approach_warning_flag", 0x67},
    {"slip", 0x45},
    {"wind_direction", 0x158},
    {"bearing_pointer_angle", 0x27},
    {"ground_track", 0x342},
    {"gps_bearing", 0x344},
    {"gps_distance", 0x343},
    {"gps_flags", 0x33B},
    {"dme_distance", 0x1F},
    {"radio_height", 0x266},
    {"marker_beacon", 0x162},
    {"ap_airspeed", 0x74},
    {"ap_altitude", 0x6D},
    {"dme_aux", 0x2E},
    {"waypoint_bearing", 0x34F},
    {"reference_heading", 0x56},
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const NamedVar* named_vars(int* count) {
    *count = static_cast<int>(sizeof kNamedVars / sizeof kNamedVars[0]);
    return kNamedVars;
}

// Names are tried first and must match exactly, case included; only then is the header read as
// hex. On failure *token is left untouched.
bool token_for_column(std::string_view header, uint32_t* token) {
    for (const NamedVar& v : kNamedVars) {
        if (header == v.name) {
            *token = v.token;
            return true;
        }
    }
    // From 3 to 10 characters means the prefix and 1 to 8 digits, which also keeps the value
    // within 32 bits.
    if (header.size() < 3 || header.size() > 10 || header[0] != '0' || (header[1] != 'x' && header[1] != 'X'))
        return false;
    uint32_t value = 0;
    for (size_t i = 2; i < header.size(); ++i) {
        const int d = hex_digit(header[i]);
        if (d < 0) return false;
        // Each digit moves the earlier ones up by four bits: for 0x4E the value is 4, then 4 * 16
        // + 14 = 78.
        value = value << 4 | static_cast<uint32_t>(d);
    }
    if (value == 0) return false;
    *token = value;
    return true;
}

bool stored_as_integer(uint32_t token) { return token == var_token::gps_flags; }

// Searches the table by value, so a token that a flight may use only in hex gives null; callers
// must allow for that. The name is a string literal and must not be freed.
const char* name_of_token(uint32_t token) {
    for (const NamedVar& v : kNamedVars)
        if (v.token == token) return v.name;
    return nullptr;
}
