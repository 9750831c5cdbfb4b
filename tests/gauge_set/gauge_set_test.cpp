// gauge_set_test.cpp - a run's gauges as one set, over the test host: each
// module brought to --mode N once, a module's gauges following one click
// together, another module's gauge left alone, and the set's refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gauge_set.h"
#include "hud/hud_vars.h"
#include "interface/host_services.h"
#include "module_support/record_builders.h"
#include "support/test_gauge.h"

extern "C" ModuleLinkage Linkage;  // the HUD's, linked in

namespace {

// A gauge without display modes, as small as a module can be: one picture
// and one mouse area, its routines passing each call on to the host's
// service as a module does. With `twice`, routine 5 calls it twice.
struct PlainModule {
    ModuleImportTable imports{};
    GaugeDescriptor700 descriptor{};
    StaticImageElement face{};
    Element* list[2] = {};
    MouseArea areas[2] = {};
    ModuleLinkage linkage{};
    bool twice = false;
} plain;

template <int Slot>
void GAUGE_CALL plain_routine() {
    host_service<ElementListServiceFn>(plain.imports, Slot)(plain.list[0]);
}
template <int Slot>
void GAUGE_CALL plain_routine_value(uint32_t value) {
    const auto service = host_service<ElementListServiceArgFn>(plain.imports, Slot);
    service(plain.list[0], value);
    if (Slot == host_slot::ElementListService5 && plain.twice) service(plain.list[0], value);
}
uint32_t GAUGE_CALL plain_click(const void*, uint32_t) { return 1; }

void build_plain(RecordingServices& host) {
    plain = PlainModule{};
    plain.imports.services = &host.services;
    GaugeDescriptor& d = plain.descriptor.common;
    d.version = kDescriptorVersion700;
    d.name = "plain";
    d.element_list = plain.list;
    d.routines = StandardRoutines{plain_routine<host_slot::ElementListService1>,
                                  plain_routine_value<host_slot::ElementListService2>,
                                  plain_routine<host_slot::ElementListService3>,
                                  plain_routine<host_slot::ElementListService4>,
                                  plain_routine_value<host_slot::ElementListService5>,
                                  plain_routine<host_slot::ElementListService6>,
                                  plain_routine<host_slot::ElementListService7>};
    d.mouse_areas = plain.areas;
    plain.face.header = element_header(&d, StaticImage, 0x100, {0, 0}, kNoOffset, 0, kLastInChain);
    plain.list[0] = &plain.face.header;
    plain.areas[0] = mouse_area(MouseAreaWithHandler, {10, 10, 20, 20}, kCursorHand, 0, kMouseLeftSingle, plain_click);
    plain.linkage = ModuleLinkage{kModuleId, nullptr, nullptr, {0, 0, 0}, {&d, nullptr}};
}

constexpr int kModeX = 124, kModeY = 75;  // the middle of the HUD's mode area

// Every fault of the set's gauges, one a line.
std::string faults_of(const GaugeSet& set) {
    std::string all;
    for (size_t g = 0; g < set.size(); ++g)
        for (const std::string& f : set.gauge(g).faults()) all += set.where(g) + f + "\n";
    return all;
}

std::vector<bool> shown(const FrameSnapshot& s) {
    std::vector<bool> visible;
    for (const ElementFrame& e : s.elements) visible.push_back(e.visible);
    return visible;
}

class GaugeSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset();
        ImportTable.services = &host.services;
        hud_state = HudState{};  // as loaded
        build_plain(host);
    }
    // A gauge of the HUD or of the plain module, not yet installed.
    std::unique_ptr<TestGauge> gauge(ModuleLinkage& linkage) {
        auto g = std::make_unique<TestGauge>(linkage, host, TestGauge::test_options(), false);
        EXPECT_TRUE(g->ok()) << g->problem();
        return g;
    }
    // A panel's three gauges: the HUD, the plain gauge and the HUD again (one module).
    struct ThreeGauges {
        std::unique_ptr<TestGauge> hud, plain_dial, hud2;
        GaugeSet set;
    };
    void lay_out(ThreeGauges* t) {
        t->hud = gauge(Linkage);
        t->plain_dial = gauge(plain.linkage);
        t->hud2 = gauge(Linkage);
        t->set.add(t->hud.get(), "panel.cfg:3: ", "qelmora");
        t->set.add(t->plain_dial.get(), "panel.cfg:4: ", "plain");
        t->set.add(t->hud2.get(), "panel.cfg:5: ", "qelmora");
    }
    bool any_installed(const std::vector<TestGauge*>& gauges) const {
        for (const TestGauge* g : gauges)
            if (g->driver().installed()) return true;
        return false;
    }

    RecordingServices& host = RecordingServices::get();
};

