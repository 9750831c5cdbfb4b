// pe_image.cpp - PE32 DLL header checks.
#include "panel/drawing/pe_image.h"

namespace {

// Built byte by byte, low byte first, so the address needs no alignment and the host's byte order
// does not matter.
uint32_t u32_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kMagicPe32 = 0x10B;

}  // namespace

bool is_pe32_dll(const uint8_t* data, size_t size, std::string* why) {
    // The size is tested first, so that empty or short data is not read; 64 bytes also cover the
    // offset field at 0x3C, whose last byte is 63.
    if (size < 64 || data[0] != 'M' || data[1] != 'Z') {
        *why = "not a PE32 DLL: no MZ header";
        return false;
    }
    const uint32_t pe = u32_at(data + 0x3C);
    // pe > size is tested first, so that size - pe cannot wrap. The 26 bytes reach through the
    // magic at pe + 24, the last field read.
    if (pe > size || size - pe < 24 + 2 || u32_at(data + pe) != 0x00004550) {
        *why = "not a PE32 DLL: no PE header";
        return false;
    }
    const uint16_t machine = u16_at(data + pe + 4);
    const uint16_t characteristics = u16_at(data + pe + 22);
    const uint16_t magic = u16_at(data + pe + 24);
    if (machine != kMachineI386 || magic != kMagicPe32) {
        *why = "not a PE32 DLL: built for another machine (not 32-bit x86)";
        return false;
    }
    if (!(characteristics & kCharacteristicDll)) {
        *why = "not a PE32 DLL: a program, not a library";
        return false;
    }
    return true;
}
