// resources_test.cpp - qelmora.gau, loaded under Wine as the simulator loads
// it, carries every bitmap as a US English RT_BITMAP resource with its size
// and depth, and the resource is the committed file's bitmap.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/loaded_module.h"

namespace {

// Loads the built module and checks its bitmap resources against the table below, in both
// directions. The first test walks the table, looks each id up in the module, checks the header
// fields and then compares the resource with the committed file byte for byte. The second
// enumerates the bitmap resources that the module really has and expects just the ids of the
// table. A bitmap added to or removed from the module therefore needs the same change in the
// table.
struct Expected {
    uint32_t id;
    const char* file;
    int width, height, bits;
};

// Every HUD bitmap: id, file, size, bit depth.
constexpr Expected kBitmaps[] = {
    {0x2000, "2000_hud_background.bmp", 1024, 768, 8},
    {0x2002, "2002_bank_scale.bmp", 85, 24, 8},
    {0x2004, "2004_bank_pointer.bmp", 13, 10, 8},
    {0x2006, "2006_aircraft_reference.bmp", 83, 13, 8},
    {0x2008, "2008_slip_indicator.bmp", 27, 11, 8},
    {0x2010, "2010_wind_arrow.bmp", 31, 31, 8},
    {0x2012, "2012_compass_rose.bmp", 139, 139, 8},
    {0x2013, "2013_compass_rose_mask.bmp", 155, 101, 24},
    {0x2015, "2015_heading_bug.bmp", 155, 155, 8},
    {0x2016, "2016_heading_bug_mask.bmp", 155, 101, 8},
    {0x2018, "2018_track_pointer.bmp", 155, 155, 8},
    {0x2019, "2019_track_pointer_mask.bmp", 155, 101, 24},
    {0x2021, "2021_course_pointer.bmp", 139, 139, 8},
    {0x2022, "2022_course_pointer_mask.bmp", 155, 101, 24},
    {0x2024, "2024_course_deviation_bar.bmp", 139, 139, 8},
    {0x2025, "2025_course_deviation_bar_mask.bmp", 155, 101, 24},
    {0x2027, "2027_bearing_pointer.bmp", 155, 155, 8},
    {0x2028, "2028_bearing_pointer_mask.bmp", 155, 101, 24},
    {0x2030, "2030_speed_tape.bmp", 54, 1324, 8},
    {0x2031, "2031_speed_tape_mask.bmp", 62, 191, 8},
    {0x2033, "2033_speed_drum_ones.bmp", 17, 238, 8},
    {0x2034, "2034_speed_drum_ones_mask.bmp", 17, 38, 8},
    {0x2036, "2036_speed_drum_tens.bmp", 17, 221, 8},
    {0x2037, "2037_speed_drum_tens_mask.bmp", 17, 21, 8},
    {0x2040, "2040_digit_drum.bmp", 17, 221, 8},
    {0x2041, "2041_digit_drum_mask.bmp", 15, 21, 8},
    {0x2043, "2043_speed_bug.bmp", 8, 7, 8},
    {0x2045, "2045_pitch_ladder.bmp", 551, 4341, 8},
    {0x2046, "2046_pitch_ladder_mask.bmp", 383, 343, 8},
    {0x2048, "2048_horizon_heading_scale.bmp", 7449, 363, 8},
    {0x2049, "2049_horizon_heading_scale_mask.bmp", 383, 343, 8},
    {0x2051, "2051_unused_bug_mark_mask.bmp", 403, 343, 8},
    {0x2052, "2052_unused_mask.bmp", 383, 343, 8},
    {0x2054, "2054_unused_heading_bug.bmp", 767, 343, 8},
    {0x2055, "2055_unused_heading_bug_mask.bmp", 383, 343, 8},
    {0x2057, "2057_unused_arrow.bmp", 767, 343, 8},
    {0x2058, "2058_unused_arrow_mask.bmp", 383, 343, 8},
    {0x2060, "2060_flight_path_vector.bmp", 767, 343, 8},
    {0x2061, "2061_flight_path_vector_mask.bmp", 383, 343, 8},
    {0x2063, "2063_unused_short_ladder.bmp", 351, 1121, 8},
    {0x2064, "2064_unused_short_ladder_mask.bmp", 383, 343, 8},
    {0x2066, "2066_altitude_tape.bmp", 74, 10390, 8},
    {0x2067, "2067_altitude_tape_mask.bmp", 84, 191, 8},
    {0x2070, "2070_altitude_drum_ten_thousands.bmp", 17, 221, 8},
    {0x2071, "2071_altitude_drum_ten_thousands_mask.bmp", 15, 21, 8},
    {0x2073, "2073_altitude_drum_tens.bmp", 22, 97, 8},
    {0x2074, "2074_altitude_drum_tens_mask.bmp", 22, 37, 8},
    {0x2076, "2076_altitude_bug.bmp", 8, 7, 8},
    {0x2078, "2078_glideslope_scale.bmp", 11, 71, 8},
    {0x2080, "2080_glideslope_pointer.bmp", 12, 11, 8},
    {0x2082, "2082_primary_guidance_cue.bmp", 767, 343, 8},
    {0x2083, "2083_primary_guidance_cue_mask.bmp", 383, 343, 8},
    {0x2085, "2085_approach_pitch_ladder.bmp", 631, 4341, 8},
    {0x2086, "2086_approach_pitch_ladder_mask.bmp", 561, 353, 8},
    {0x2088, "2088_approach_horizon_heading_scale.bmp", 7449, 563, 8},
    {0x2089, "2089_approach_horizon_heading_scale_mask.bmp", 561, 353, 8},
    {0x2091, "2091_localizer_line.bmp", 767, 343, 8},
    {0x2092, "2092_localizer_line_mask.bmp", 383, 343, 8},
    {0x2094, "2094_glideslope_reference_line.bmp", 767, 343, 8},
    {0x2095, "2095_glideslope_reference_line_mask.bmp", 383, 343, 8},
    {0x2097, "2097_approach_guidance_cue.bmp", 767, 343, 8},
    {0x2098, "2098_approach_guidance_cue_mask.bmp", 551, 353, 8},
};

// MAKELANGID puts the sublanguage above the low ten bits: 0x09 for English and 0x01 for US give
// 0x0409, the pair that the resource script sets with its LANGUAGE line.
const WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::vector<char> file_bytes(const char* file) {
    std::ifstream in(std::string(HUD_BITMAPS) + "/" + file, std::ios::binary);
    // An unreadable file yields an empty vector; the size check in the test turns that into a
    // failure.
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Called by EnumResourceNamesA once for each resource name. `out` carries the address of the
// caller's vector, and returning TRUE asks for the next name.
BOOL CALLBACK collect_id(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    // For a numbered resource the pointer's value is the id itself and must not be read as a
    // string. Resources with text names are passed over.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<uintptr_t>*>(out)->push_back(uintptr_t(name));
    return TRUE;
}

TEST(HudResources, EveryBitmapIsAUsEnglishBitmapResourceOfItsSizeAndDepth) {
    LoadedModule m(QELMORA_GAU);
    ASSERT_TRUE(m.ok()) << m.error();
    const HMODULE module = static_cast<HMODULE>(m.handle());
    for (const Expected& e : kBitmaps) {
        // The type is written as a number because RT_BITMAP follows the UNICODE setting, while
        // this call takes the ANSI form.
        HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(2) /* RT_BITMAP */, MAKEINTRESOURCEA(e.id), kUsEnglish);
        ASSERT_NE(found, nullptr) << std::hex << e.id;
        // The pointer leads into the loaded module's own memory: it needs no freeing, but it is
        // good only while the module stays loaded.
        const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(info, nullptr) << std::hex << e.id;
        // The size of a plain BITMAPINFOHEADER. Later header versions are longer and would give
        // another number here.
        EXPECT_EQ(info->biSize, 40u) << std::hex << e.id;
        EXPECT_EQ(info->biWidth, e.width) << std::hex << e.id;
        EXPECT_EQ(info->biHeight, e.height) << std::hex << e.id << " (positive: bottom-up)";
        EXPECT_EQ(info->biBitCount, e.bits) << std::hex << e.id;
        // BI_RGB means uncompressed pixels.
        EXPECT_EQ(info->biCompression, DWORD(BI_RGB)) << std::hex << e.id;
        // The resource is the file without its 14-byte file header.
        const std::vector<char> file = file_bytes(e.file);
        // Has to come before the subtractions below: sizes are unsigned, so a file of fewer than
        // 14 bytes would wrap round to a huge length.
        ASSERT_GT(file.size(), 14u) << e.file;
        // An ASSERT, since memcmp below must not run past the end of a shorter resource. A file of
        // 3190 bytes calls for a resource of 3176.
        ASSERT_EQ(SizeofResource(module, found), file.size() - 14) << e.file;
        // Covers the header, any palette and the pixels together, so it also catches differences
        // that the field checks above do not look at.
        EXPECT_EQ(std::memcmp(info, file.data() + 14, file.size() - 14), 0) << e.file;
    }
}

TEST(HudResources, NoOtherBitmapResources) {
    LoadedModule m(QELMORA_GAU);
    ASSERT_TRUE(m.ok()) << m.error();
    std::vector<uintptr_t> ids;
    EnumResourceNamesA(static_cast<HMODULE>(m.handle()), MAKEINTRESOURCEA(2), collect_id, LONG_PTR(&ids));
    std::vector<uintptr_t> expected;
    for (const Expected& e : kBitmaps) expected.push_back(e.id);
    // The order counts as well. A module's resource directory lists numbered entries in ascending
    // order, so the table has to stay sorted by id.
    EXPECT_EQ(ids, expected);
}

}  // namespace
