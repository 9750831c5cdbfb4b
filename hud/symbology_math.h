// symbology_math.h - the small numeric rules the HUD symbology callbacks share.
//
// Limits are explicit comparisons that replace a value beyond a bound by the
// bound; a NaN fails every comparison and so passes through unchanged.
// Integer parts follow the module's one float-to-integer rule
// (to_whole_i32: truncation toward zero, 0x80000000 for NaN and for values
// outside the 32-bit range), so no double is ever converted out of range.
#pragma once

#include <cstdint>
#include <cstring>

#include "module_support/text_format.h"

// v below lo becomes lo, v above hi becomes hi; anything else is kept.
inline double limit_between(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// v limited to -bound..+bound.
inline double limit_to(double v, double bound) { return limit_between(v, -bound, bound); }

// The integer part of v, truncated toward zero.
inline double integer_part(double v) { return to_whole_i32(v); }

// Whether the two doubles have the same 64-bit pattern (no NaN or
// signed-zero leniency, unlike ==).
inline bool same_bits(double a, double b) {
    uint64_t bits_a;
    uint64_t bits_b;
    std::memcpy(&bits_a, &a, sizeof bits_a);
    std::memcpy(&bits_b, &b, sizeof bits_b);
    return bits_a == bits_b;
}
