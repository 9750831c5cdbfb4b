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

// The element `index` steps along the chain from `first`, or null when the
// chain ends sooner.
Element* element_at(Element* first, int index) {
    Element* e = first;
    for (int step = 0; step < index && e != nullptr; ++step) e = next_element(e);
    return e;
}

// The hide and show writes of one frame, by element index. A mode may write
// an element more than once and only the last write reaches the host, so
// the writes are collected first and then made in one walk along the chain
// from `first`: each element gets the flag its last write gave it, the
// element SetElementFlags would find for that index, and an index past the
// end of a short chain changes nothing.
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
bool mach_low() { return hud_vars.mach_raw.value * 0.48828 < 4000; }
bool pitch_at_or_beyond(double up, double down) {
    return hud_vars.pitch.value >= up || hud_vars.pitch.value <= down;
}

// Off: only the background.
void mode_off(Chain& c) {
    c.hide({50, 49, 48, 47, 46, 44, 45});
    c.hide_down(43, 1);
    c.show({0});
}

// Primary: pitch ladder, tapes and compass.
void mode_primary(Chain& c) {
    c.show({50});
    c.hide({49, 48, 47, 46, 45, 43, 42});
    c.show({41, 40});
    c.show_down(37, 29);
    c.show_down(27, 20);
    c.show_down(13, 9);
    c.show({7});
    c.show_down(4, 0);

    c.hide_if(pitch_at_or_beyond(10, -10), {29});
    c.show_if(hud_vars.glideslope_flag.value > 0, {38, 39});
    c.hide_if(mach_low(), {8});
    if (ground()) {
        c.hide({17, 16, 15, 14, 18, 19, 28});
        c.show({44});
    } else {
        c.show({17, 16, 15, 14, 28});
        c.hide({44});
        c.hide_if(hud_vars.vor_nav_flag.value == 0, {19});
        c.hide_if(hud_vars.bearing_pointer_flag.value == 0, {18});
    }
    c.hide_if(wind_calm(), {5, 6});
    c.hide_if(cue_off(), {40});
}

// The part both approach layouts share: no tapes, no compass, no primary ladder.
void approach_common(Chain& c) {
    c.hide_down(40, 31);
    c.show({30});
    c.hide({29, 28});
    c.show({27});
    c.hide_down(26, 22);
    c.show({21, 20});
    c.hide_down(19, 14);
    c.show_down(13, 9);
    c.hide({8});
    c.show({7});
    c.show_down(4, 0);
}

// Approach, with the localizer and glideslope reference lines.
void mode_approach(Chain& c) {
    c.show({44, 42, 41});
    approach_common(c);

    c.hide_if(pitch_at_or_beyond(10, -10), {43});
    c.hide_if(wind_calm(), {5, 6});
    if (!ground()) {
        c.show({45, 48, 42, 47, 49, 50});
        c.hide_if(cue_off(), {46});
    } else {
        c.hide({45, 42, 48, 47});
        c.show({49});
        c.hide({50, 46});
    }
}

// Approach without the reference lines.
void mode_approach_plain(Chain& c) {
    c.show({50, 49, 48, 47});
    c.hide({44, 45});
    c.show({42, 41});
    approach_common(c);
    c.show({49});

    c.hide_if(pitch_at_or_beyond(10, -7), {43});
    c.hide_if(wind_calm(), {5, 6});
    c.hide_if(cue_off(), {46});
    if (!ground()) {
        c.show({48, 42, 47, 50});
    } else {
        c.hide({42, 48, 47, 50, 46});
    }
}

// Stowed: nothing, not even the background.
void mode_stowed(Chain& c) {
    c.hide({50, 49, 48, 47, 46, 44, 45});
    c.hide_down(43, 0);
}

}  // namespace

void SetElementFlags(Element* first, int index, uint32_t mask) {
    if (Element* e = element_at(first, index)) e->image_flags |= mask;
}

void ClearElementFlags(Element* first, int index, uint32_t mask) {
    if (Element* e = element_at(first, index)) e->image_flags &= ~mask;
}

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
