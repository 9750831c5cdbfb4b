// The display modes linked into a test: the element indices, the flag walk
// along the chain, the approach flag, and every mode's visibility under
// every edge condition.
#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "hud/catalogue.h"
#include "hud/display_modes.h"
#include "hud/frame_update.h"
#include "hud/hud_vars.h"
#include "hud_modes/visibility_table.h"
#include "support/recording_services.h"

namespace {

std::vector<Element*> hud_chain() {
    std::vector<Element*> chain;
    for (Element* e = gauge_element_list[0]; e != nullptr; e = next_element(e)) chain.push_back(e);
    return chain;
}

std::vector<uint32_t> all_flags(const std::vector<Element*>& chain) {
    std::vector<uint32_t> flags;
    for (const Element* e : chain) flags.push_back(e->image_flags);
    return flags;
}

class DisplayModes : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset();
        ImportTable.services = &host.services;
        hud_state = HudState{};
        chain = hud_chain();
        ASSERT_EQ(chain.size(), size_t(kHudElementCount));
        loaded_flags = all_flags(chain);
    }
    void TearDown() override {
        for (size_t i = 0; i < chain.size(); ++i) chain[i]->image_flags = loaded_flags[i];
    }
    Element* first() const { return chain[0]; }

    RecordingServices& host = RecordingServices::get();
    std::vector<Element*> chain;
    std::vector<uint32_t> loaded_flags;
};

// Each index names the record at that place in the chain, and the same
// element as the row of the visibility table.
TEST_F(DisplayModes, TheIndicesNameTheChainInOrder) {
    struct Named {
        int index;
        const Element* record;
        const char* name;
    };
#define NAMED(name) Named{element::name, &catalogue::name.header, #name}
    const Named named[] = {
        NAMED(hud_background), NAMED(bank_pointer), NAMED(slip_indicator), NAMED(bank_scale),
        NAMED(heading_readout), NAMED(wind_arrow), NAMED(wind_speed_readout), NAMED(aircraft_reference),
        NAMED(mach_readout), NAMED(ground_speed_label), NAMED(ground_speed_readout),
        NAMED(selected_heading_readout), NAMED(course_readout), NAMED(gps_distance_readout), NAMED(compass_rose),
        NAMED(track_pointer), NAMED(heading_bug), NAMED(course_pointer), NAMED(bearing_pointer),
        NAMED(course_deviation_bar), NAMED(dme_readout), NAMED(vertical_speed_readout), NAMED(speed_tape),
        NAMED(speed_drum_ones), NAMED(speed_drum_tens), NAMED(speed_drum_hundreds), NAMED(speed_bug),
        NAMED(selected_speed_readout), NAMED(pitch_ladder), NAMED(horizon_heading_scale),
        NAMED(flight_path_vector), NAMED(altitude_tape), NAMED(altitude_drum_ten_thousands),
        NAMED(altitude_drum_thousands), NAMED(altitude_drum_hundreds), NAMED(altitude_drum_tens),
        NAMED(selected_altitude_readout), NAMED(altitude_bug), NAMED(glideslope_scale), NAMED(glideslope_pointer),
        NAMED(primary_guidance_cue), NAMED(nav_source_readout), NAMED(approach_pitch_ladder),
        NAMED(approach_horizon_heading_scale), NAMED(localizer_line), NAMED(glideslope_reference_line),
        NAMED(approach_guidance_cue), NAMED(altitude_readout), NAMED(radio_altitude_readout),
        NAMED(airspeed_readout), NAMED(approach_annunciator),
    };
#undef NAMED
    ASSERT_EQ(sizeof named / sizeof named[0], size_t(kHudElementCount));
    std::vector<bool> seen(kHudElementCount, false);
    for (const Named& n : named) {
        ASSERT_GE(n.index, 0) << n.name;
        ASSERT_LT(n.index, kHudElementCount) << n.name;
        EXPECT_FALSE(seen[n.index]) << n.name << ": index " << n.index << " named twice";
        seen[n.index] = true;
        EXPECT_EQ(chain[n.index], n.record) << n.name << " is not element " << n.index << " of the chain";
        EXPECT_STREQ(kVisibility[n.index].element, n.name) << "visibility row " << n.index;
    }
}

