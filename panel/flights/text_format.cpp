// text_format.cpp - hex and %g texts.
#include "panel/flights/text_format.h"

#include <cstdio>

// Prints numbers through snprintf into stack buffers longer than either pattern's longest text.
std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

std::string number_text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
