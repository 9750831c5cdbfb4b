// catalogue.h - the HUD gauge's 51 element records, in chain order.
//
// The chain starts at `gauge_element_list[0]` (hud_background, index 0) and
// follows each record's next_elements to approach_annunciator (index 50).
// The display modes address these records by element index only; the names
// are here for the descriptor and for tests that call a callback on its own
// element.
#pragma once

#include "host/element.h"
#include "host/module.h"

// The HUD's one gauge descriptor, "qelmor" (descriptor.cpp).
extern GaugeDescriptor700 qelmor;

// The descriptor's element list: hud_background, then null.
extern Element* gauge_element_list[2];

constexpr int kHudElementCount = 51;

namespace catalogue {
extern StaticImageElement hud_background;            // 0
extern NeedleElement bank_pointer;                   // 1
extern NeedleElement slip_indicator;                 // 2
extern StaticImageElement bank_scale;                // 3
extern StringElement heading_readout;                // 4
extern NeedleElement wind_arrow;                     // 5
extern StringElement wind_speed_readout;             // 6
extern StaticImageElement aircraft_reference;        // 7
extern StringElement mach_readout;                   // 8
extern StringElement ground_speed_label;             // 9
extern StringElement ground_speed_readout;           // 10
extern StringElement selected_heading_readout;       // 11
extern StringElement course_readout;                 // 12
extern StringElement gps_distance_readout;           // 13
extern SpriteElement compass_rose;                   // 14
extern SpriteElement track_pointer;                  // 15
extern SpriteElement heading_bug;                    // 16
extern SpriteElement course_pointer;                 // 17
extern SpriteElement bearing_pointer;                // 18
extern SpriteElement course_deviation_bar;           // 19
extern StringElement dme_readout;                    // 20
extern StringElement vertical_speed_readout;         // 21
extern MovingImageElement speed_tape;                // 22
extern MovingImageElement speed_drum_ones;           // 23
extern MovingImageElement speed_drum_tens;           // 24
extern MovingImageElement speed_drum_hundreds;       // 25
extern SliderElement speed_bug;                      // 26
extern StringElement selected_speed_readout;         // 27
extern SpriteElement pitch_ladder;                   // 28
extern SpriteElement horizon_heading_scale;          // 29
extern SpriteElement flight_path_vector;             // 30
extern MovingImageElement altitude_tape;             // 31
extern MovingImageElement altitude_drum_ten_thousands;  // 32
extern MovingImageElement altitude_drum_thousands;   // 33
extern MovingImageElement altitude_drum_hundreds;    // 34
extern MovingImageElement altitude_drum_tens;        // 35
extern StringElement selected_altitude_readout;      // 36
extern SliderElement altitude_bug;                   // 37
extern IconElement glideslope_scale;                 // 38
extern SliderElement glideslope_pointer;             // 39
extern SpriteElement primary_guidance_cue;           // 40
extern StringElement nav_source_readout;             // 41
extern SpriteElement approach_pitch_ladder;          // 42
extern SpriteElement approach_horizon_heading_scale; // 43
extern SpriteElement localizer_line;                 // 44
extern SpriteElement glideslope_reference_line;      // 45
extern SpriteElement approach_guidance_cue;          // 46
extern StringElement altitude_readout;               // 47
extern StringElement radio_altitude_readout;         // 48
extern StringElement airspeed_readout;               // 49
extern StringElement approach_annunciator;           // 50
}  // namespace catalogue
