// callbacks.h - every value callback of the HUD's elements, by the element
// (or elements) it serves. The catalogue points its records at these.
#pragma once

#include "interface/element.h"

// Attitude and flight-path symbology (attitude.cpp)
double GAUGE_CALL bank_pointer_value(Element* e);
double GAUGE_CALL slip_indicator_value(Element* e);
double GAUGE_CALL ladder_pitch_y(Element* e);  // pitch ladders and heading scales: y
double GAUGE_CALL heading_scale_x(Element* e);  // both heading scales: x
double GAUGE_CALL flight_path_vector_x(Element* e);
double GAUGE_CALL flight_path_vector_y(Element* e);
double GAUGE_CALL localizer_line_x(Element* e);
double GAUGE_CALL localizer_line_y(Element* e);
double GAUGE_CALL glideslope_reference_line_x(Element* e);
double GAUGE_CALL glideslope_reference_line_y(Element* e);
double GAUGE_CALL primary_guidance_cue_x(Element* e);
double GAUGE_CALL primary_guidance_cue_y(Element* e);
double GAUGE_CALL approach_guidance_cue_x(Element* e);
double GAUGE_CALL approach_guidance_cue_y(Element* e);

// Speed and altitude tapes, drums and bugs (scales.cpp)
double GAUGE_CALL speed_tape_y(Element* e);
double GAUGE_CALL speed_drum_ones_y(Element* e);
double GAUGE_CALL speed_drum_tens_y(Element* e);
double GAUGE_CALL speed_drum_hundreds_y(Element* e);
double GAUGE_CALL speed_bug_y(Element* e);
double GAUGE_CALL altitude_tape_y(Element* e);
double GAUGE_CALL altitude_drum_ten_thousands_y(Element* e);
double GAUGE_CALL altitude_drum_thousands_y(Element* e);
double GAUGE_CALL altitude_drum_hundreds_y(Element* e);
double GAUGE_CALL altitude_drum_tens_y(Element* e);
double GAUGE_CALL altitude_bug_y(Element* e);

// Compass and wind arrow (compass.cpp)
double GAUGE_CALL wind_arrow_value(Element* e);
double GAUGE_CALL track_pointer_angle(Element* e);
double GAUGE_CALL heading_bug_angle(Element* e);
double GAUGE_CALL course_pointer_angle(Element* e);  // course pointer and deviation bar: angle
double GAUGE_CALL course_deviation_bar_x(Element* e);

// Text readouts (readouts.cpp)
double GAUGE_CALL heading_readout_text(Element* e);
double GAUGE_CALL wind_speed_readout_text(Element* e);
double GAUGE_CALL mach_readout_text(Element* e);
double GAUGE_CALL ground_speed_label_text(Element* e);
double GAUGE_CALL ground_speed_readout_text(Element* e);
double GAUGE_CALL selected_heading_readout_text(Element* e);
double GAUGE_CALL course_readout_text(Element* e);
double GAUGE_CALL gps_distance_readout_text(Element* e);
double GAUGE_CALL dme_readout_text(Element* e);
double GAUGE_CALL vertical_speed_readout_text(Element* e);
double GAUGE_CALL selected_speed_readout_text(Element* e);
double GAUGE_CALL selected_altitude_readout_text(Element* e);
double GAUGE_CALL nav_source_readout_text(Element* e);
double GAUGE_CALL altitude_readout_text(Element* e);
double GAUGE_CALL radio_altitude_readout_text(Element* e);
double GAUGE_CALL airspeed_readout_text(Element* e);
double GAUGE_CALL approach_annunciator_text(Element* e);
