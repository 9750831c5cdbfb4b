// display_modes.cpp - hides and shows the HUD's 51 elements, by element
// index, for the current display mode and flight conditions.
//
// Each mode writes the hidden flag of every element in every frame, so no
// element keeps a state from an earlier frame or mode. Where a mode writes
// an element twice, the later write stands. The rules below follow the
// order in which each mode applies them.
#include "hud/display_modes.h"

#include <cstdint>

#include "hud/catalogue.h"
#include "hud/hud_vars.h"

namespace {

// The elements `N...` as one bit each, bit n for element index n (the 51
// indices fit in 64 bits).
template <int... N>
constexpr uint64_t elements = ((uint64_t{1} << N) | ...);

// Elements `from` down to `to`, both included.
constexpr uint64_t elements_down(int from, int to) { return (uint64_t{2} << from) - (uint64_t{1} << to); }

// The hide and show writes of one frame, by element index. A mode may write
// an element more than once and only the last write reaches the host, so
// the writes are collected first, as two sets of bits (written, and hidden
// by its last write), and then made in one walk along the chain from
// `first`: each element gets the flag its last write gave it (the element
// reached by following next_elements that many steps), and an index past
// the end of a short chain changes nothing.
class Chain {
public:
    void hide(uint64_t set) {
        written_ |= set;
        hidden_ |= set;
    }
    void show(uint64_t set) {
        written_ |= set;
        hidden_ &= ~set;
    }
    void hide_if(bool hidden, uint64_t set) {
        if (hidden)
            hide(set);
        else
            show(set);
    }
    void show_if(bool shown, uint64_t set) { hide_if(!shown, set); }

    // Element n takes bit n of each set: the first 32 elements from the low
    // words, the rest from the high words (32-bit steps on a 32-bit machine).
    void write_flags(Element* first) const {
        Element* e = write_run(first, static_cast<uint32_t>(written_), static_cast<uint32_t>(hidden_), 32);
        write_run(e, static_cast<uint32_t>(written_ >> 32), static_cast<uint32_t>(hidden_ >> 32),
                  kHudElementCount - 32);
    }

private:
    // Up to `count` elements from `e` on, element k taking bit k of each
    // word; returns the element after them, or null where the chain ended.
    static Element* write_run(Element* e, uint32_t written, uint32_t hidden, int count) {
        for (int k = 0; k < count && e != nullptr; ++k, written >>= 1, hidden >>= 1) {
            if (written & 1u) e->image_flags = (e->image_flags & ~kHiddenFlag) | ((hidden << 30) & kHiddenFlag);
            e = next_element(e);
        }
        return e;
    }
    static_assert(kHiddenFlag == 1u << 30, "the hidden flag is bit 30");

    uint64_t written_ = 0;
    uint64_t hidden_ = 0;
};
static_assert(kHudElementCount <= 64, "an element set holds every index");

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
    c.hide(elements<approach_annunciator, airspeed_readout, radio_altitude_readout, altitude_readout,
                    approach_guidance_cue, localizer_line, glideslope_reference_line>);
    c.hide(elements_down(approach_horizon_heading_scale, bank_pointer));
    c.show(elements<hud_background>);
}