// The modes write along the chain they are given: a short chain gets only
// its own elements written, the walk stops where next_elements ends, and no
// bit but the hidden flag changes.
TEST_F(DisplayModes, AShortChainGetsOnlyItsOwnElementsWritten) {
    // a -> b -> c, where c's next array holds only its terminator.
    StaticImageElement a{}, b{}, c{};
    Element* c_next[] = {nullptr};
    Element* b_next[] = {&c.header, nullptr};
    Element* a_next[] = {&b.header, nullptr};
    a.header.next_elements = a_next;
    b.header.next_elements = b_next;
    c.header.next_elements = c_next;
    constexpr uint32_t kOtherBits = 0x80000107;
    constexpr uint32_t kHidden = kOtherBits | kHiddenFlag;
    struct Case {
        uint8_t mode;
        bool b_ends_chain;
        uint32_t a, b, c;  // flags after the frame
    };
    // Off shows element 0 and hides 1 and 2; stowed hides all three.
    const Case cases[] = {
        {0, false, kOtherBits, kHidden, kHidden},
        {4, false, kHidden, kHidden, kHidden},
        {0, true, kOtherBits, kHidden, kOtherBits},
        {4, true, kHidden, kHidden, kOtherBits},
    };
    for (const Case& k : cases) {
        b.header.next_elements = k.b_ends_chain ? nullptr : b_next;
        a.header.image_flags = b.header.image_flags = c.header.image_flags = kOtherBits;
        hud_state.hud_mode = k.mode;
        apply_display_mode(&a.header);
        const char* shape = k.b_ends_chain ? ", chain a -> b" : ", chain a -> b -> c";
        EXPECT_EQ(a.header.image_flags, k.a) << "mode " << int(k.mode) << shape;
        EXPECT_EQ(b.header.image_flags, k.b) << "mode " << int(k.mode) << shape;
        EXPECT_EQ(c.header.image_flags, k.c) << "mode " << int(k.mode) << shape;
    }
}

// An element linked after approach_annunciator is past the 51 the modes
// write: stowing, which hides every element, leaves it alone.
TEST_F(DisplayModes, AnElementPastTheLastIndexIsNeverWritten) {
    StaticImageElement extra{};
    extra.header.image_flags = 0x7;
    Element* extra_link[] = {&extra.header, nullptr};
    Element** const last_next = catalogue::approach_annunciator.header.next_elements;
    catalogue::approach_annunciator.header.next_elements = extra_link;
    for (uint8_t mode = 0; mode < 5; ++mode) {
        hud_state.hud_mode = mode;
        apply_display_mode(first());
        EXPECT_EQ(extra.header.image_flags, 0x7u) << "mode " << int(mode);
    }
    catalogue::approach_annunciator.header.next_elements = last_next;
    EXPECT_NE(chain[element::approach_annunciator]->image_flags & kHiddenFlag, 0u) << "stowed hides the last element";
}

TEST_F(DisplayModes, ApproachFlagFollowsTheModeInTheSameFrame) {
    const uint8_t expected[5] = {0, 0, 1, 1, 0};
    for (uint8_t earlier : {0, 1}) {
        for (uint8_t mode = 0; mode < 5; ++mode) {
            hud_state.approach_mode_active = earlier;
            hud_state.hud_mode = mode;
            hud_gauge_callback(&qelmor.common, kServiceUpdate, 0);
            EXPECT_EQ(hud_state.approach_mode_active, expected[mode]) << "mode " << int(mode);
        }
    }
}

// Every mode after every other mode, under every combination of the edge
// values of each condition: the drawn elements are those of the table, and
// no bit but the hidden flag ever differs from the loaded flags.
TEST_F(DisplayModes, EveryFrameDrawsWhatTheTableSays) {
    ASSERT_EQ(kVisibilityRows, kHudElementCount);
    std::ostringstream failures;
    int failed = 0;
    for (const Conditions& c : all_conditions()) {
        host.set(token::pitch, c.pitch);
        host.set(token::mach_raw, c.mach_raw);
        host.set(token::wind_speed, c.wind_speed);
        host.set(token::glideslope_flag, c.glideslope_flag);
        host.set(token::ground_flag, c.ground_flag);
        host.set(token::vor_nav_flag, c.vor_nav_flag);
        host.set(token::bearing_pointer_flag, c.bearing_pointer_flag);
        hud_state.guidance_cue_enabled = c.cue;
        for (uint8_t mode : kModeCircuit) {
            hud_state.hud_mode = mode;
            hud_gauge_callback(&qelmor.common, kServiceUpdate, 0);
            for (int n = 0; n < kHudElementCount; ++n) {
                const uint32_t flags = chain[n]->image_flags;
                const bool want_shown = shown(kVisibility[n].in_mode[mode], c);
                const bool ok = (flags & ~kHiddenFlag) == loaded_flags[n] && ((flags & kHiddenFlag) == 0) == want_shown;
                if (!ok && ++failed <= 10)
                    failures << "mode " << int(mode) << " pitch " << c.pitch << " mach " << c.mach_raw << " wind "
                             << c.wind_speed << " gs " << c.glideslope_flag << " ground " << c.ground_flag << " vor "
                             << c.vor_nav_flag << " bearing " << c.bearing_pointer_flag << " cue " << c.cue
                             << ": " << kVisibility[n].element << " flags 0x" << std::hex << flags << std::dec
                             << ", want " << (want_shown ? "shown" : "hidden") << "\n";
            }
        }
    }
    EXPECT_EQ(failed, 0) << failures.str();
    EXPECT_EQ(host.unexpected_calls(), 0);
}

}  // namespace
