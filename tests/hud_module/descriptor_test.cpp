// The loaded HUD's face towards the host: Linkage, ImportTable, the gauge
// descriptor "qelmor" field by field, its mouse-area list, and the standard
// routines, which hand each call to the host unchanged.
#include <cstring>
#include <set>

#include "hud_module/hud_module.h"

namespace {

using HudDescriptor = HudModule;

// Checks the raw structures the module hands its host, and the routines reachable through them.
// The fixture loads the module anew for each test and installs the recording host, so code and
// data pointers are tested for lying inside that load's image instead of against fixed addresses.
// Layout tests compare fields, zero words and null terminators. Behaviour tests clear host.calls,
// call through a function pointer and then look at what the host recorded.
TEST_F(HudDescriptor, LinkageLeadsToTheOneGauge) {
    const ModuleLinkage& linkage = *module().linkage();
    EXPECT_EQ(linkage.module_id, 0x13u);
    EXPECT_TRUE(in_module(reinterpret_cast<const void*>(linkage.module_init)));
    EXPECT_TRUE(in_module(reinterpret_cast<const void*>(linkage.module_deinit)));
    for (uint32_t word : linkage.zero_0c) EXPECT_EQ(word, 0u);
    ASSERT_NE(linkage.gauges[0], nullptr);
    EXPECT_TRUE(in_module(linkage.gauges[0]));
    // The gauge list is ended by a null pointer, so one entry followed by null means exactly one
    // gauge.
    EXPECT_EQ(linkage.gauges[1], nullptr);
}

TEST_F(HudDescriptor, ModuleInitAndDeinitDoNothing) {
    set_conditions(everything_on(false));
    // Mode 1 is selected first because init or deinit resetting the mode to 0 would go unnoticed
    // if the test had stayed in mode 0.
    ASSERT_EQ(click(control::mode_cycle), 1u);
    frame();
    const std::vector<bool> mode_1 = drawn();
    ASSERT_EQ(mode_1, expected_drawn(1, everything_on(false)));
    // The frame above left its own lookups in the record. Without this clear the emptiness check
    // below would fail whatever init and deinit do.
    host.calls.clear();
    module().linkage()->module_init();
    module().linkage()->module_deinit();
    module().linkage()->module_init();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(drawn(), mode_1);
    // The hidden flags follow the mode only when a frame runs, so a changed mode would show here
    // and not in the check before it.
    frame();
    EXPECT_EQ(drawn(), mode_1) << "the mode survives init and deinit";
}

TEST_F(HudDescriptor, ImportTableAsksForTheHostServices) {
    const ModuleImportTable& imports = *module().imports();
    EXPECT_EQ(imports.id, 0x0Fu);
    // By now the table holds the host's pointer. This value was copied in load() before the host
    // was installed.
    EXPECT_EQ(services_at_load(), nullptr) << "null until the host fills it";
    EXPECT_EQ(imports.services, &host.services);
    EXPECT_EQ(imports.end_id, 0u);
    EXPECT_EQ(imports.end_pointer, nullptr);
}

TEST_F(HudDescriptor, DescriptorFields) {
    // gauge() is typed as the common part only. The cast reaches the words that follow it,
    // zero_58, which are checked last.
    const auto& d = *reinterpret_cast<const GaugeDescriptor700*>(gauge());
    const GaugeDescriptor& g = d.common;
    EXPECT_EQ(g.version, 700u);
    ASSERT_NE(g.name, nullptr);
    EXPECT_STREQ(g.name, "qelmor");
    EXPECT_TRUE(in_module(g.element_list));
    EXPECT_TRUE(in_module(g.element_list[0]));
    EXPECT_EQ(g.element_list[1], nullptr);
    const void* routines[] = {reinterpret_cast<const void*>(g.routines.routine1),
                              reinterpret_cast<const void*>(g.routines.routine2),
                              reinterpret_cast<const void*>(g.routines.routine3),
                              reinterpret_cast<const void*>(g.routines.routine4),
                              reinterpret_cast<const void*>(g.routines.routine5),
                              reinterpret_cast<const void*>(g.routines.routine6),
                              reinterpret_cast<const void*>(g.routines.routine7)};
    for (const void* r : routines) EXPECT_TRUE(in_module(r));
    // A set drops duplicates, so two members sharing one routine would give 6 here.
    EXPECT_EQ(std::set<const void*>(std::begin(routines), std::end(routines)).size(), 7u) << "seven distinct routines";
    EXPECT_EQ(g.zero_28, 0u);
    EXPECT_EQ(g.size, 1024u);
    for (uint32_t word : g.zero_30) EXPECT_EQ(word, 0u);
    EXPECT_TRUE(in_module(g.mouse_areas));
    EXPECT_TRUE(in_module(reinterpret_cast<const void*>(g.gauge_callback)));
    for (uint32_t word : d.zero_58) EXPECT_EQ(word, 0u);
}

TEST_F(HudDescriptor, MouseAreaList) {
    // Holds what is fixed for an area. A handler's address depends on where the module was loaded,
    // so only its presence is listed.
    struct Area {
        uint32_t kind;
        MouseBox box;
        int32_t cursor;
        uint32_t event_flags;
        bool has_handler;
    };
    // The order counts as well as the content, since the fixture's click() picks an area by its
    // position in this list.
    const Area expected[] = {
        {1, {0, 0, 0, 0}, -1, 0, false},
        {2, {110, 51, 28, 49}, 5, 0x20000000, true},
        {2, {928, 0, 32, 86}, 5, 0x80000000, true},
        {2, {249, 94, 534, 390}, 5, 0x20000000, true},
        {3, {0, 0, 0, 0}, -1, 0, false},
        {0, {0, 0, 0, 0}, -1, 0, false},
    };
    const MouseArea* areas = gauge()->mouse_areas;
    std::set<MouseHandler> handlers;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Area& e = expected[i];
        const MouseArea& a = areas[i];
        // The literal zeros demand that the help id and both zero words are 0, and the null that
        // an area listed without a handler has none.
        MouseArea want{e.kind, e.box, e.cursor, 0, e.event_flags, 0, nullptr, 0};
        if (e.has_handler) {
            EXPECT_TRUE(in_module(reinterpret_cast<const void*>(a.handler))) << "area " << i + 1;
            handlers.insert(a.handler);
            // The address has passed its own check, so it is copied over to let the comparison
            // below judge the remaining fields.
            want.handler = a.handler;
        }
        // Comparing the whole record catches a stray value in any field. As memcmp tells only that
        // something differs, the message prints the fields.
        EXPECT_EQ(std::memcmp(&a, &want, sizeof a), 0)
            << "area " << i + 1 << ": kind " << a.kind << " box " << a.box.x << "," << a.box.y << " " << a.box.width
            << "x" << a.box.height << " cursor " << a.cursor << " help " << a.help_id << " events 0x" << std::hex
            << a.event_flags << " words " << a.zero_20 << "," << a.zero_28 << " handler "
            << reinterpret_cast<const void*>(a.handler);
    }
    EXPECT_EQ(handlers.size(), 3u) << "three distinct handlers";
}