TEST_F(GaugeSetTest, EachModuleReachesTheModeOnceAndItsGaugesShareIt) {
    ThreeGauges t;
    lay_out(&t);
    GaugeSet& set = t.set;
    std::string error;
    ASSERT_TRUE(set.install(2, &error)) << error;
    EXPECT_EQ(set.mode(0), 2);
    EXPECT_EQ(set.mode(1), -1);
    EXPECT_EQ(set.mode(2), 2);
    EXPECT_EQ(set.modes_text(), "HUD: approach (mode 2)");
    // Two clicks from mode 0 to mode 2, once for the module: a second pass
    // through the second gauge would have left it in mode 0.
    EXPECT_EQ(hud_state.hud_mode, 2);

    std::vector<FrameSnapshot> snapshots;
    set.run_frame(0, nullptr, &snapshots);
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(snapshots[2].frame, 0);
    EXPECT_EQ(shown(snapshots[0]), shown(snapshots[2]));
    set.uninstall();
    EXPECT_FALSE(any_installed({t.hud.get(), t.plain_dial.get(), t.hud2.get()}));
    EXPECT_FALSE(set.faulted());
    EXPECT_EQ(faults_of(set), "");
}

TEST_F(GaugeSetTest, OneClickMovesEveryGaugeOfTheModuleAndNoOther) {
    ThreeGauges t;
    lay_out(&t);
    GaugeSet& set = t.set;
    std::string error, what;
    ASSERT_TRUE(set.install(1, &error)) << error;
    std::vector<FrameSnapshot> before, after;
    set.run_frame(0, nullptr, &before);

    // The plain gauge's area: the HUD's mode stays.
    const MouseArea* taken = nullptr;
    ASSERT_TRUE(set.click(1, 15, 15, false, &what, &taken)) << what;
    EXPECT_EQ(taken, &plain.areas[0]);
    EXPECT_EQ(what, "area 0 (10, 10, 20 x 20)");
    EXPECT_EQ(set.mode(0), 1);

    // The mode area of the second HUD: both HUD gauges go to mode 2.
    ASSERT_TRUE(set.click(2, kModeX, kModeY, false, &what)) << what;
    EXPECT_EQ(set.mode(0), 2);
    EXPECT_EQ(set.mode(2), 2);
    EXPECT_EQ(set.modes_text(), "HUD: approach (mode 2)");
    set.run_frame(1, nullptr, &after);
    EXPECT_EQ(shown(after[0]), shown(after[2]));
    EXPECT_NE(shown(after[0]), shown(before[0])) << "the approach shows other elements than the primary mode";
    EXPECT_EQ(shown(after[1]), shown(before[1]));

    // A click no area takes changes nothing and says so.
    EXPECT_FALSE(set.click(1, 50, 50, true, &what));
    EXPECT_EQ(what, "no mouse area takes a right click at (50, 50)");
    EXPECT_EQ(set.mode(0), 2);
    set.uninstall();
}

TEST_F(GaugeSetTest, RefusesAModeNoGaugeCanShowAndUninstallsAgain) {
    struct Case {
        const char* name;
        bool with_hud;
        std::string which;
        int mode;
        std::string error;
    };
    const Case cases[] = {
        {"no gauge with modes", false, "given", 1, "--mode 1: no gauge given has display modes"},
        {"the one gauge says why", false, "", 3,
         "plain.gau: --mode 3: gauge \"plain\" has no display modes to choose (the panel knows the mode controls of "
         "qelmor)"},
        {"a mode the HUD lacks", true, "given", 7, "hud.gau: --mode 7: gauge \"qelmor\" has display modes 0 to 4, not 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto hud = gauge(Linkage), plain_dial = gauge(plain.linkage);
        GaugeSet set(c.which);
        if (c.with_hud) set.add(hud.get(), "hud.gau: ", "qelmora");
        set.add(plain_dial.get(), "plain.gau: ", "plain");
        std::string error;
        EXPECT_FALSE(set.install(c.mode, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(any_installed({hud.get(), plain_dial.get()}));
    }
}

TEST_F(GaugeSetTest, WithoutAModeEveryGaugeStartsAsLoaded) {
    auto plain_dial = gauge(plain.linkage);
    GaugeSet set;
    set.add(plain_dial.get(), "plain.gau: ", "plain");
    std::string error;
    ASSERT_TRUE(set.install(-1, &error)) << error;
    EXPECT_TRUE(plain_dial->driver().installed());
    EXPECT_EQ(set.mode(0), -1);
    EXPECT_EQ(set.modes_text(), "");
    set.uninstall();
}

TEST_F(GaugeSetTest, AModuleThatMisbehavesFaultsTheSet) {
    auto hud = gauge(Linkage), plain_dial = gauge(plain.linkage);
    GaugeSet set;
    set.add(hud.get(), "hud.gau: ", "qelmora");
    set.add(plain_dial.get(), "plain.gau: ", "plain");
    std::string error;
    ASSERT_TRUE(set.install(-1, &error)) << error;
    std::vector<FrameSnapshot> snapshots;
    set.run_frame(0, nullptr, &snapshots);
    EXPECT_FALSE(set.faulted());
    plain.twice = true;
    set.run_frame(1, nullptr, &snapshots);
    EXPECT_TRUE(set.faulted());
    EXPECT_EQ(faults_of(set), "plain.gau: frame 1: standard routine 5 called its service 2 times instead of once\n");
    set.uninstall();
}

}  // namespace
