// pictures.h - the table of every bitmap the drawing program writes: its
// resource id, file, bit depth and the function that draws it.
#pragma once

#include <cstdint>

#include "canvas.h"

namespace bitmaps {

// The colours of the instruments.
namespace colour {
constexpr Rgb see_through{0, 0, 0};
constexpr Rgb window{1, 1, 1};
constexpr Rgb symbol{70, 253, 99};       // the HUD symbol green
constexpr Rgb symbol_dim{66, 241, 95};   // heading bug, track and bearing pointers
constexpr Rgb tick_five{68, 247, 97};    // heading scales' 5-degree ticks
constexpr Rgb label_light{116, 237, 95}; // a few speed tape label pixels
constexpr Rgb gps_face{12, 12, 12};
constexpr Rgb gps_text{117, 101, 97};
constexpr Rgb gps_index{162, 150, 150};
}  // namespace colour

struct Picture {
    uint32_t id;
    const char* folder;  // "hud" or "gps"
    const char* file;    // file name inside <folder>/bitmaps/
    int bits;            // 8 or 24
    Canvas (*draw)();
};

// Every picture, in resource id order within each module.
extern const Picture kPictures[];
extern const int kPictureCount;

// Drawing functions, one per picture.
Canvas draw_gps_dial_face();
Canvas draw_gps_bearing_needle();
Canvas draw_gps_index_mark();
Canvas draw_aircraft_reference();
Canvas draw_altitude_bug();
Canvas draw_altitude_drum_ten_thousands();
Canvas draw_altitude_drum_ten_thousands_mask();
Canvas draw_altitude_drum_tens();
Canvas draw_altitude_tape();
Canvas draw_altitude_tape_mask();
Canvas draw_approach_guidance_cue();
Canvas draw_approach_horizon_heading_scale();
Canvas draw_approach_pitch_ladder();
Canvas draw_bank_pointer();
Canvas draw_bank_scale();
Canvas draw_bearing_pointer();
Canvas draw_compass_rose();
Canvas draw_course_deviation_bar();
Canvas draw_course_pointer();
Canvas draw_digit_drum();
Canvas draw_flight_path_vector();
Canvas draw_glideslope_pointer();
Canvas draw_glideslope_reference_line();
Canvas draw_glideslope_scale();
Canvas draw_heading_bug();
Canvas draw_heading_bug_mask();
Canvas draw_horizon_heading_scale();
Canvas draw_hud_background();
Canvas draw_localizer_line();
Canvas draw_pitch_ladder();
Canvas draw_primary_guidance_cue();
Canvas draw_slip_indicator();
Canvas draw_speed_bug();
Canvas draw_speed_drum_ones();
Canvas draw_speed_drum_ones_mask();
Canvas draw_speed_drum_tens();
Canvas draw_speed_tape();
Canvas draw_speed_tape_mask();
Canvas draw_track_pointer();
Canvas draw_unused_arrow_sprite();
Canvas draw_unused_bug_mark_mask();
Canvas draw_unused_heading_bug_sprite();
Canvas draw_unused_short_ladder();
Canvas draw_wind_arrow();

// Shapes that appear in more than one picture.
void draw_heading_bug_shape(Canvas& c, int x, int y, Rgb colour);
void draw_heading_index(Canvas& c, int x, int y, int tip_y, Rgb colour);

}  // namespace bitmaps
