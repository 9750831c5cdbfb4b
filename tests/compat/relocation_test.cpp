// Both gauge modules loaded into one process while another DLL holds their
// preferred base: the loader must move them, every pointer in their
// records must then lie inside the moved image, and a frame of each must
// give the same results as at home.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/pe_reader.h"
#include "gps/indices.h"
#include "interface/element_kinds.h"
#include "hud/indices.h"
#include "engine/chain.h"
#include "support/recording_services.h"
#include "support/loaded_module.h"

namespace {

constexpr uintptr_t kPreferredBase = GAUGE_MODULE_IMAGE_BASE;

// The address range a module occupies once loaded.
struct ImageRange {
    // The end is exclusive. A default range contains nothing, and a loaded image does not start at
    // address 0, so null fails the test as well.
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool contains(const void* p) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        return a >= begin && a < end;
    }
};

// Takes the size from the module's file, where the header states how much memory the image
// occupies once loaded. It also checks that the file really prefers the shared base; otherwise
// loading elsewhere would not prove a move. For a file that cannot be opened the size is 0, and
// the containment checks then fail as well.
uint32_t image_size_of(const char* path) {
    std::vector<uint8_t> bytes;
    PeImage image;
    std::string error;
    EXPECT_TRUE(read_file(path, bytes, error) && read_pe(bytes, image, error)) << error;
    EXPECT_EQ(image.image_base, kPreferredBase) << path << " is not built for the shared preferred base";
    return image.size_of_image;
}

ImageRange range_of(const LoadedModule& m, const char* path) {
    // On Windows a module handle is the address at which the image was loaded.
    const uintptr_t base = reinterpret_cast<uintptr_t>(m.handle());
    return {base, base + image_size_of(path)};
}

// The gauge's chain in order; empty (with the reason as a failure) when it loops or runs on.
std::vector<Element*> element_chain(const GaugeDescriptor* g) {
    std::vector<Element*> chain;
    std::string why;
    EXPECT_TRUE(walk_chain(*g, &chain, &why)) << why;
    return chain;
}

// Turns a function pointer of any signature into a plain address, so that callbacks of different
// types can share one list and one range check.
template <typename Fn>
const void* address(Fn fn) {
    return reinterpret_cast<const void*>(fn);
}

// Every pointer the host follows from Linkage lies inside the module image.
void expect_records_inside(const LoadedModule& m, const ImageRange& r, const char* name) {
    // Names the module in each failure below, as the same checks run for both. A failed ASSERT
    // leaves this function but not the calling test, which goes on with the other module.
    SCOPED_TRACE(name);
    const ModuleLinkage* l = m.linkage();
    EXPECT_TRUE(r.contains(l));
    EXPECT_TRUE(r.contains(m.imports()));
    EXPECT_TRUE(r.contains(address(l->module_init)));
    EXPECT_TRUE(r.contains(address(l->module_deinit)));
    const GaugeDescriptor* g = l->gauges[0];
    // Asserted because g is dereferenced from here on. The null second entry checks that the
    // module lists a single gauge.
    ASSERT_TRUE(r.contains(g));
    EXPECT_EQ(l->gauges[1], nullptr);
    EXPECT_TRUE(r.contains(g->name));
    EXPECT_TRUE(r.contains(g->element_list));
    const StandardRoutines& s = g->routines;
    for (const void* routine : {address(s.routine1), address(s.routine2), address(s.routine3), address(s.routine4),
                                address(s.routine5), address(s.routine6), address(s.routine7)})
        EXPECT_TRUE(r.contains(routine));
    // This callback, the mouse handlers and the element callbacks may be null. A null is accepted,
    // while the seven standard routines must all be present.
    EXPECT_TRUE(!g->gauge_callback || r.contains(address(g->gauge_callback)));
    for (const MouseArea* a = g->mouse_areas; a && a->kind != MouseListEnd; ++a)
        EXPECT_TRUE(!a->handler || r.contains(address(a->handler)));

    const std::vector<Element*> chain = element_chain(g);
    ASSERT_FALSE(chain.empty());
    for (size_t i = 0; i < chain.size(); ++i) {
        Element* e = chain[i];
        EXPECT_TRUE(r.contains(e)) << "element " << i;
        EXPECT_EQ(e->gauge, g) << "element " << i;
        EXPECT_TRUE(!e->next_elements || r.contains(e->next_elements)) << "element " << i;
        const KindFields* kind = kind_fields(e->kind);
        // The kind must be known, and a gauge with the older record layout may use only kinds
        // which that layout defines. This is settled before the view below reads callbacks from
        // the element, whose position in the record depends on kind and layout.
        ASSERT_TRUE(kind && (record_layout(*g) == RecordLayout::Newer700 || kind->older_layout_defines))
            << "element " << i << " has kind " << e->kind;
        const ElementView v(e, record_layout(*g));
        std::vector<const void*> callbacks;
        for (int c = 0; c < v.slot_count(); ++c) callbacks.push_back(address(v.var_callback(c)));
        for (int c = 0; c < v.value_callback_count(); ++c) callbacks.push_back(address(v.value_callback(c)));
        callbacks.push_back(address(v.string_callback()));
        for (const void* callback : callbacks) EXPECT_TRUE(!callback || r.contains(callback)) << "element " << i;
    }
}

