// The HUD's text readouts linked into the test, called through the element
// records of the catalogue as the host calls them.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hud/catalogue.h"
#include "hud/hud_vars.h"
#include "hud_readouts/frame_cases.h"
#include "hud_readouts/guarded_text.h"
#include "hud_readouts/readout_cases.h"
#include "support/recording_services.h"

// The module's exported record, through which a host finds the gauge.
extern "C" ModuleLinkage Linkage;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Steps along the chain from the first entry of gauge_element_list, so index 0 is the head. An
// index past the end gives null, which callers must check before using the record.
Element* element_at(int index) {
    Element* e = gauge_element_list[0];
    for (int i = 0; i < index && e != nullptr; ++i) e = next_element(e);
    return e;
}

class Readouts : public ::testing::Test {
protected:
    void SetUp() override {
        // The state and the variables are globals that outlive a test, so what one test leaves in
        // them must be cleared here. The approach flag matters because the buffer test below
        // leaves awkward values in it.
        host.reset();
        ImportTable.services = &host.services;
        hud_state = HudState{};  // as loaded
        hud_vars.approach_warning_flag.value = 0.0;
    }
    RecordingServices& host = RecordingServices::get();
};

TEST_F(Readouts, EachVariableReadoutWritesItsTextAndReturnsItsValue) {
    for (const ReadoutTable& table : element_variable_readouts()) check_readout_table(element_at(table.index), table, host);
}

TEST_F(Readouts, NavSourceReadoutShowsTheSourceByte) {
    struct Case {
        uint8_t nav_source;
        const char* text;
        double value;
    };
    // Only sources 1 to 3 have a name; 0, 4 and 255 must give empty text and the value 0.
    const Case cases[] = {{0, "", 0}, {1, "GPS1", 1}, {2, "ILS1", 2}, {3, "VOR1", 3}, {4, "", 0}, {255, "", 0}};
    StringElement& readout = catalogue::nav_source_readout;
    // A name such as GPS1 fills this capacity exactly, so the capacity counts characters without
    // the terminator.
    ASSERT_EQ(readout.text_capacity, 4);
    readout.vars[0].value = kNaN;  // neither variable is read
    readout.vars[1].value = from_bits(0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.nav_source));
        hud_state.nav_source = c.nav_source;
        GuardedText buffer(readout.text_capacity);
        readout.text = buffer.buffer();
        const double value = readout.callback(&readout.header);
        EXPECT_EQ(buffer.text(), c.text);
        EXPECT_TRUE(buffer.terminated());
        EXPECT_TRUE(buffer.guards_intact());
        EXPECT_TRUE(same_result(value, c.value)) << value;
        // The record is global but the buffer dies at the end of this pass, so the pointer must
        // not outlive it.
        readout.text = nullptr;
    }
    EXPECT_TRUE(host.calls.empty());
}

// Every readout, over every pair of awkward inputs and every combination of
// the state bytes it may read: the text ends within its capacity and the
// bytes after the buffer stay as they were.
TEST_F(Readouts, NoTextEverPassesItsBuffer) {
    // Includes the values just outside the 32-bit signed range, 2147483648 and -2147483649, where
    // a conversion to int would overflow, besides infinities and NaN.
    const double awkward[] = {0.0, -0.0, 1.0, -1.0, 99.95, 99.96, 1e5, -1e5, 2147483648.0, -2147483649.0,
                              1e300, -1e300, kInf, -kInf, kNaN, from_bits(0xFF), from_bits(0xFFFFFFFFFFFFFFFF)};
    for (int index : every_readout_index()) {
        Element* e = element_at(index);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->kind, String) << index;
        // The cast relies on the kind check above it: text and text_capacity belong to the string
        // record.
        StringElement* s = element_as<StringElement>(e);
        GuardedText buffer(s->text_capacity);
        s->text = buffer.buffer();
        for (double first : awkward) {
            for (double second : awkward) {
                // The counter's bits are the state. For 29 (binary 11101) the source is 1 with the
                // high bit added, 0x81, and approach mode, both range flags and flare are set.
                for (int state = 0; state < 32; ++state) {
                    hud_state.nav_source = static_cast<uint8_t>(state & 3) | ((state & 16) ? 0x80 : 0);
                    hud_state.approach_mode_active = (state >> 2) & 1;
                    hud_state.loc_in_range = hud_state.gs_in_range = (state >> 3) & 1;
                    hud_state.flare_active = (state >> 4) & 1;
                    hud_vars.approach_warning_flag.value = first;
                    s->vars[0].value = first;
                    s->vars[1].value = second;
                    // Refilled before each call, so the checks judge this call's output and not
                    // text left by the one before.
                    buffer.refill();
                    s->callback(e);
                    ASSERT_TRUE(buffer.terminated()) << index << " " << first << " " << second;
                    ASSERT_TRUE(buffer.guards_intact()) << index << " " << first << " " << second;
                    ASSERT_LE(buffer.text().size(), size_t(s->text_capacity));
                }
            }
        }
        s->text = nullptr;
    }
}

class ReadoutFrames : public Readouts {};

TEST_F(ReadoutFrames, AnnunciatorRulesInTheirOrder) {
    for (const AnnunciatorScenario& s : annunciator_scenarios()) {
        // The framework runs SetUp once per test, not per scenario, so it is called again here to
        // keep one scenario's state out of the next.
        SetUp();  // a module as loaded: mode 0, every state byte 0
        check_annunciator_scenario(Linkage, host, s);
    }
}

TEST_F(ReadoutFrames, AnnunciatorFollowsTheModeOfTheSameFrame) { check_annunciator_follows_the_mode(Linkage, host); }

TEST_F(ReadoutFrames, NavSourceReadoutFollowsTheFlagsOfTheFrame) {
    for (const NavSourceScenario& s : nav_source_scenarios()) {
        SetUp();
        check_nav_source_scenario(Linkage, host, s);
    }
}

TEST_F(ReadoutFrames, SelectedSpeedEventOnEveryFrameBelowTheFloor) {
    check_selected_speed_frames(Linkage, host);
}

}  // namespace
