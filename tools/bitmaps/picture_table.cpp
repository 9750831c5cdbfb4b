// picture_table.cpp - every bitmap of both modules: id, file, depth, drawing.
#include "pictures.h"
#include "shapes.h"

namespace bitmaps {
namespace {

// The plain mask windows of the compass group and the attitude group.
Canvas compass_window() { return plain_window(155, 101); }
// The size is bound into a function because the draw member of Picture takes no arguments. This
// window serves as the mask of the pitch ladder, the horizon heading scale, the flight path
// vector, the primary guidance cue and several other hud rows below. Changing 383 x 343 therefore
// resizes the masks of them all together, and any drawing that must match its mask in size has to
// change in the same step.
Canvas normal_window() { return plain_window(383, 343); }
// Shared by the masks of the approach pitch ladder (0x2086) and the approach horizon heading scale
// (0x2089). The mask of the approach guidance cue, 0x2098, is 551 wide instead of 561, so it can't
// use this function and gets a lambda of its own in its row.
Canvas approach_window() { return plain_window(561, 353); }

}  // namespace

// An id is unique only together with its folder: 0x2000 stands once under "gps" and once under
// "hud", so a lookup must compare both. Keep the rows of a module in rising id order, as
// pictures.h promises. In the hud rows the file name begins with the id's four hex digits, and
// where a picture has a mask, the mask's id is one higher, as with 0x2012 and 0x2013. A lambda in
// the last column must capture nothing, or it won't convert to the plain function pointer. The
// extern declaration in pictures.h gives this const array external linkage.
const Picture kPictures[] = {
    {0x1000, "gps", "dial_face.bmp", 8, draw_gps_dial_face},
    {0x2000, "gps", "index_mark.bmp", 8, draw_gps_index_mark},
    {0x3000, "gps", "bearing_needle.bmp", 8, draw_gps_bearing_needle},
    {0x2000, "hud", "2000_hud_background.bmp", 8, draw_hud_background},
    {0x2002, "hud", "2002_bank_scale.bmp", 8, draw_bank_scale},
    {0x2004, "hud", "2004_bank_pointer.bmp", 8, draw_bank_pointer},
    {0x2006, "hud", "2006_aircraft_reference.bmp", 8, draw_aircraft_reference},
    {0x2008, "hud", "2008_slip_indicator.bmp", 8, draw_slip_indicator},
    {0x2010, "hud", "2010_wind_arrow.bmp", 8, draw_wind_arrow},
    {0x2012, "hud", "2012_compass_rose.bmp", 8, draw_compass_rose},
    {0x2013, "hud", "2013_compass_rose_mask.bmp", 24, compass_window},
    {0x2015, "hud", "2015_heading_bug.bmp", 8, draw_heading_bug},
    {0x2016, "hud", "2016_heading_bug_mask.bmp", 8, draw_heading_bug_mask},
    {0x2018, "hud", "2018_track_pointer.bmp", 8, draw_track_pointer},
    {0x2019, "hud", "2019_track_pointer_mask.bmp", 24, compass_window},
    {0x2021, "hud", "2021_course_pointer.bmp", 8, draw_course_pointer},
    {0x2022, "hud", "2022_course_pointer_mask.bmp", 24, compass_window},
    {0x2024, "hud", "2024_course_deviation_bar.bmp", 8, draw_course_deviation_bar},
    {0x2025, "hud", "2025_course_deviation_bar_mask.bmp", 24, compass_window},
    {0x2027, "hud", "2027_bearing_pointer.bmp", 8, draw_bearing_pointer},
    {0x2028, "hud", "2028_bearing_pointer_mask.bmp", 24, compass_window},
    {0x2030, "hud", "2030_speed_tape.bmp", 8, draw_speed_tape},
    {0x2031, "hud", "2031_speed_tape_mask.bmp", 8, draw_speed_tape_mask},
    {0x2033, "hud", "2033_speed_drum_ones.bmp", 8, draw_speed_drum_ones},
    {0x2034, "hud", "2034_speed_drum_ones_mask.bmp", 8, draw_speed_drum_ones_mask},
    {0x2036, "hud", "2036_speed_drum_tens.bmp", 8, draw_speed_drum_tens},
    {0x2037, "hud", "2037_speed_drum_tens_mask.bmp", 8, [] { return plain_window(17, 21); }},
    {0x2040, "hud", "2040_digit_drum.bmp", 8, draw_digit_drum},
    {0x2041, "hud", "2041_digit_drum_mask.bmp", 8, [] { return plain_window(15, 21); }},
    {0x2043, "hud", "2043_speed_bug.bmp", 8, draw_speed_bug},
    {0x2045, "hud", "2045_pitch_ladder.bmp", 8, draw_pitch_ladder},
    {0x2046, "hud", "2046_pitch_ladder_mask.bmp", 8, normal_window},
    {0x2048, "hud", "2048_horizon_heading_scale.bmp", 8, draw_horizon_heading_scale},
    {0x2049, "hud", "2049_horizon_heading_scale_mask.bmp", 8, normal_window},
    {0x2051, "hud", "2051_unused_bug_mark_mask.bmp", 8, draw_unused_bug_mark_mask},
    {0x2052, "hud", "2052_unused_mask.bmp", 8, normal_window},
    {0x2054, "hud", "2054_unused_heading_bug.bmp", 8, draw_unused_heading_bug_sprite},
    {0x2055, "hud", "2055_unused_heading_bug_mask.bmp", 8, normal_window},
    {0x2057, "hud", "2057_unused_arrow.bmp", 8, draw_unused_arrow_sprite},
    {0x2058, "hud", "2058_unused_arrow_mask.bmp", 8, normal_window},
    {0x2060, "hud", "2060_flight_path_vector.bmp", 8, draw_flight_path_vector},
    {0x2061, "hud", "2061_flight_path_vector_mask.bmp", 8, normal_window},
    {0x2063, "hud", "2063_unused_short_ladder.bmp", 8, draw_unused_short_ladder},
    {0x2064, "hud", "2064_unused_short_ladder_mask.bmp", 8, normal_window},
    {0x2066, "hud", "2066_altitude_tape.bmp", 8, draw_altitude_tape},
    {0x2067, "hud", "2067_altitude_tape_mask.bmp", 8, draw_altitude_tape_mask},
    {0x2070, "hud", "2070_altitude_drum_ten_thousands.bmp", 8, draw_altitude_drum_ten_thousands},
    {0x2071, "hud", "2071_altitude_drum_ten_thousands_mask.bmp", 8, draw_altitude_drum_ten_thousands_mask},
    {0x2073, "hud", "2073_altitude_drum_tens.bmp", 8, draw_altitude_drum_tens},
    {0x2074, "hud", "2074_altitude_drum_tens_mask.bmp", 8, [] { return plain_window(22, 37); }},
    {0x2076, "hud", "2076_altitude_bug.bmp", 8, draw_altitude_bug},
    {0x2078, "hud", "2078_glideslope_scale.bmp", 8, draw_glideslope_scale},
    {0x2080, "hud", "2080_glideslope_pointer.bmp", 8, draw_glideslope_pointer},
    {0x2082, "hud", "2082_primary_guidance_cue.bmp", 8, draw_primary_guidance_cue},
    {0x2083, "hud", "2083_primary_guidance_cue_mask.bmp", 8, normal_window},
    {0x2085, "hud", "2085_approach_pitch_ladder.bmp", 8, draw_approach_pitch_ladder},
    {0x2086, "hud", "2086_approach_pitch_ladder_mask.bmp", 8, approach_window},
    {0x2088, "hud", "2088_approach_horizon_heading_scale.bmp", 8, draw_approach_horizon_heading_scale},
    {0x2089, "hud", "2089_approach_horizon_heading_scale_mask.bmp", 8, approach_window},
    {0x2091, "hud", "2091_localizer_line.bmp", 8, draw_localizer_line},
    {0x2092, "hud", "2092_localizer_line_mask.bmp", 8, normal_window},
    {0x2094, "hud", "2094_glideslope_reference_line.bmp", 8, draw_glideslope_reference_line},
    {0x2095, "hud", "2095_glideslope_reference_line_mask.bmp", 8, normal_window},
    {0x2097, "hud", "2097_approach_guidance_cue.bmp", 8, draw_approach_guidance_cue},
    {0x2098, "hud", "2098_approach_guidance_cue_mask.bmp", 8, [] { return plain_window(551, 353); }},
};
// Worked out from the array, so adding or removing a row needs no second edit. It has to stay in
// this file, below the table: pictures.h declares the array without a bound, and sizeof can't be
// applied to it there. Other files need this count to know where the rows end, since the table has
// no closing sentinel row.
const int kPictureCount = int(sizeof kPictures / sizeof kPictures[0]);

}  // namespace bitmaps
