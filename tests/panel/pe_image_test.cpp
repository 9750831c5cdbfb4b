// pe_image_test.cpp - recognising a 32-bit x86 DLL by its headers.
#include <gtest/gtest.h>

#include <vector>

#include "panel/drawing/pe_image.h"

namespace {

// Only the fields the tests vary are filled in; the rest of the 512 bytes stay zero. Two-byte
// fields are stored low byte first.
std::vector<uint8_t> image(uint16_t machine, uint16_t characteristics, uint16_t magic) {
    std::vector<uint8_t> b(0x200, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The PE header's offset is stored at 0x3C. From 0x80, the machine follows at +4, the
    // characteristics at +0x16 and the magic at +0x18.
    b[0x3C] = 0x80;
    b[0x80] = 'P';
    b[0x81] = 'E';
    b[0x84] = static_cast<uint8_t>(machine);
    b[0x85] = static_cast<uint8_t>(machine >> 8);
    b[0x96] = static_cast<uint8_t>(characteristics);
    b[0x97] = static_cast<uint8_t>(characteristics >> 8);
    b[0x98] = static_cast<uint8_t>(magic);
    b[0x99] = static_cast<uint8_t>(magic >> 8);
    return b;
}

TEST(PeImage, AcceptsOnlyA32BitX86Dll) {
    // 0x2102 and 0x0102 differ only in 0x2000, the DLL bit. The machine and the magic must both be
    // 32-bit, so either one alone brings a refusal.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // null: accepted
    } cases[] = {
        {"dll", image(0x14C, 0x2102, 0x10B), nullptr},
        {"program", image(0x14C, 0x0102, 0x10B), "a program, not a library"},
        {"x64", image(0x8664, 0x2022, 0x20B), "another machine"},
        {"pe32+ magic", image(0x14C, 0x2102, 0x20B), "another machine"},
        {"text", std::vector<uint8_t>(100, 'a'), "no MZ header"},
        {"empty", {}, "no MZ header"},
    };
    for (const Case& c : cases) {
        std::string why;
        const bool ok = is_pe32_dll(c.bytes.data(), c.bytes.size(), &why);
        EXPECT_EQ(ok, c.reason == nullptr) << c.what;
        if (c.reason) {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        }
    }
}

TEST(PeImage, RefusesAPeOffsetOutsideTheFile) {
    std::vector<uint8_t> b = image(0x14C, 0x2102, 0x10B);
    // Together the two bytes make 0xFFF0 = 65520, far past the 512 bytes.
    b[0x3C] = 0xF0;
    b[0x3D] = 0xFF;
    std::string why;
    EXPECT_FALSE(is_pe32_dll(b.data(), b.size(), &why));
    EXPECT_NE(why.find("no PE header"), std::string::npos) << why;
}

}  // namespace
