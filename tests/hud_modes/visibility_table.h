// visibility_table.h - which HUD elements each display mode draws, and under
// which flight conditions: the expected result of every frame, shared by the
// display-mode tests of both builds (linked and loaded module).
//
//   for (const Conditions& c : all_conditions())
//       for (int mode : kModeCircuit)
//           ... run a frame in `mode` under `c`, then for every index n:
//           expect_shown(n) == shown(kVisibility[n].in_mode[mode], c)
#pragma once

#include <cstdint>
#include <vector>

// How an element is drawn in one mode: always, never, or while a condition holds.
enum class Shown {
    yes,
    no,
    wind,         // wind_speed at least 1
    mach,         // mach_raw x 0.48828 at least 4000
    air,          // ground_flag 0
    ground,       // ground_flag not 0
    air_bearing,  // air, and bearing_pointer_flag not 0
    air_vor,      // air, and vor_nav_flag not 0
    air_cue,      // air, and the guidance cue switched on
    cue,          // the guidance cue switched on
    glideslope,   // glideslope_flag greater than 0
    pitch_10,     // pitch strictly between -10 and 10
    pitch_7_10,   // pitch strictly between -7 and 10
};

struct VisibilityRow {
    const char* element;
    Shown in_mode[5];
};

constexpr Shown Y = Shown::yes;
constexpr Shown N = Shown::no;

inline constexpr VisibilityRow kVisibility[] = {
    {"hud_background", {Y, Y, Y, Y, N}},
    {"bank_pointer", {N, Y, Y, Y, N}},
    {"slip_indicator", {N, Y, Y, Y, N}},
    {"bank_scale", {N, Y, Y, Y, N}},
    {"heading_readout", {N, Y, Y, Y, N}},
    {"wind_arrow", {N, Shown::wind, Shown::wind, Shown::wind, N}},
    {"wind_speed_readout", {N, Shown::wind, Shown::wind, Shown::wind, N}},
    {"aircraft_reference", {N, Y, Y, Y, N}},
    {"mach_readout", {N, Shown::mach, N, N, N}},
    {"ground_speed_label", {N, Y, Y, Y, N}},
    {"ground_speed_readout", {N, Y, Y, Y, N}},
    {"selected_heading_readout", {N, Y, Y, Y, N}},
    {"course_readout", {N, Y, Y, Y, N}},
    {"gps_distance_readout", {N, Y, Y, Y, N}},
    {"compass_rose", {N, Shown::air, N, N, N}},
    {"track_pointer", {N, Shown::air, N, N, N}},
    {"heading_bug", {N, Shown::air, N, N, N}},
    {"course_pointer", {N, Shown::air, N, N, N}},
    {"bearing_pointer", {N, Shown::air_bearing, N, N, N}},
    {"course_deviation_bar", {N, Shown::air_vor, N, N, N}},
    {"dme_readout", {N, Y, Y, Y, N}},
    {"vertical_speed_readout", {N, Y, Y, Y, N}},
    {"speed_tape", {N, Y, N, N, N}},
    {"speed_drum_ones", {N, Y, N, N, N}},
    {"speed_drum_tens", {N, Y, N, N, N}},
    {"speed_drum_hundreds", {N, Y, N, N, N}},
    {"speed_bug", {N, Y, N, N, N}},
    {"selected_speed_readout", {N, Y, Y, Y, N}},
    {"pitch_ladder", {N, Shown::air, N, N, N}},
    {"horizon_heading_scale", {N, Shown::pitch_10, N, N, N}},
    {"flight_path_vector", {N, Y, Y, Y, N}},
    {"altitude_tape", {N, Y, N, N, N}},
    {"altitude_drum_ten_thousands", {N, Y, N, N, N}},
    {"altitude_drum_thousands", {N, Y, N, N, N}},
    {"altitude_drum_hundreds", {N, Y, N, N, N}},
    {"altitude_drum_tens", {N, Y, N, N, N}},
    {"selected_altitude_readout", {N, Y, N, N, N}},
    {"altitude_bug", {N, Y, N, N, N}},
    {"glideslope_scale", {N, Shown::glideslope, N, N, N}},
    {"glideslope_pointer", {N, Shown::glideslope, N, N, N}},
    {"primary_guidance_cue", {N, Shown::cue, N, N, N}},
    {"nav_source_readout", {N, Y, Y, Y, N}},
    {"approach_pitch_ladder", {N, N, Shown::air, Shown::air, N}},
    {"approach_horizon_heading_scale", {N, N, Shown::pitch_10, Shown::pitch_7_10, N}},
    {"localizer_line", {N, Shown::ground, Y, N, N}},
    {"glideslope_reference_line", {N, N, Shown::air, N, N}},
    {"approach_guidance_cue", {N, N, Shown::air_cue, Shown::air_cue, N}},
    {"altitude_readout", {N, N, Shown::air, Shown::air, N}},
    {"radio_altitude_readout", {N, N, Shown::air, Shown::air, N}},
    {"airspeed_readout", {N, N, Y, Y, N}},
    {"approach_annunciator", {N, Y, Shown::air, Shown::air, N}},
};
constexpr int kVisibilityRows = sizeof kVisibility / sizeof kVisibility[0];

