// text_format.h - numbers as the panel's messages and listings print them.
#pragma once

#include <cstdint>
#include <string>

// "0x4E"
std::string hex(uint32_t v);
// "%g": "0.48828", "1024", "1e+06"
std::string number_text(double v);