bool hidden(const Element* e) { return (e->image_flags & kHiddenFlag) != 0; }

// HUD: a frame in the load-time mode 0 shows only the background; after a
// click on the mode area, mode 1 shows the full display.
void run_hud_frames(LoadedModule& hud, const ImageRange& r) {
    SCOPED_TRACE("qelmora");
    RecordingServices& host = RecordingServices::get();
    // Clears the recorder before the module is installed, so that the call counts below belong to
    // this module.
    host.reset();
    hud.install(host);
    host.set(0x4E, 2.0);  // pitch, inside the horizon heading scale's band
    GaugeDescriptor* g = hud.gauge();
    g->gauge_callback(g, kServiceUpdate, 0);

    ASSERT_EQ(host.count(host_slot::LookupVar), 21);
    // Looks at every recorded call, not just the lookups. Any other call whose first argument lies
    // outside the image fails here too.
    for (const HostCall& c : host.calls)
        EXPECT_TRUE(r.contains(reinterpret_cast<const void*>(c.args[0]))) << "looked up a variable outside the image";
    EXPECT_EQ(host.unexpected_calls(), 0);
    const std::vector<Element*> chain = element_chain(g);
    // Asserted because the element constants index the chain directly below.
    ASSERT_EQ(chain.size(), 51u);
    EXPECT_FALSE(hidden(chain[element::hud_background]));
    for (size_t i = element::bank_pointer; i < chain.size(); ++i)
        EXPECT_TRUE(hidden(chain[i])) << "mode 0, element " << i;

    const MouseArea& mode_area = g->mouse_areas[mouse_area_entry(control::mode_cycle)];
    ASSERT_NE(mode_area.handler, nullptr);
    // Calls the handler as a click would, passing the area's own event flags. The null first
    // argument means the handler must manage without a mouse position.
    EXPECT_EQ(mode_area.handler(nullptr, mode_area.event_flags), 1u);
    // The hidden flags are examined after another update, which lets the new mode reach the
    // elements. The chain collected earlier is used again, as it holds pointers to the live
    // records.
    g->gauge_callback(g, kServiceUpdate, 0);
    using namespace element;
    for (int shown : {hud_background, bank_pointer, speed_tape, horizon_heading_scale, altitude_tape})
        EXPECT_FALSE(hidden(chain[shown])) << "mode 1, element " << shown;
    for (int not_shown : {approach_pitch_ladder, approach_horizon_heading_scale, altitude_readout})
        EXPECT_TRUE(hidden(chain[not_shown])) << "mode 1, element " << not_shown;
}

