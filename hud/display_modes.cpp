// display_modes.cpp - hides and shows the HUD's 51 elements, by element
// index, for the current display mode and flight conditions.
//
// Each mode writes the hidden flag of every element in every frame, so no
// element keeps a state from an earlier frame or mode. Where a mode writes
// an element twice, the later write stands. The rules below follow the
// order in which each mode applies them.
#include "hud/display_modes.h"

#include <initializer_list>

#include "hud/catalogue.h"
#include "hud/hud_vars.h"

namespace {

// The hide and show writes of one frame, by element index. A mode may write
// an element more than once and only the last write reaches the host, so
// the writes are collected first and then made in one walk along the chain
// from `first`: each element gets the flag its last write gave it (the
// element reached by following next_elements that many steps), and an index
// past the end of a short chain changes nothing.
class Chain {
public:
    void hide(std::initializer_list<int> indices) {
        for (int n : indices) state_[n] = Hidden;
    }
    void show(std::initializer_list<int> indices) {
        for (int n : indices) state_[n] = Shown;
    }
    // `from` down to `to`, both included.
    void hide_down(int from, int to) {
        for (int n = from; n >= to; --n) state_[n] = Hidden;
    }
    void show_down(int from, int to) {
        for (int n = from; n >= to; --n) state_[n] = Shown;
    }
    void hide_if(bool hidden, std::initializer_list<int> indices) {
        for (int n : indices) state_[n] = hidden ? Hidden : Shown;
    }
    void show_if(bool shown, std::initializer_list<int> indices) { hide_if(!shown, indices); }