// Primary: pitch ladder, tapes and compass.
void mode_primary(Chain& c) {
    c.show(elements<approach_annunciator>);
    c.hide(elements<airspeed_readout, radio_altitude_readout, altitude_readout, approach_guidance_cue,
                    glideslope_reference_line, approach_horizon_heading_scale, approach_pitch_ladder>);
    c.show(elements<nav_source_readout, primary_guidance_cue>);
    c.show(elements_down(altitude_bug, horizon_heading_scale));  // altitude group, flight path vector, horizon scale
    c.show(elements_down(selected_speed_readout, dme_readout));  // speed group, DME and vertical speed
    c.show(elements_down(gps_distance_readout, ground_speed_label));  // the lower-left readouts
    c.show(elements<aircraft_reference>);
    c.show(elements_down(heading_readout, hud_background));

    c.hide_if(pitch_at_or_beyond(10, -10), elements<horizon_heading_scale>);
    c.show_if(hud_vars.glideslope_flag.value > 0, elements<glideslope_scale, glideslope_pointer>);
    c.hide_if(mach_low(), elements<mach_readout>);
    if (ground()) {
        c.hide(elements<course_pointer, heading_bug, track_pointer, compass_rose, bearing_pointer, course_deviation_bar,
                        pitch_ladder>);
        c.show(elements<localizer_line>);
    } else {
        c.show(elements<course_pointer, heading_bug, track_pointer, compass_rose, pitch_ladder>);
        c.hide(elements<localizer_line>);
        c.hide_if(hud_vars.vor_nav_flag.value == 0, elements<course_deviation_bar>);
        c.hide_if(hud_vars.bearing_pointer_flag.value == 0, elements<bearing_pointer>);
    }
    c.hide_if(wind_calm(), elements<wind_arrow, wind_speed_readout>);
    c.hide_if(cue_off(), elements<primary_guidance_cue>);
}

// The part both approach layouts share: no tapes, no compass, no primary ladder.
void approach_common(Chain& c) {
    c.hide(elements_down(primary_guidance_cue, altitude_tape));  // primary cue, glideslope scale, altitude group
    c.show(elements<flight_path_vector>);
    c.hide(elements<horizon_heading_scale, pitch_ladder>);
    c.show(elements<selected_speed_readout>);
    c.hide(elements_down(speed_bug, speed_tape));
    c.show(elements<vertical_speed_readout, dme_readout>);
    c.hide(elements_down(course_deviation_bar, compass_rose));
    c.show(elements_down(gps_distance_readout, ground_speed_label));  // the lower-left readouts
    c.hide(elements<mach_readout>);
    c.show(elements<aircraft_reference>);
    c.show(elements_down(heading_readout, hud_background));
}

// Approach, with the localizer and glideslope reference lines.
void mode_approach(Chain& c) {
    c.show(elements<localizer_line, approach_pitch_ladder, nav_source_readout>);
    approach_common(c);

    c.hide_if(pitch_at_or_beyond(10, -10), elements<approach_horizon_heading_scale>);
    c.hide_if(wind_calm(), elements<wind_arrow, wind_speed_readout>);
    if (!ground()) {
        c.show(elements<glideslope_reference_line, radio_altitude_readout, approach_pitch_ladder, altitude_readout,
                        airspeed_readout, approach_annunciator>);
        c.hide_if(cue_off(), elements<approach_guidance_cue>);
    } else {
        c.hide(elements<glideslope_reference_line, approach_pitch_ladder, radio_altitude_readout, altitude_readout>);
        c.show(elements<airspeed_readout>);
        c.hide(elements<approach_annunciator, approach_guidance_cue>);
    }
}

// Approach without the reference lines.
void mode_approach_plain(Chain& c) {
    c.show(elements<approach_annunciator, airspeed_readout, radio_altitude_readout, altitude_readout>);
    c.hide(elements<localizer_line, glideslope_reference_line>);
    c.show(elements<approach_pitch_ladder, nav_source_readout>);
    approach_common(c);
    c.show(elements<airspeed_readout>);

    c.hide_if(pitch_at_or_beyond(10, -7), elements<approach_horizon_heading_scale>);
    c.hide_if(wind_calm(), elements<wind_arrow, wind_speed_readout>);
    c.hide_if(cue_off(), elements<approach_guidance_cue>);
    if (!ground()) {
        c.show(elements<radio_altitude_readout, approach_pitch_ladder, altitude_readout, approach_annunciator>);
    } else {
        c.hide(elements<approach_pitch_ladder, radio_altitude_readout, altitude_readout, approach_annunciator,
                        approach_guidance_cue>);
    }
}

// Stowed: nothing, not even the background.
void mode_stowed(Chain& c) {
    c.hide(elements<approach_annunciator, airspeed_readout, radio_altitude_readout, altitude_readout,
                    approach_guidance_cue, localizer_line, glideslope_reference_line>);
    c.hide(elements_down(approach_horizon_heading_scale, hud_background));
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
