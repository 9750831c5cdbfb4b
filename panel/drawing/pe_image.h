// pe_image.h - a quick look at a file's headers before it is loaded.
//
// Tells whether bytes are a 32-bit x86 Windows DLL (PE32, machine i386,
// the DLL characteristic), so that the panel can refuse anything else with
// a clear reason instead of a loader error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

bool is_pe32_dll(const uint8_t* data, size_t size, std::string* why);
