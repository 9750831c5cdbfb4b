// indices.h - how the HUD's elements and controls are numbered: each
// element's place along the chain from hud_background (0) to
// approach_annunciator (50), and each control's place among the mouse areas.
//
// The display modes hide and show elements by these indices, the catalogue
// links its records in this order and the descriptor lists its mouse areas
// in this order; tests, hosts and benchmarks that reach one element or
// control of the loaded module find it by them.
#pragma once

namespace element {
enum Index : int {
    hud_background,                  // 0
    bank_pointer,                    // 1
    slip_indicator,                  // 2
    bank_scale,                      // 3
    heading_readout,                 // 4
    wind_arrow,                      // 5
    wind_speed_readout,              // 6
    aircraft_reference,              // 7
    mach_readout,                    // 8
    ground_speed_label,              // 9
    ground_speed_readout,            // 10
    selected_heading_readout,        // 11
    course_readout,                  // 12
    gps_distance_readout,            // 13
    compass_rose,                    // 14
    track_pointer,                   // 15
    heading_bug,                     // 16
    course_pointer,                  // 17
    bearing_pointer,                 // 18
    course_deviation_bar,            // 19
    dme_readout,                     // 20
    vertical_speed_readout,          // 21
    speed_tape,                      // 22
    speed_drum_ones,                 // 23
    speed_drum_tens,                 // 24
    speed_drum_hundreds,             // 25
    speed_bug,                       // 26
    selected_speed_readout,          // 27
    pitch_ladder,                    // 28
    horizon_heading_scale,           // 29
    flight_path_vector,              // 30
    altitude_tape,                   // 31
    altitude_drum_ten_thousands,     // 32
    altitude_drum_thousands,         // 33
    altitude_drum_hundreds,          // 34
    altitude_drum_tens,              // 35
    selected_altitude_readout,       // 36
    altitude_bug,                    // 37
    glideslope_scale,                // 38
    glideslope_pointer,              // 39
    primary_guidance_cue,            // 40
    nav_source_readout,              // 41
    approach_pitch_ladder,           // 42
    approach_horizon_heading_scale,  // 43
    localizer_line,                  // 44
    glideslope_reference_line,       // 45
    approach_guidance_cue,           // 46
    altitude_readout,                // 47
    radio_altitude_readout,          // 48
    airspeed_readout,                // 49
    approach_annunciator,            // 50
};
}  // namespace element

constexpr int kHudElementCount = element::approach_annunciator + 1;

// The three controls, in the order of their areas in the mouse-area list.
namespace control {
enum Index : int {
    mode_cycle,    // left click: off, primary, approach, approach without lines, off
    stow,          // right click: stow the display, or bring it back in mode 0
    guidance_cue,  // left click: switch the guidance cue on or off
};
}  // namespace control

constexpr int kHudControlCount = control::guidance_cue + 1;

// The entry of the mouse-area list that holds control `c`: the list opens
// its group first, so the controls are entries 1 to 3.
constexpr int mouse_area_entry(control::Index c) { return 1 + c; }
