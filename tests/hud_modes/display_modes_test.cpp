// The display modes linked into a test: the flag walk along the chain, the
// approach flag, and every mode's visibility under every edge condition.
#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "hud/catalogue.h"
#include "hud/display_modes.h"
#include "hud/frame_update.h"
#include "hud/hud_vars.h"
#include "hud_modes/visibility_table.h"
#include "support/fake_host.h"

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

    FakeHost& host = FakeHost::get();
    std::vector<Element*> chain;
    std::vector<uint32_t> loaded_flags;
};

TEST_F(DisplayModes, SetAndClearChangeOnlyTheElementAtTheIndex) {
    for (int index : {0, 1, 25, 49, 50}) {
        for (uint32_t mask : {kHiddenFlag, 0x00000100u, 0x80000001u}) {
            std::vector<uint32_t> expected = all_flags(chain);
            const uint32_t before = expected[index];

            SetElementFlags(first(), index, mask);
            expected[index] = before | mask;
            EXPECT_EQ(all_flags(chain), expected) << "set, index " << index << " mask " << mask;

            SetElementFlags(first(), index, mask);  // already set: no change
            EXPECT_EQ(all_flags(chain), expected) << "set twice, index " << index << " mask " << mask;

            ClearElementFlags(first(), index, mask);
            expected[index] = before & ~mask;
            EXPECT_EQ(all_flags(chain), expected) << "clear, index " << index << " mask " << mask;
            chain[index]->image_flags = before;
        }
    }
    // Hiding and showing again restores the loaded flags: 0x3 on the
    // background, 0x7 on every other element.
    SetElementFlags(first(), 0, kHiddenFlag);
    ClearElementFlags(first(), 0, kHiddenFlag);
    SetElementFlags(first(), 30, kHiddenFlag);
    ClearElementFlags(first(), 30, kHiddenFlag);
    EXPECT_EQ(chain[0]->image_flags, 0x3u);
    EXPECT_EQ(chain[30]->image_flags, 0x7u);
}

TEST_F(DisplayModes, AnIndexPastTheEndChangesNothing) {
    for (int index : {51, 52, 100, 100000}) {
        SetElementFlags(first(), index, 0xFFFFFFFF);
        ClearElementFlags(first(), index, 0xFFFFFFFF);
        EXPECT_EQ(all_flags(chain), loaded_flags) << "index " << index;
    }
}

TEST_F(DisplayModes, TheWalkStopsWhereAShortChainEnds) {
    // a -> b -> c, where c's next array holds only its terminator.
    StaticImageElement a{}, b{}, c{};
    Element* c_next[] = {nullptr};
    Element* b_next[] = {&c.header, nullptr};
    Element* a_next[] = {&b.header, nullptr};
    a.header.next_elements = a_next;
    b.header.next_elements = b_next;
    c.header.next_elements = c_next;
    struct Case {
        int index;
        uint32_t a, b, c;
    };
    const Case cases[] = {
        {0, kHiddenFlag, 0, 0}, {1, 0, kHiddenFlag, 0}, {2, 0, 0, kHiddenFlag}, {3, 0, 0, 0}, {4, 0, 0, 0}};
    for (const Case& k : cases) {
        a.header.image_flags = b.header.image_flags = c.header.image_flags = 0;
        SetElementFlags(&a.header, k.index, kHiddenFlag);
        EXPECT_EQ(a.header.image_flags, k.a) << "index " << k.index;
        EXPECT_EQ(b.header.image_flags, k.b) << "index " << k.index;
        EXPECT_EQ(c.header.image_flags, k.c) << "index " << k.index;
    }
    b.header.next_elements = nullptr;  // the chain now ends at b
    c.header.image_flags = 0;
    SetElementFlags(&a.header, 2, kHiddenFlag);
    EXPECT_EQ(c.header.image_flags, 0u);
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
