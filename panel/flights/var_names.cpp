// var_names.cpp - the table of variables a flight file may name, and the
// lookups on it: names and tokens, suggestions for a misspelt name.
#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

#include "panel/flights/spelling.h"

#include <algorithm>
#include <cstdio>

namespace {

// These short names fill the last column of the table below, which says how a variable's value is
// to be taken between two rows.
constexpr Between kLinear = Between::Linear;
// Used for compass angles given as 0 to 360 degrees, such as heading and wind_direction. Pitch and
// bank are degrees too but are signed about 0, so they stay linear. The selected angles ap_heading
// and nav_course are held instead.
constexpr Between kDegrees = Between::Degrees;
constexpr Between kRadians = Between::Radians;
// For flags, codes and selected values, where a number in between would mean something else or
// nothing: halfway between the gps_flags values 0 and 255 lies a state that neither row gave.
constexpr Between kHeld = Between::Held;
// The unit of a variable a record carries but no element uses.
constexpr const char* kNotUsed = "not used";

// The HUD's variables, the auxiliary words the records carry and the GPS
// dial's own two. Element names are those of the modules' element chains.
const NamedVar kNamedVars[] = {
    {"pitch", 0x4E, "degrees", "pitch attitude, positive with the nose DOWN: 5 degrees nose up is -5", "-20 to 20",
     "HUD pitch_ladder, horizon_heading_scale, approach_pitch_ladder, approach_horizon_heading_scale, the flight "
     "path vector and guidance cues, the display modes; the panel's outside view (--scene)",
     kLinear},
    {"bank", 0x50, "degrees", "bank angle, positive with the LEFT wing down: a right turn banked 25 degrees is -25",
     "-60 to 60",
     "HUD bank_pointer, slip_indicator, pitch_ladder, horizon_heading_scale, approach_pitch_ladder, "
     "approach_horizon_heading_scale; the panel's outside view (--scene)",
     kLinear},
    {"heading", 0x51, "degrees",
     "where the nose points, true; the HUD measures every relative angle from it (the GPS dial uses "
     "reference_heading)",
     "0 to 360",
     "HUD heading_readout, compass_rose, horizon_heading_scale, approach_horizon_heading_scale and every compass "
     "pointer, the guidance cues",
     kDegrees},
    {"airspeed", 0x3D, "knots", "indicated airspeed", "0 to 400",
     "HUD speed_tape, speed_drum_ones, speed_drum_tens, speed_drum_hundreds, airspeed_readout", kLinear},
    {"ground_speed", 0x227, "feet per second",
     "speed over the ground, in FEET PER SECOND: knots / 0.592531 (120 kt is 202.53); with vertical_speed it makes "
     "the flight path angle (0 gives 0)",
     "0 to 700",
     "HUD ground_speed_readout (shown in knots), the flight path vector and guidance cues", kLinear},
    {"vertical_speed", 0x22C, "feet per second",
     "rate of climb, positive UP, in FEET PER SECOND: feet per minute / 60 (500 ft/min is 8.334; the readout drops what is below 10 ft/min, so 8.33 reads 490)", "-50 to 50",
     "HUD vertical_speed_readout (shown in feet per minute), the flight path vector and guidance cues", kLinear},
    {"altitude", 0x4A, "feet", "altitude above sea level", "0 to 45000",
     "HUD altitude_tape, altitude_drum_ten_thousands, altitude_drum_thousands, altitude_drum_hundreds, "
     "altitude_drum_tens, altitude_readout",
     kLinear},
    {"radio_height", 0x266, "metres", "height above the ground, in METRES: feet * 0.3048", "0 to 760",
     "HUD radio_altitude_readout, primary_guidance_cue, approach_guidance_cue (flare at 8.5 and below), "
     "localizer_line, glideslope_reference_line",
     kLinear},
    {"ground_track", 0x342, "radians",
     "direction of motion over the ground, true, in RADIANS: degrees / 57.29578", "0 to 6.2832",
     "HUD track_pointer, flight_path_vector, primary_guidance_cue, approach_guidance_cue, localizer_line, "
     "glideslope_reference_line",
     kRadians},
    {"slip", 0x45, "host units", "slip or skid: the slip indicator sits slip / 3.1 degrees clockwise of the bank pointer",
     "-15 to 15", "HUD slip_indicator", kLinear},
    {"mach_raw", 0x40, "Mach * 2048",
     "Mach number times 2048 (Mach 0.3 is 614); the Mach readout shows it only from 8192 (Mach 4) on", "0 to 2000",
     "HUD mach_readout, the display modes", kLinear},
    {"wind_direction", 0x158, "degrees", "where the wind comes FROM, true", "0 to 360", "HUD wind_arrow", kDegrees},
    {"wind_speed", 0x157, "knots", "wind speed; below 1 the wind arrow and its readout are hidden", "0 to 60",
     "HUD wind_speed_readout, the display modes (wind_arrow)", kLinear},
    {"ground_flag", 0x3C, "flag", "not 0 while on the ground: modes 1 to 3 show their ground layout", "0 or 1",
     "HUD display modes", kHeld},
    {"ap_airspeed", 0x74, "knots",
     "airspeed selected on the autopilot; below 110 the HUD asks the simulation for 110, which the panel carries out",
     "110 to 350", "HUD speed_bug, selected_speed_readout", kHeld},
    {"ap_altitude", 0x6D, "feet", "altitude selected on the autopilot", "0 to 45000",
     "HUD selected_altitude_readout, altitude_bug", kHeld},
    {"ap_heading", 0x6B, "degrees", "heading selected on the autopilot", "0 to 360",
     "HUD selected_heading_readout, heading_bug, the guidance cues", kHeld},
    {"ap_heading_hold", 0x6A, "flag", "exactly 1 while the autopilot holds ap_heading: the guidance cues steer to it",
     "0 or 1", "HUD guidance cues", kHeld},
    {"nav_course", 0x2D, "degrees", "course selected on the navigation radio (VOR radial or localizer course)",
     "0 to 360", "HUD course_readout, course_pointer, course_deviation_bar, the guidance cues", kHeld},
    {"vor_nav_flag", 0x31, "flag",
     "above 0 selects VOR navigation; any value but 0 shows course_deviation_bar in mode 1 and steers the guidance "
     "cues along nav_course",
     "0 or 1", "HUD display modes, guidance cues, nav_source_readout", kHeld},
    {"ils_nav_flag", 0x35A, "flag", "not 0 selects ILS navigation (unless gps_nav_flag is set)", "0 or 1",
     "HUD guidance cues, nav_source_readout", kHeld},
    {"gps_nav_flag", 0x350, "flag", "not 0 selects GPS navigation, before ILS and VOR", "0 or 1",
     "HUD guidance cues, nav_source_readout", kHeld},
    {"nav_lateral_deviation", 0x28, "host units",
     "localizer or VOR deviation, +-127 at full deflection, positive while the aircraft is LEFT of the course",
     "-127 to 127", "HUD course_deviation_bar, localizer_line, approach_annunciator", kLinear},
    {"nav_vertical_deviation", 0x29, "host units",
     "glideslope deviation, +-127 at full deflection, positive while the aircraft is ABOVE the glide path",
     "-127 to 127", "HUD glideslope_pointer, glideslope_reference_line, the guidance cues, approach_annunciator",
     kLinear},
    {"glideslope_flag", 0x354, "flag",
     "above 0 while a glideslope is received: shows the glideslope scale and pointer, the cues follow the glide path",
     "0 or 1", "HUD display modes (glideslope_scale, glideslope_pointer), guidance cues", kHeld},
    {"marker_beacon", 0x162, "code", "marker beacon received: 0 none, 1 outer, 2 middle, 3 inner", "0 to 3",
     "HUD approach_annunciator", kHeld},
    {"approach_warning_flag", 0x67, "flag", "exactly 1 shows the approach warning AW", "0 or 1",
     "HUD approach_annunciator", kHeld},
    {"bearing_pointer_flag", 0x14, "flag", "not 0 shows the bearing pointer in mode 1", "0 or 1",
     "HUD display modes (bearing_pointer)", kHeld},
    {"bearing_pointer_angle", 0x27, "degrees",
     "bearing of the radio station (ADF) RELATIVE to the nose, clockwise; no heading is subtracted", "0 to 360",
     "HUD bearing_pointer", kDegrees},
    {"dme_distance", 0x1F, "nautical miles", "DME distance; -1 when there is no DME", "-1, 0 to 99",
     "HUD dme_readout", Between::LinearUntilNone},
    {"gps_distance", 0x343, "metres",
     "distance to the active GPS waypoint, in METRES: nautical miles * 1852; exactly 0 hides the GPS dial's needle "
     "and distance",
     "0 to 200000", "HUD gps_distance_readout, nav_source_readout; GPS distance_readout, bearing_needle", kLinear},
    {"gps_bearing", 0x344, "radians", "bearing to the active GPS waypoint, true, in RADIANS", "0 to 6.2832",
     "HUD primary_guidance_cue, approach_guidance_cue", kRadians},
    {"gps_flags", 0x33B, "state word",
     "GPS state, a whole number: its lowest byte 255 means no active waypoint (the distance shows ---)",
     "0 or 255", "HUD gps_distance_readout, nav_source_readout", kHeld},
    {"waypoint_bearing", 0x34F, "degrees", "bearing to the active waypoint, true", "0 to 360",
     "GPS bearing_needle", kDegrees},
    {"reference_heading", 0x56, "degrees",
     "the heading the GPS needle measures the waypoint bearing from: give it equal to heading", "0 to 360",
     "GPS bearing_needle", kDegrees},
    {"dme_aux", 0x2E, kNotUsed, "carried in the DME readout's record; no element uses its value", "0",
     "HUD dme_readout (value not used)", kHeld},
    {"gps_aux", 0x1, kNotUsed, "carried in the GPS distance readout's record; no element uses its value", "0",
     "GPS distance_readout (value not used)", kHeld},
};

// Time has token 0 and stands outside kNamedVars, so var_of_token and name_of_token do not find
// it. units_of and find_unit therefore test for token 0 before they look up a name, and
// token_for_column refuses a hexadecimal 0 so that no column can pass for time by its token.
const NamedVar kTimeColumn = {
    "time", 0, "seconds",
    "time of the row; with it the rows are time-stamped and resampled to the frame rate (--fps), without it each "
    "row is one frame",
    "increasing from any start", "the panel (not passed to the modules)", kLinear};

// Abbreviations a user may try, and the name each means.
const struct {
    // Must be written in lower case with underscores, because it is compared with the result of
    // normalized_name.
    const char* abbreviation;
    // Must be a name from kNamedVars or the time column's, since nearest_names hands it to the
    // user as a name to write.
    const char* name;
} kAbbreviations[] = {
    {"hdg", "heading"},          {"yaw", "heading"},           {"roll", "bank"},
    {"alt", "altitude"},         {"ias", "airspeed"},          {"kias", "airspeed"},
    {"speed", "airspeed"},       {"tas", "airspeed"},          {"gs", "ground_speed"},
    {"vs", "vertical_speed"},    {"vsi", "vertical_speed"},    {"climb", "vertical_speed"},
    {"agl", "radio_height"},     {"height", "radio_height"},   {"track", "ground_track"},
    {"trk", "ground_track"},     {"mach", "mach_raw"},         {"t", "time"},
    {"seconds", "time"},         {"timestamp", "time"},        {"dme", "dme_distance"},
    {"course", "nav_course"},    {"crs", "nav_course"},        {"wind", "wind_speed"},
};

// Taken from the table's size, so a new row reaches named_vars and the search in nearest_names
// without a further change.
constexpr int kVarCount = static_cast<int>(sizeof kNamedVars / sizeof kNamedVars[0]);

// The units a column may name, per variable, the host's own first.
constexpr double kPi = 3.14159265358979323846;
// The international foot, exact by definition, as are the 1852 metres of the nautical mile below;
// the speed factors are derived from these two so that they agree with each other.
constexpr double kMetresPerFoot = 0.3048;
constexpr double kFeetPerMetre = 1 / kMetresPerFoot;
constexpr double kMetresPerNm = 1852.0;
// 1852 / 0.3048 / 3600 is about 1.68781, so 120 knots become about 202.54 feet per second.
constexpr double kFpsPerKnot = kMetresPerNm / kMetresPerFoot / 3600;
// About 0.91134: 100 km/h become about 91.13 feet per second.
constexpr double kFpsPerKmh = 1000 / kMetresPerFoot / 3600;
// About 0.53996: 100 km/h become about 54 knots. The hours cancel, so no 3600 is needed here.
constexpr double kKnotsPerKmh = 1000 / kMetresPerNm;
// About 1.94384: 10 m/s become about 19.44 knots.
constexpr double kKnotsPerMs = 3600 / kMetresPerNm;
// The size of the unit list in each row of kUnits. ground_speed fills all four places, so a
// variable with a fifth unit needs this raised, or the row does not compile.
constexpr int kMostUnits = 4;

// The last number of a unit is how many of the host's units one of it makes: 1 for the host's own
// unit, and a negative number where the sign convention is turned round.
constexpr VarUnit kInDegrees{"deg", "degrees", 1};
constexpr VarUnit kKnots{"kt", "knots", 1};
constexpr VarUnit kKnotsFromKmh{"km/h", "kilometres per hour", kKnotsPerKmh};
constexpr VarUnit kKnotsFromMs{"m/s", "metres per second", kKnotsPerMs};
constexpr VarUnit kFeet{"ft", "feet", 1};
// One metre is about 3.28084 feet, so an altitude of 1000 m stands for about 3280.84 ft.
constexpr VarUnit kFeetFromMetres{"m", "metres", kFeetPerMetre};
constexpr VarUnit kInRadians{"rad", "radians", 1};
// 90 degrees become about 1.5708 radians.
constexpr VarUnit kRadiansFromDegrees{"deg", "degrees", kPi / 180};

// Rows are found by comparing the name's text with that in kNamedVars, so the two spellings must
// agree. A variable without a row here, such as slip or a flag, takes no unit at all. The first
// unit of a row must be the host's own, with factor 1, because unit_choices calls it the default.
// For pitch and bank the units name a direction rather than a measure: a pitch of 5 under "up"
// means -5 to the host, which counts nose down as positive.
const struct {
    const char* name;
    // A full row has no such end mark, so loops over this array must stop at its size as well as
    // skip entries whose name is null.
    VarUnit units[kMostUnits];  // ended by a unit without a name where there are fewer
} kUnits[] = {
    {"time", {{"s", "seconds", 1}}},
    {"pitch", {{"down", "degrees, positive nose down", 1}, {"up", "degrees, positive nose up", -1}}},
    {"bank", {{"left", "degrees, positive left wing down", 1}, {"right", "degrees, positive right wing down", -1}}},
    {"heading", {kInDegrees}},
    {"airspeed", {kKnots, kKnotsFromKmh, kKnotsFromMs}},
    {"ground_speed",
     {{"fps", "feet per second", 1}, {"kt", "knots", kFpsPerKnot}, {"km/h", "kilometres per hour", kFpsPerKmh},
      {"m/s", "metres per second", kFeetPerMetre}}},
    {"vertical_speed",
     {{"fps", "feet per second", 1}, {"fpm", "feet per minute", 1.0 / 60}, {"m/s", "metres per second", kFeetPerMetre}}},
    {"altitude", {kFeet, kFeetFromMetres}},
    {"radio_height", {{"m", "metres", 1}, {"ft", "feet", kMetresPerFoot}}},
    {"ground_track", {kInRadians, kRadiansFromDegrees}},
    {"mach_raw", {{"raw", "Mach number times 2048", 1}, {"mach", "Mach number", 2048}}},
    {"wind_direction", {kInDegrees}},
    {"wind_speed", {kKnots, kKnotsFromKmh, kKnotsFromMs}},
    {"ap_airspeed", {kKnots, kKnotsFromKmh}},
    {"ap_altitude", {kFeet, kFeetFromMetres}},
    {"ap_heading", {kInDegrees}},
    {"nav_course", {kInDegrees}},
    {"bearing_pointer_angle", {kInDegrees}},
    // -1 (no DME) must stay -1: nautical miles alone.
    {"dme_distance", {{"nm", "nautical miles", 1}}},
    {"gps_distance", {{"m", "metres", 1}, {"nm", "nautical miles", kMetresPerNm}, {"km", "kilometres", 1000}}},
    {"gps_bearing", {kInRadians, kRadiansFromDegrees}},
    {"waypoint_bearing", {kInDegrees}},
    {"reference_heading", {kInDegrees}},
};

// Longer ways to write a unit, and the unit each means.
const struct {
    // Must be in lower case, because find_unit lowers the user's text before comparing.
    const char* written;
    // Must be a unit name that kUnits uses. It must not also appear as a written form in this
    // table: find_unit goes on through the rows after a replacement and would replace it a second
    // time.
    const char* unit;
} kUnitSpellings[] = {
    {"ft/s", "fps"},  {"ft/min", "fpm"}, {"knots", "kt"},  {"kts", "kt"},       {"kn", "kt"},
    {"kmh", "km/h"},  {"kph", "km/h"},   {"mps", "m/s"},   {"feet", "ft"},      {"metres", "m"},
    {"meters", "m"},  {"degrees", "deg"}, {"radians", "rad"}, {"seconds", "s"},
};

// Changes the letters A to Z alone, whatever the locale, so the bytes of a UTF-8 character pass
// through unaltered.
std::string lower_case(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Gives 0 to 15 for a digit in either case and -1 for any other character, which token_for_column
// takes as the end of its attempt to read a number.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The table is static, so the caller may keep the pointer and must not free it. The time column is
// not among the rows counted; it comes from time_column.
const NamedVar* named_vars(int* count) {
    *count = kVarCount;
    return kNamedVars;
}

const NamedVar& time_column() { return kTimeColumn; }

// Brings a header cell to the form in which the tables hold their names: "Ground-Speed" and
// "ground speed" both become "ground_speed". Nothing is trimmed or dropped, so the result is as
// long as the cell, and a unit in brackets has to be taken off with split_unit first.
std::string normalized_name(std::string_view header) {
    std::string name;
    name.reserve(header.size());
    for (char c : header) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Blanks and hyphens are replaced one for one, so two blanks in a row give two underscores
        // and match no name.
        if (c == ' ' || c == '-') c = '_';
        name += c;
    }
    return name;
}

// Accepts "Time" or "TIME" but no abbreviation: "t" and "timestamp" lead to a suggestion in
// nearest_names, not to a match.
bool is_time_column(std::string_view header) { return normalized_name(header) == kTimeColumn.name; }

// Tries the cell as a variable's name, then as a hexadecimal token. On false *token is left as it
// was. The time column gives false as well, so a caller has to ask is_time_column about it
// separately.
bool token_for_column(std::string_view header, uint32_t* token) {
    const std::string name = normalized_name(header);
    for (const NamedVar& v : kNamedVars) {
        if (name == v.name) {
            *token = v.token;
            return true;
        }
    }
    // Three to ten characters are "0x" with one to eight digits, the most that 32 bits hold, so
    // the shifts below cannot push a digit out. The cell itself is tested here, not its normalized
    // form.
    if (header.size() < 3 || header.size() > 10 || header[0] != '0' || (header[1] != 'x' && header[1] != 'X'))
        return false;
    uint32_t value = 0;
    for (size_t i = 2; i < header.size(); ++i) {
        const int d = hex_digit(header[i]);
        if (d < 0) return false;
        // Each digit moves the earlier ones up by four bits: for "0x4E" the value goes from 4 to 4
        // * 16 + 14 = 78, the token of pitch.
        value = value << 4 | static_cast<uint32_t>(d);
    }
    // 0 is the token of the time column and must not be reachable as a number.
    if (value == 0) return false;
    *token = value;
    // A token read as a number need not be in the table, so var_of_token and name_of_token may
    // still return null for it.
    return true;
}

// Returns a pointer into the static table, or null for a token without a name and for the time
// column's 0. Tokens must be unique in the table, as the first match wins.
const NamedVar* var_of_token(uint32_t token) {
    for (const NamedVar& v : kNamedVars)
        if (v.token == token) return &v;
    return nullptr;
}

// Lists the units in table order, the default first. The list is empty both for a variable that
// takes no unit and for a token without a name.
std::vector<VarUnit> units_of(uint32_t token) {
    const char* name = token == 0 ? kTimeColumn.name : name_of_token(token);
    std::vector<VarUnit> out;
    // Comparing a std::string with a null pointer below would be undefined, so a token without a
    // name leaves here.
    if (!name) return out;
    for (const auto& entry : kUnits)
        if (std::string(entry.name) == name)
            for (const VarUnit& u : entry.units)
                if (u.name) out.push_back(u);
    return out;
}

// Splits a cell such as "altitude [m]" into "altitude" and "m". Both results are views into the
// header, so its text must outlive them. False means the brackets are malformed; *name is then the
// whole cell and *unit is empty. Whether the name or the unit exists is not checked here:
// token_for_column and find_unit decide that.
bool split_unit(std::string_view header, std::string_view* name, std::string_view* unit) {
    size_t end = header.size();
    while (end > 0 && (header[end - 1] == ' ' || header[end - 1] == '\t')) --end;
    *name = header;
    *unit = {};
    if (end == 0 || header[end - 1] != ']') return true;  // no unit: the whole cell names the variable
    // The search runs backwards from the closing bracket, so the last opening bracket starts the
    // unit.
    const size_t open = header.rfind('[', end - 1);
    // Refuses a closing bracket without an opening one, empty brackets, and a second closing
    // bracket inside the unit. In "altitude [m]" end is 12 and open is 9, so end just reaches open
    // + 3, the least that leaves one character between the brackets.
    if (open == std::string_view::npos || end < open + 3 || header.find(']', open) != end - 1) return false;
    // Blanks between the name and the bracket belong to neither. A cell that is only "[m]" passes
    // with an empty name, which token_for_column then refuses.
    size_t name_end = open;
    while (name_end > 0 && (header[name_end - 1] == ' ' || header[name_end - 1] == '\t')) --name_end;
    *name = header.substr(0, name_end);
    *unit = header.substr(open + 1, end - 1 - (open + 1));
    return true;
}

// Looks up a unit as the user wrote it for the variable of this token, with 0 standing for time.
// The result points into the static table. Otherwise it is null and *why holds a message for the
// user; on success *why is not touched.
const VarUnit* find_unit(uint32_t token, std::string_view unit, std::string* why) {
    std::string wanted = lower_case(unit);
    // For text that is all blanks find_first_not_of gives npos; the minimum turns that into the
    // full length, so the text becomes empty.
    wanted.erase(0, std::min(wanted.size(), wanted.find_first_not_of(" \t")));
    while (!wanted.empty() && (wanted.back() == ' ' || wanted.back() == '\t')) wanted.pop_back();
    // The long form is replaced before the search, so "Knots" is lowered to "knots" and then found
    // as "kt".
    for (const auto& s : kUnitSpellings)
        if (wanted == s.written) wanted = s.unit;
    const char* name = token == 0 ? kTimeColumn.name : name_of_token(token);
    for (const auto& entry : kUnits) {
        // A token without a name passes over every row and ends at the message below, where its
        // number stands in for the name.
        if (!name || std::string(entry.name) != name) continue;
        for (const VarUnit& u : entry.units)
            if (u.name && wanted == u.name) return &u;
    }
    // An empty list means there is nothing to choose from, so the message says that no unit is
    // taken instead of offering one.
    const std::string choices = unit_choices(token);
    const std::string what = name ? std::string(name) : hex(token);
    if (choices.empty()) {
        *why = what + " takes no unit: its values are in the host's own (panel vars tells which)";
        return nullptr;
    }
    *why = what + " takes the units " + choices + ", not '" + std::string(unit) + "'";
    // The suggestion is sought only among this variable's units, and the first one a single edit
    // away is taken. A text of one character gets none, since one edit could turn it into any
    // one-letter unit.
    for (const VarUnit& u : units_of(token))
        if (wanted.size() > 1 && edit_distance(wanted, u.name) == 1) {
            *why += "; did you mean " + std::string(u.name) + "?";
            break;
        }
    return nullptr;
}

// For vertical_speed this gives "fps (the default), fpm, m/s". The result is empty for a variable
// without units, which find_unit uses as its test.
std::string unit_choices(uint32_t token) {
    std::string out;
    for (const VarUnit& u : units_of(token)) out += out.empty() ? std::string(u.name) + " (the default)" : ", " + std::string(u.name);
    return out;
}

// Null for a token outside the table, and for 0, though time has a name; callers that may hold
// time's token check for it first.
const char* name_of_token(uint32_t token) {
    const NamedVar* v = var_of_token(token);
    return v ? v->name : nullptr;
}

// True for the variables whose unit is kNotUsed, the two auxiliary words. The unit is compared as
// text, not by pointer. A token without a name gives false, as nothing is known of its use.
bool value_unused(uint32_t token) {
    const NamedVar* v = var_of_token(token);
    return v && std::string(v->unit) == kNotUsed;
}

// Gives name, token and unit for a message, or the token alone where the table has no name for it.
std::string describe_token(uint32_t token) {
    const NamedVar* v = var_of_token(token);
    return v ? std::string(v->name) + " (" + hex(token) + ", " + v->unit + ")" : hex(token);
}

// Collects candidates with a score and returns the best ones first. An abbreviation scores 0, a
// misspelling scores its number of edits, and a partial match scores one more than the edits
// allowed, so it ranks behind the misspellings. The names returned are static text, and the list
// is empty when nothing is near.
std::vector<std::string> nearest_names(std::string_view header, int at_most) {
    const std::string wanted = normalized_name(header);
    struct Candidate {
        int score;  // smaller is nearer
        int order;  // table order breaks ties
        const char* name;
    };
    std::vector<Candidate> found;
    // Nothing is near a cell much longer than any name.
    if (wanted.size() > 64) return {};
    auto consider = [&](const char* name, int score, int order) {
        for (Candidate& c : found) {
            if (c.name == name) {
                c.score = std::min(c.score, score);
                return;
            }
        }
        found.push_back(Candidate{score, order, name});
    };
    // Without this an empty cell could be measured against the names as if it were a misspelling.
    if (wanted.empty()) return {};
    // The order -1 puts the meaning of an abbreviation ahead of any table entry with the same
    // score: "track" offers ground_track first.
    for (const auto& a : kAbbreviations)
        if (wanted == a.abbreviation) consider(a.name, 0, -1);
    // The loop runs one step past the table to take in the time column, which is therefore last
    // among equal scores.
    for (int i = 0; i <= kVarCount; ++i) {
        const char* name = i < kVarCount ? kNamedVars[i].name : kTimeColumn.name;
        const std::string candidate = name;
        // A few edits, fewer for short names, where one edit changes much.
        const int limit = wanted.size() <= 4 ? 1 : wanted.size() <= 8 ? 2 : 3;
        // "altitide" has 8 letters, so 2 edits are allowed; it is 1 edit from altitude and scores
        // 1. "gps_dist" also has a limit of 2 and lies inside gps_distance, so it scores 3 as a
        // partial match.
        const int distance = edit_distance(wanted, candidate);
        if (distance <= limit) consider(name, distance, i);
        // A part of the name ("speed", "gps_dist") or the name inside a longer cell ("pitch_deg").
        if (wanted.size() >= 3 && (candidate.find(wanted) != std::string::npos || wanted.find(candidate) == 0))
            consider(name, limit + 1, i);
    }
    // The table order as second key keeps the suggestions the same from run to run, which
    // std::sort alone does not promise for equal scores.
    std::sort(found.begin(), found.end(), [](const Candidate& l, const Candidate& r) {
        return l.score != r.score ? l.score < r.score : l.order < r.order;
    });
    std::vector<std::string> names;
    // The cut comes after the sort, so it is the furthest candidates that are left out.
    for (const Candidate& c : found)
        if (static_cast<int>(names.size()) < at_most) names.push_back(c.name);
    return names;
}

// Turns the nearest names into a question to append to an error message. It is empty when there is
// no suggestion.
std::string did_you_mean(std::string_view header) {
    const std::vector<std::string> names = nearest_names(header);
    if (names.empty()) return "";
    std::string out = "did you mean ";
    for (size_t i = 0; i < names.size(); ++i) {
        // Before the last name comes " or ", before the others a comma: three names read "a, b or
        // c", two read "a or b".
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out + "?";
}

