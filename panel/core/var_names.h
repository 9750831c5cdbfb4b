// var_names.h - the host variables a flight file may name, by name or token.
//
// A flight's header names each column either by the variable name the
// instruments use (`pitch`, `gps_distance`, ...) or by its host token
// written in hex (`0x4E`). token_for_column() turns either into the token.
#pragma once

#include <cstdint>
#include <string_view>

struct NamedVar {
    const char* name;
    uint32_t token;
};

// Every named variable, one entry per name.
const NamedVar* named_vars(int* count);

// The token for a column header: a known name, or "0x" followed by 1 to 8
// hex digits (token 0 is refused: it names no variable). False otherwise.
bool token_for_column(std::string_view header, uint32_t* token);

// The name of a token, or null when it has none.
const char* name_of_token(uint32_t token);

// Whether the host keeps the token's value as a whole number in the value's
// eight bytes (a 64-bit integer) rather than as a 64-bit float. The GPS
// flags word is one: the HUD tests its lowest byte, 0xFF for no waypoint.
bool stored_as_integer(uint32_t token);

// Tokens the panel gives a meaning to beyond answering LookupVar.
namespace var_token {
constexpr uint32_t pitch = 0x4E;
constexpr uint32_t bank = 0x50;
constexpr uint32_t ap_airspeed = 0x74;
constexpr uint32_t gps_flags = 0x33B;
}  // namespace var_token
