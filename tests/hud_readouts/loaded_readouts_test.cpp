// The HUD's text readouts in the built qelmora.gau, loaded with LoadLibrary
// under Wine and called only through its records, as the simulator does.
#include <memory>

#include <gtest/gtest.h>

#include "hud_readouts/frame_cases.h"
#include "hud_readouts/readout_cases.h"
#include "support/recording_services.h"
#include "support/loaded_module.h"

namespace {

// A fresh load of the module, wired to the fake host.
std::unique_ptr<LoadedModule> load(RecordingServices& host) {
    // Clearing the host first keeps values and calls of an earlier test out of this load.
    host.reset();
    auto m = std::make_unique<LoadedModule>(QELMORA_GAU);
    // A module that failed to load is returned without being wired, so the caller can still print
    // its error().
    if (m->ok()) m->install(host);
    return m;
}

Element* element_at(LoadedModule& m, int index) {
    // An index past the end of the chain gives null, which the caller must check before using the
    // element.
    Element* e = m.first_element();
    for (int i = 0; i < index && e != nullptr; ++i) e = next_element(e);
    return e;
}

// One load serves all the tables, since check_readout_table puts back the text pointer and slot
// values it changes. A failed assertion inside that helper ends only that table; one made here
// ends the test.
TEST(LoadedReadouts, EachVariableReadoutWritesItsTextAndReturnsItsValue) {
    RecordingServices& host = RecordingServices::get();
    auto m = load(host);
    ASSERT_TRUE(m->ok()) << m->error();
    for (const ReadoutTable& table : element_variable_readouts()) {
        Element* e = element_at(*m, table.index);
        ASSERT_NE(e, nullptr) << table.name;
        check_readout_table(e, table, host);
    }
}

// Each scenario needs its own load because its clicks start from mode 0. The previous module
// object is destroyed at the end of its pass, before the next load.
TEST(LoadedReadouts, AnnunciatorRulesInTheirOrder) {
    RecordingServices& host = RecordingServices::get();
    for (const AnnunciatorScenario& s : annunciator_scenarios()) {
        auto m = load(host);
        ASSERT_TRUE(m->ok()) << m->error();
        check_annunciator_scenario(*m->linkage(), host, s);
    }
}

// A single load is enough: the clicks form one sequence, each building on the mode left by the one
// before.
TEST(LoadedReadouts, AnnunciatorFollowsTheModeOfTheSameFrame) {
    RecordingServices& host = RecordingServices::get();
    auto m = load(host);
    ASSERT_TRUE(m->ok()) << m->error();
    check_annunciator_follows_the_mode(*m->linkage(), host);
}

// Loading again for each row keeps state bytes set by one combination of flags from reaching the
// next.
TEST(LoadedReadouts, NavSourceReadoutFollowsTheFlagsOfTheFrame) {
    RecordingServices& host = RecordingServices::get();
    for (const NavSourceScenario& s : nav_source_scenarios()) {
        auto m = load(host);
        ASSERT_TRUE(m->ok()) << m->error();
        check_nav_source_scenario(*m->linkage(), host, s);
    }
}

TEST(LoadedReadouts, SelectedSpeedEventOnEveryFrameBelowTheFloor) {
    RecordingServices& host = RecordingServices::get();
    auto m = load(host);
    // Without a loaded module there is no linkage to pass on, so the test must stop here.
    ASSERT_TRUE(m->ok()) << m->error();
    check_selected_speed_frames(*m->linkage(), host);
}

}  // namespace