TEST_F(HudDescriptor, StandardRoutinesPassTheirCallToTheHost) {
    const StandardRoutines& r = gauge()->routines;
    // Exactly one of the two pointers is set in each case, and it decides how the routine is
    // called.
    struct Case {
        int routine;
        int slot;
        StandardRoutine plain;
        StandardRoutineArg with_value;
    };
    // The slots run on from 24 to 29, but routine 7 uses 31, so a slot cannot be worked out as the
    // routine number plus 23.
    const Case cases[] = {
        {1, 24, r.routine1, nullptr}, {2, 25, nullptr, r.routine2}, {3, 26, r.routine3, nullptr},
        {4, 27, r.routine4, nullptr}, {5, 28, nullptr, r.routine5}, {6, 29, r.routine6, nullptr},
        {7, 31, r.routine7, nullptr},
    };
    for (const Case& c : cases) {
        // The values include the largest signed number, the sign bit alone and all bits set, so a
        // routine that narrowed or altered its value would be caught.
        for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            host.calls.clear();
            if (c.with_value) c.with_value(value); else c.plain();
            ASSERT_EQ(host.calls.size(), 1u) << "routine " << c.routine << " makes exactly one host call";
            const HostCall& call = host.calls[0];
            EXPECT_EQ(call.slot, c.slot) << "routine " << c.routine;
            EXPECT_EQ(call.args[0], reinterpret_cast<uintptr_t>(first())) << "routine " << c.routine;
            if (!c.with_value) break;  // one call is enough for a routine without a value
            EXPECT_EQ(call.args[1], value) << "routine " << c.routine;
        }
    }
    EXPECT_EQ(host.unexpected_calls(), 0);
}

}  // namespace
