// var_names.h - the host variables a flight file may name: the one table of
// their names, tokens, units, sign conventions, typical values, the module
// elements that read them and how a time-stamped flight fills the frames
// between two of its rows.
//
// A flight's header names each column either by the variable name the
// instruments use (`pitch`, `gps_distance`, ...; in any case, with spaces or
// underscores) or by its host token written in hex (`0x4E`), or is the
// `time` column. token_for_column() turns a name or token into the token;
// nearest_names() suggests names for a misspelt one. `panel vars` and the
// README's table are made from this table (var_reference.h).
//
// A column may name the unit its values are in after the name, in square
// brackets (`vertical_speed[fpm]`, `pitch[up]`): units_of() lists the
// units each variable takes, the host's own first, which is also what a
// column without a unit is in; the reader turns every value into the host's
// unit as it reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a time-stamped flight finds a value between two of its rows.
enum class Between : uint8_t {
    Linear,           // on the straight line between the two values
    LinearUntilNone,  // the same, but -1 (none) is held, not interpolated from or to
    Degrees,          // a direction in degrees: the short way round, kept in 0..360
    Radians,          // a direction in radians: the short way round, kept in 0..2 pi
    Held,             // a flag, state or selection: the earlier row's value until the next row
};

struct NamedVar {
    const char* name;
    uint32_t token;        // 0 for the time column, which is no host variable
    const char* unit;
    const char* meaning;   // what it is, with its sign convention
    const char* typical;   // the values a flight usually gives
    const char* read_by;   // which module elements read it (by the modules' element names)
    Between between;
};

// A unit a column may name: a value v in it is v * to_host in the host's unit.
struct VarUnit {
    const char* name;   // as a header writes it, in any case: "fpm"
    const char* words;  // "feet per minute"
    double to_host;
};

// Every named host variable, one entry per name, in the order of the reference.
const NamedVar* named_vars(int* count);

// The time column: seconds, which makes a flight's rows time-stamped.
const NamedVar& time_column();

// The name as a header cell gives it, made comparable: lower case, blanks
// and hyphens as underscores.
std::string normalized_name(std::string_view header);

// Whether a header cell names the time column.
bool is_time_column(std::string_view header);

// The token for a column header: a known name (in any case), or "0x"
// followed by 1 to 8 hex digits (token 0 is refused: it names no variable).
// False otherwise (the time column included).
bool token_for_column(std::string_view header, uint32_t* token);

// The table entry of a token, or null when it has none.
const NamedVar* var_of_token(uint32_t token);

// The units a column of the token (0: the time column) may name, the
// host's own first; none for a token without a table entry or whose values
// are codes, flags or host units without a name.
std::vector<VarUnit> units_of(uint32_t token);

// A header cell split into its variable and its unit: "vertical_speed[fpm]"
// gives "vertical_speed" and "fpm", "pitch" gives "pitch" and "". False
// when the cell ends in ']' without a unit in one pair of brackets before it.
bool split_unit(std::string_view header, std::string_view* name, std::string_view* unit);

// The unit `unit` (any case; a few long forms such as "ft/min" and "knots"
// too) of a column of `token`; null, with *why saying which units the
// variable takes, when it takes no such unit.
const VarUnit* find_unit(uint32_t token, std::string_view unit, std::string* why);

// "fps (the default), fpm, m/s", or "" for a token that takes none.
std::string unit_choices(uint32_t token);

// The name of a token, or null when it has none.
const char* name_of_token(uint32_t token);

// Whether no element uses the token's value (a record carries it all the
// same): dme_aux and gps_aux. A flight need not give it.
bool value_unused(uint32_t token);

// "pitch (0x4E, degrees)", or "0x1234" for a token without a name.
std::string describe_token(uint32_t token);

// Up to `at_most` names (the time column included) nearest to an unknown
// header cell, nearest first: small misspellings, names containing it and
// common abbreviations (hdg, alt, ias, vs, roll, ...). Empty when none is near.
std::vector<std::string> nearest_names(std::string_view header, int at_most = 3);

// "did you mean bank?", "did you mean airspeed, ground_speed or
// vertical_speed?", or "" when no name is near.
std::string did_you_mean(std::string_view header);


// Tokens the panel gives a meaning to beyond answering LookupVar.
namespace var_token {
constexpr uint32_t pitch = 0x4E;
constexpr uint32_t bank = 0x50;
constexpr uint32_t ap_airspeed = 0x74;
constexpr uint32_t gps_flags = 0x33B;
}  // namespace var_token

// Whether the host keeps the token's value as a whole number in the value's
// eight bytes (a 64-bit integer) rather than as a 64-bit float. The GPS
// flags word is one: the HUD tests its lowest byte, 0xFF for no waypoint.
// (Inline: every LookupVar asks.)
inline bool stored_as_integer(uint32_t token) { return token == var_token::gps_flags; }