// The flight state of one frame (host values) with what each value means.
struct Conditions {
    double pitch;
    bool pitch_within_10;
    bool pitch_within_7_10;
    double mach_raw;
    bool mach_shown;
    double wind_speed;
    bool windy;
    double glideslope_flag;
    bool glideslope_received;
    double ground_flag;
    bool on_ground;
    double vor_nav_flag;
    bool vor;
    double bearing_pointer_flag;
    bool bearing;
    bool cue;
};

inline bool shown(Shown s, const Conditions& c) {
    switch (s) {
        case Shown::yes: return true;
        case Shown::no: return false;
        case Shown::wind: return c.windy;
        case Shown::mach: return c.mach_shown;
        case Shown::air: return !c.on_ground;
        case Shown::ground: return c.on_ground;
        case Shown::air_bearing: return !c.on_ground && c.bearing;
        case Shown::air_vor: return !c.on_ground && c.vor;
        case Shown::air_cue: return !c.on_ground && c.cue;
        case Shown::cue: return c.cue;
        case Shown::glideslope: return c.glideslope_received;
        case Shown::pitch_10: return c.pitch_within_10;
        case Shown::pitch_7_10: return c.pitch_within_7_10;
    }
    return false;
}

// Every combination of the edge values of each condition; consecutive
// entries differ, so each frame follows a different flight state.
inline std::vector<Conditions> all_conditions() {
    struct Pitch { double value; bool within_10, within_7_10; };
    struct Flag { double value; bool holds; };
    const Pitch pitches[] = {{10, false, false}, {9.99, true, true},   {-10, false, false}, {-9.99, true, false},
                             {-7, true, false},  {-6.99, true, true}, {0, true, true}};
    const Flag machs[] = {{8192, false}, {8193, true}};
    const Flag winds[] = {{1, true}, {0.99, false}};
    const Flag glideslopes[] = {{0, false}, {-1, false}, {1, true}};
    const Flag grounds[] = {{0, false}, {1, true}};
    const Flag vors[] = {{0, false}, {1, true}, {-1, true}};
    const Flag bearings[] = {{0, false}, {1, true}};
    std::vector<Conditions> all;
    for (const Pitch& p : pitches)
        for (const Flag& m : machs)
            for (const Flag& w : winds)
                for (const Flag& g : glideslopes)
                    for (const Flag& gr : grounds)
                        for (const Flag& v : vors)
                            for (const Flag& b : bearings)
                                for (bool cue : {false, true})
                                    all.push_back(Conditions{p.value, p.within_10, p.within_7_10, m.value, m.holds,
                                                             w.value, w.holds, g.value, g.holds, gr.value,
                                                             gr.holds, v.value, v.holds, b.value, b.holds, cue});
    return all;
}

// A run of modes in which every mode follows every other mode once.
inline constexpr uint8_t kModeCircuit[] = {0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3, 4, 0};