// GPS: the needle and distance callbacks, and the mouse list that standard
// routine 2 hands to the host.
void run_gps_frame(LoadedModule& gps, const ImageRange& r) {
    SCOPED_TRACE("tovik");
    RecordingServices& host = RecordingServices::get();
    host.reset();
    gps.install(host);
    GaugeDescriptor* g = gps.gauge();
    const std::vector<Element*> chain = element_chain(g);
    ASSERT_EQ(chain.size(), 4u);
    auto* needle = element_as<NeedleElement610>(chain[gps::element::bearing_needle]);
    auto* readout = element_as<StringElement610>(chain[gps::element::distance_readout]);
    // Filled with x so that a callback that writes nothing cannot pass the text comparison.
    char text[8] = "xxxxxxx";
    readout->text = text;

    struct Case {
        double bearing, heading, distance_nm;
        double needle;
        const char* text;
        bool hidden;
    };
    // The needle shows bearing minus heading, brought into the range from 0 to 360: 10 - 350 =
    // -340 becomes 20, and 350 - 10 stays 340. The text is four characters wide, with no decimals
    // for 25.5 and one for 3.21. In the last case the distance is zero and both elements must be
    // hidden.
    const Case cases[] = {
        {10.0, 350.0, 25.5, 20.0, "  25", false},
        {350.0, 10.0, 3.21, 340.0, " 3.2", false},
        {90.0, 90.0, 0.0, 0.0, " 0.0", true},
    };
    for (const Case& c : cases) {
        host.set(0x56, c.heading);  // reference heading
        needle->var.value = c.bearing;
        // The variable is given in metres and the callback must return nautical miles, so the test
        // multiplies by the length of a mile. The comparison below allows for the rounding of that
        // round trip.
        readout->vars[0].value = c.distance_nm * 1852.17592592593;
        // Cleared for each case, so that the single expected lookup and calls[0] come from the
        // needle callback just below.
        host.calls.clear();
        EXPECT_EQ(needle->var_callback(&needle->var), c.needle) << c.bearing << " " << c.heading;
        ASSERT_EQ(host.count(host_slot::LookupVar), 1);
        EXPECT_TRUE(r.contains(reinterpret_cast<const void*>(host.calls[0].args[0])));
        EXPECT_DOUBLE_EQ(readout->string_callback(readout->vars[0].value), c.distance_nm);
        // The text is a side effect of the string callback, so it is compared after that call. The
        // hidden flags are read last, once both callbacks have run.
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(hidden(chain[gps::element::bearing_needle]), c.hidden);
        EXPECT_EQ(hidden(chain[gps::element::distance_readout]), c.hidden);
    }

    host.calls.clear();
    g->routines.routine2(7);
    ASSERT_EQ(host.count(host_slot::MouseListPrepare), 1);
    // Both kinds of mouse list call carry the list in the first argument and the gauge in the
    // second. One prepare call is required; attach calls are checked if present but not counted.
    for (const HostCall& c : host.calls) {
        if (c.slot != host_slot::MouseListPrepare && c.slot != host_slot::MouseListAttach) continue;
        EXPECT_TRUE(r.contains(reinterpret_cast<const void*>(c.args[0]))) << "mouse list outside the image";
        EXPECT_EQ(c.args[1], reinterpret_cast<uintptr_t>(g));
    }
    EXPECT_EQ(host.unexpected_calls(), 0);
}

TEST(Relocation, BothModulesWorkAwayFromTheirPreferredBase) {
    // The blocker has to be loaded before either module. Both modules prefer the same base, so
    // without it the first one loaded could stay at home and only the second would move.
    HMODULE blocker = LoadLibraryA(BASE_BLOCKER_DLL);
    ASSERT_NE(blocker, nullptr) << "error " << GetLastError();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(blocker), kPreferredBase)
        << "the blocking DLL did not get the preferred base, so nothing would force a move";

    LoadedModule hud(QELMORA_GAU);
    LoadedModule gps(TOVIK_GAU);
    ASSERT_TRUE(hud.ok()) << hud.error();
    ASSERT_TRUE(gps.ok()) << gps.error();
    const ImageRange hud_range = range_of(hud, QELMORA_GAU);
    const ImageRange gps_range = range_of(gps, TOVIK_GAU);
    EXPECT_NE(hud_range.begin, kPreferredBase);
    EXPECT_NE(gps_range.begin, kPreferredBase);
    // The ends are exclusive, so two images that touch do not overlap.
    EXPECT_TRUE(hud_range.end <= gps_range.begin || gps_range.end <= hud_range.begin) << "images overlap";
    // The modules are PE32 images and load only into a 32-bit process, so the casts to unsigned
    // lose nothing.
    std::printf("preferred base 0x%08X held by the blocker; qelmora at 0x%08X, tovik at 0x%08X\n",
                static_cast<unsigned>(kPreferredBase), static_cast<unsigned>(hud_range.begin),
                static_cast<unsigned>(gps_range.begin));

    expect_records_inside(hud, hud_range, "qelmora");
    expect_records_inside(gps, gps_range, "tovik");
    EXPECT_STREQ(hud.gauge()->name, "qelmor");
    EXPECT_STREQ(gps.gauge()->name, "tovik");
    run_hud_frames(hud, hud_range);
    run_gps_frame(gps, gps_range);
    // The modules stay where they were loaded, so the blocker is not needed any more. The two
    // module objects are destroyed after this, at the end of the scope.
    FreeLibrary(blocker);
}

}  // namespace
