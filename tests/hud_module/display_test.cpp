// The loaded HUD's display modes and controls: what every frame draws under
// every edge condition after every other mode, and how clicks on the mouse
// areas change the mode and the guidance cue from the next frame on.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "interface/element_kinds.h"
#include "hud_module/hud_module.h"

namespace {

// Drives the loaded HUD frame by frame and compares the hidden flags on its 51 elements with the
// visibility table. The order is to set host variables, click, run a frame and then read drawn(),
// because conditions and clicks take effect on the elements only when a frame runs. HudDisplay
// keeps its own copy of the mode and cue to work out which clicks are needed. Clicks made
// directly, or a reload, do not update that copy, so tests that do either stop using go_to and
// set_cue from there on.
constexpr int kServiceLookupVar = 40;
// The frame test wants exactly this many calls, all of them lookups, so a change in how often the
// module reads a variable must be matched here.
constexpr size_t kLookupsPerFrame = 21;

// A copy of every record with its hidden flag cleared, to show that a frame
// changes nothing else.
std::vector<std::vector<uint8_t>> records_without_hidden_flag(const std::vector<Element*>& chain) {
    std::vector<std::vector<uint8_t>> copies;
    for (const Element* e : chain) {
        const auto* b = reinterpret_cast<const uint8_t*>(e);
        // The copy is at least as long as an Element, so clearing the flag through the cast below
        // stays inside the buffer.
        std::vector<uint8_t> copy(b, b + std::max(record_size(e->kind, RecordLayout::Newer700), sizeof(Element)));
        reinterpret_cast<Element*>(copy.data())->image_flags &= ~kHiddenFlag;
        copies.push_back(copy);
    }
    return copies;
}

// Its two fields start at mode 0 and cue off, which is the state of a freshly loaded module.
class HudDisplay : public HudModule {
protected:
    // Brings the display to `target` with clicks on the mode and stow areas.
    void go_to(uint8_t target) {
        // Stow reaches 4 in one click and the cycle reaches the rest: from 4 to 2 takes three
        // clicks, through 0 and 1. The target must be 0 to 4, as the loop would not arrive at any
        // other value.
        while (mode_ != target) {
            const control::Index c = target == 4 ? control::stow : control::mode_cycle;
            ASSERT_EQ(click(c), 1u);
            // Both 3 and 4 are followed by 0, which is why the test is >= 3 and not == 3.
            mode_ = c == control::stow ? 4 : (mode_ >= 3 ? 0 : mode_ + 1);
        }
    }
    void set_cue(bool on) {
        // The control toggles, so a click when the cue is already right would turn it wrong.
        if (cue_ == on) return;
        ASSERT_EQ(click(control::guidance_cue), 1u);
        cue_ = on;
    }
    uint8_t mode_ = 0;
    bool cue_ = false;
};

TEST_F(HudDisplay, FirstFrameAfterLoadingDrawsOnlyTheBackground) {
    const std::vector<Element*> elements = chain();
    ASSERT_EQ(elements.size(), 51u);
    const std::vector<bool> all(51, true);
    EXPECT_EQ(drawn(), all) << "before the first frame every element is drawn";
    // Every showing condition holds here, so what stays hidden after the frame is hidden by mode 0
    // and not by a condition.
    set_conditions(everything_on(false));
    frame();
    std::vector<bool> background_only(51, false);
    background_only[element::hud_background] = true;
    EXPECT_EQ(drawn(), background_only) << "drawn:" << describe(drawn());
    EXPECT_EQ(elements[element::hud_background]->image_flags, 0x3u);
    for (size_t n = 1; n < elements.size(); ++n) EXPECT_EQ(elements[n]->image_flags, 0x7u | kHiddenFlag) << n;
}

TEST_F(HudDisplay, EveryFrameDrawsWhatTheTableSays) {
    ASSERT_EQ(kVisibilityRows, 51);
    const std::vector<Element*> elements = chain();
    ASSERT_EQ(elements.size(), 51u);
    // One snapshot serves all frames: the hidden flag is cleared in every copy, so the records
    // must match it whatever was drawn.
    const auto loaded = records_without_hidden_flag(elements);
    std::ostringstream failures;
    int failed = 0;
    // Counts every failure but keeps the text of the first ten, so a broad fault does not flood
    // the output.
    auto fail = [&](const std::string& what) {
        if (++failed <= 10) failures << what << "\n";
    };
    for (const Conditions& c : all_conditions()) {
        set_conditions(c);
        set_cue(c.cue);
        for (uint8_t mode : kModeCircuit) {
            go_to(mode);
            frame();
            std::ostringstream when;
            when << "mode " << int(mode) << " pitch " << c.pitch << " mach " << c.mach_raw << " wind " << c.wind_speed
                 << " gs " << c.glideslope_flag << " ground " << c.ground_flag << " vor " << c.vor_nav_flag
                 << " bearing " << c.bearing_pointer_flag << " cue " << c.cue;
            // The two tests together mean 21 calls in total and all 21 in the lookup slot.
            if (host.calls.size() != kLookupsPerFrame || host.count(kServiceLookupVar) != int(kLookupsPerFrame))
                fail(when.str() + ": the frame called other host services");
            const std::vector<bool> want = expected_drawn(mode, c);
            const std::vector<bool> got = drawn();
            if (got != want) fail(when.str() + ": drawn" + describe(got) + ", want" + describe(want));
            if (records_without_hidden_flag(elements) != loaded) fail(when.str() + ": a record changed beyond its hidden flag");
        }
    }
    EXPECT_EQ(failed, 0) << failures.str();
}

// One walk through every transition, each click checked on the next frame.
TEST_F(HudDisplay, ClicksChangeModeAndCueFromTheNextFrame) {
    using namespace control;
    struct Step {
        Index click;
        uint8_t mode;  // after the click
        bool cue;
    };
    // The cue changes only through its own control. Switched on in mode 4 near the end, it stays
    // on through 0, 1, 2, 3, 4 and 0.
    const Step steps[] = {
        {mode_cycle, 1, false},  {guidance_cue, 1, true},  {guidance_cue, 1, false}, {mode_cycle, 2, false},
        {guidance_cue, 2, true}, {mode_cycle, 3, true},    {guidance_cue, 3, false},
        {mode_cycle, 0, false},  // 3 -> 0, not 4
        {guidance_cue, 0, true}, {mode_cycle, 1, true},  // set while off
        {stow, 4, true},         {guidance_cue, 4, false}, {mode_cycle, 0, false},  // 4 -> 0
        {mode_cycle, 1, false},  {mode_cycle, 2, false},   {stow, 4, false},
        {stow, 0, false},  // not back to 2
        {stow, 4, false},        {stow, 0, false},         {mode_cycle, 1, false},   {stow, 4, false},
        {guidance_cue, 4, true}, {stow, 0, true},          {mode_cycle, 1, true},    {mode_cycle, 2, true},
        {mode_cycle, 3, true},   {stow, 4, true},          {stow, 0, true},
    };
    set_conditions(everything_on(false));
    frame();
    uint8_t mode = 0;
    for (const Step& s : steps) {
        const std::vector<bool> before = drawn();
        EXPECT_EQ(click(s.click), 1u);
        EXPECT_EQ(drawn(), before) << "a click changes no element until the next frame";
        frame();
        // Only the expectation takes the cue from the step. The host variables stay as set before
        // the loop, since the cue lives in the module.
        EXPECT_EQ(drawn(), expected_drawn(s.mode, everything_on(s.cue)))
            << "control " << s.click << " from mode " << int(mode) << ": want mode " << int(s.mode) << " cue "
            << s.cue << ", drawn" << describe(drawn());
        mode = s.mode;
    }
    EXPECT_EQ(host.unexpected_calls(), 0);
}

TEST_F(HudDisplay, EveryLoadStartsInModeZeroWithTheCueOff) {
    set_conditions(everything_on(true));
    // Moves both settings away from their starting values, so that anything kept across the reload
    // would show.
    go_to(2);
    set_cue(true);
    frame();
    ASSERT_EQ(drawn(), expected_drawn(2, everything_on(true)));

    unload();
    load();
    set_conditions(everything_on(false));
    frame();
    EXPECT_EQ(drawn(), expected_drawn(0, everything_on(false)));
    // A single click must lead to mode 1, which shows that the new load counts from 0.
    ASSERT_EQ(click(control::mode_cycle), 1u);
    frame();
    EXPECT_EQ(drawn(), expected_drawn(1, everything_on(false))) << "drawn" << describe(drawn());
}

}  // namespace