    void write_flags(Element* first) const {
        Element* e = first;
        for (int n = 0; n < kHudElementCount && e != nullptr; ++n, e = next_element(e)) {
            if (state_[n] == Unwritten) continue;
            const uint32_t hidden = state_[n] == Hidden ? kHiddenFlag : 0;
            e->image_flags = (e->image_flags & ~kHiddenFlag) | hidden;
        }
    }

private:
    enum Write : uint8_t { Unwritten, Shown, Hidden };
    Write state_[kHudElementCount] = {};
};

// The flight conditions the modes test, from the standalone variables.
bool ground() { return hud_vars.ground_flag.value != 0; }
bool cue_off() { return hud_state.guidance_cue_enabled == 0; }
bool wind_calm() { return hud_vars.wind_speed.value < 1; }
bool mach_low() { return hud_vars.mach_raw.value * kMachRawToThousandths < 4000; }
bool pitch_at_or_beyond(double up, double down) {
    return hud_vars.pitch.value >= up || hud_vars.pitch.value <= down;
}

using namespace element;

// Off: only the background.
void mode_off(Chain& c) {
    c.hide({approach_annunciator, airspeed_readout, radio_altitude_readout, altitude_readout,
            approach_guidance_cue, localizer_line, glideslope_reference_line});
    c.hide_down(approach_horizon_heading_scale, bank_pointer);
    c.show({hud_background});
}

// Primary: pitch ladder, tapes and compass.
void mode_primary(Chain& c) {
    c.show({approach_annunciator});
    c.hide({airspeed_readout, radio_altitude_readout, altitude_readout, approach_guidance_cue,
            glideslope_reference_line, approach_horizon_heading_scale, approach_pitch_ladder});
    c.show({nav_source_readout, primary_guidance_cue});
    c.show_down(altitude_bug, horizon_heading_scale);  // altitude group, flight path vector, horizon scale
    c.show_down(selected_speed_readout, dme_readout);  // speed group, DME and vertical speed
    c.show_down(gps_distance_readout, ground_speed_label);  // the lower-left readouts
    c.show({aircraft_reference});
    c.show_down(heading_readout, hud_background);

    c.hide_if(pitch_at_or_beyond(10, -10), {horizon_heading_scale});
    c.show_if(hud_vars.glideslope_flag.value > 0, {glideslope_scale, glideslope_pointer});
    c.hide_if(mach_low(), {mach_readout});
    if (ground()) {
        c.hide({course_pointer, heading_bug, track_pointer, compass_rose, bearing_pointer, course_deviation_bar,
                pitch_ladder});
        c.show({localizer_line});
    } else {
        c.show({course_pointer, heading_bug, track_pointer, compass_rose, pitch_ladder});
        c.hide({localizer_line});
        c.hide_if(hud_vars.vor_nav_flag.value == 0, {course_deviation_bar});
        c.hide_if(hud_vars.bearing_pointer_flag.value == 0, {bearing_pointer});
    }
    c.hide_if(wind_calm(), {wind_arrow, wind_speed_readout});
    c.hide_if(cue_off(), {primary_guidance_cue});
}

// The part both approach layouts share: no tapes, no compass, no primary ladder.
void approach_common(Chain& c) {
    c.hide_down(primary_guidance_cue, altitude_tape);  // primary cue, glideslope scale, altitude group
    c.show({flight_path_vector});
    c.hide({horizon_heading_scale, pitch_ladder});
    c.show({selected_speed_readout});
    c.hide_down(speed_bug, speed_tape);
    c.show({vertical_speed_readout, dme_readout});
    c.hide_down(course_deviation_bar, compass_rose);
    c.show_down(gps_distance_readout, ground_speed_label);  // the lower-left readouts
    c.hide({mach_readout});
    c.show({aircraft_reference});
    c.show_down(heading_readout, hud_background);
}

// Approach, with the localizer and glideslope reference lines.
void mode_approach(Chain& c) {
    c.show({localizer_line, approach_pitch_ladder, nav_source_readout});
    approach_common(c);

    c.hide_if(pitch_at_or_beyond(10, -10), {approach_horizon_heading_scale});
    c.hide_if(wind_calm(), {wind_arrow, wind_speed_readout});
    if (!ground()) {
        c.show({glideslope_reference_line, radio_altitude_readout, approach_pitch_ladder, altitude_readout,
                airspeed_readout, approach_annunciator});
        c.hide_if(cue_off(), {approach_guidance_cue});
    } else {
        c.hide({glideslope_reference_line, approach_pitch_ladder, radio_altitude_readout, altitude_readout});
        c.show({airspeed_readout});
        c.hide({approach_annunciator, approach_guidance_cue});
    }
}

// Approach without the reference lines.
void mode_approach_plain(Chain& c) {
    c.show({approach_annunciator, airspeed_readout, radio_altitude_readout, altitude_readout});
    c.hide({localizer_line, glideslope_reference_line});
    c.show({approach_pitch_ladder, nav_source_readout});
    approach_common(c);
    c.show({airspeed_readout});

    c.hide_if(pitch_at_or_beyond(10, -7), {approach_horizon_heading_scale});
    c.hide_if(wind_calm(), {wind_arrow, wind_speed_readout});
    c.hide_if(cue_off(), {approach_guidance_cue});
    if (!ground()) {
        c.show({radio_altitude_readout, approach_pitch_ladder, altitude_readout, approach_annunciator});
    } else {
        c.hide({approach_pitch_ladder, radio_altitude_readout, altitude_readout, approach_annunciator,
                approach_guidance_cue});
    }
}

// Stowed: nothing, not even the background.
void mode_stowed(Chain& c) {
    c.hide({approach_annunciator, airspeed_readout, radio_altitude_readout, altitude_readout,
            approach_guidance_cue, localizer_line, glideslope_reference_line});
    c.hide_down(approach_horizon_heading_scale, hud_background);
}

}  // namespace

void apply_display_mode(Element* first) {
    const uint8_t mode = hud_state.hud_mode;
    hud_state.approach_mode_active = (mode == 2 || mode == 3) ? 1 : 0;
    Chain chain;
    switch (mode) {
        case 0: mode_off(chain); break;
        case 1: mode_primary(chain); break;
        case 2: mode_approach(chain); break;
        case 3: mode_approach_plain(chain); break;
        case 4: mode_stowed(chain); break;
        default: break;
    }
    chain.write_flags(first);
}
