// catalogue.h - the HUD gauge's 51 element records, in chain order.
//
// The chain starts at `gauge_element_list[0]` (hud_background, index 0) and
// follows each record's next_elements to approach_annunciator (index 50).
// The display modes address these records by element index only
// (element::Index, hud/indices.h); the records' names are here for the
// descriptor and for tests that call a callback on its own element.
#pragma once

#include "interface/element.h"
#include "interface/module.h"
#include "hud/indices.h"

// The HUD's one gauge descriptor, "qelmor" (descriptor.cpp).
extern GaugeDescriptor700 qelmor;

// The descriptor's element list: hud_background, then null.
extern Element* gauge_element_list[2];

namespace catalogue {
extern StaticImageElement hud_background;
extern NeedleElement bank_pointer;
extern NeedleElement slip_indicator;
extern StaticImageElement bank_scale;
extern StringElement heading_readout;
extern NeedleElement wind_arrow;
extern StringElement wind_speed_readout;
extern StaticImageElement aircraft_reference;
extern StringElement mach_readout;
extern StringElement ground_speed_label;
extern StringElement ground_speed_readout;
extern StringElement selected_heading_readout;
extern StringElement course_readout;
extern StringElement gps_distance_readout;
extern SpriteElement compass_rose;
extern SpriteElement track_pointer;
extern SpriteElement heading_bug;
extern SpriteElement course_pointer;
extern SpriteElement bearing_pointer;
extern SpriteElement course_deviation_bar;
extern StringElement dme_readout;
extern StringElement vertical_speed_readout;
extern MovingImageElement speed_tape;
extern MovingImageElement speed_drum_ones;
extern MovingImageElement speed_drum_tens;
extern MovingImageElement speed_drum_hundreds;
extern SliderElement speed_bug;
extern StringElement selected_speed_readout;
extern SpriteElement pitch_ladder;
extern SpriteElement horizon_heading_scale;
extern SpriteElement flight_path_vector;
extern MovingImageElement altitude_tape;
extern MovingImageElement altitude_drum_ten_thousands;
extern MovingImageElement altitude_drum_thousands;
extern MovingImageElement altitude_drum_hundreds;
extern MovingImageElement altitude_drum_tens;
extern StringElement selected_altitude_readout;
extern SliderElement altitude_bug;
extern IconElement glideslope_scale;
extern SliderElement glideslope_pointer;
extern SpriteElement primary_guidance_cue;
extern StringElement nav_source_readout;
extern SpriteElement approach_pitch_ladder;
extern SpriteElement approach_horizon_heading_scale;
extern SpriteElement localizer_line;
extern SpriteElement glideslope_reference_line;
extern SpriteElement approach_guidance_cue;
extern StringElement altitude_readout;
extern StringElement radio_altitude_readout;
extern StringElement airspeed_readout;
extern StringElement approach_annunciator;
}  // namespace catalogue
