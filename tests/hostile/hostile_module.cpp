// hostile_module.cpp - small gauge modules that are wrong in one way each,
// for the panel's hostile-input tests; built once per variant with
// HOSTILE_<NAME> defined (none: a sound module with a picture, a needle and
// a text, used with the bad bitmaps of bitmaps/):
//   NO_IMPORT_TABLE     exports Linkage only
//   IMPORT_TABLE_ID     ImportTable starts with id 0x10
//   NO_GAUGE            Linkage lists no descriptor
//   NO_ELEMENT_LIST     the descriptor's element list is null
//   DEEP_LOOP           element 3 leads back to element 1
//   UNKNOWN_KIND        element 1 has kind 9
//   NEGATIVE_CAPACITY   the text's capacity is -1
//   HUGE_CAPACITY       the text's capacity is 100000000
//   CALIBRATION_COUNT   the needle names 100000 calibration points
//   MISSING_MASK        a moving image whose mask bitmap is missing
//   FAR_POSITION        the background sits at x = 2147483647
//   WILD_NEXT           element 0's next element is at address 0x10
//   WILD_CALIBRATION    the needle's calibration table is at address 0x10
//   ENDLESS_MOUSE_LIST  routine 2 attaches a mouse list without an end entry
//   REFUSES_LOAD        the library's entry reports failure
//   CRASHES_MID_RUN     the text callback writes through a null pointer on its 30th call
//   SPINS_IN_TEXT       the text callback never returns from its 5th call
//   SPINS_IN_ROUTINE    standard routine 5 never returns in frame 3
//   SPINS_ON_LOAD       the library's entry never returns
// and one variant per fault the driver reports of a module that breaks the
// protocol while it runs (a sound mouse-area list has one area and its end):
//   WRONG_SERVICE          standard routine 1 calls ElementListService3
//   OTHER_ELEMENT          routine 3 passes the needle, not the first element
//   WRONG_VALUE            routine 5 passes the frame number plus 1
//   SERVICE_TWICE          routine 4 calls its service twice
//   NO_SERVICE             routine 6 calls no service
//   TEXT_OVERRUN           the text callback writes 4 characters into a capacity of 3
//   LIST_LEFT_ATTACHED     routine 7 attaches a sound list after its service
//   SERVICE7_WHILE_ATTACHED routine 2 attaches a sound list, routine 7 detaches it after its service
//   PREPARE_OTHER_GAUGE    routine 2 prepares a list for another descriptor
//   PREPARE_NO_LIST        routine 2 prepares no list
//   PREPARE_NOT_RECORD     routine 2 prepares with the picture record itself, not its address plus 4
//   PREPARE_OUTSIDE        routine 2 prepares a list at address 0x10
//   ATTACH_OTHER_GAUGE     routine 2 attaches a list for another descriptor
//   ATTACH_NO_LIST         routine 2 attaches no list
//   ATTACH_OUTSIDE         routine 2 attaches a list at address 0x10
//   DETACH_OTHER_GAUGE     routine 2 attaches a sound list, routine 6 detaches it for another descriptor
//   DETACH_NOT_ATTACHED    routine 6 detaches a list never attached
//   DESCRIPTOR_LIST_NO_END the descriptor's own mouse-area list has no end entry (found on a click)
//   FORBIDDEN_SLOT         routine 3 calls host service slot 0
#include <windows.h>

#include "interface/module.h"

namespace {

constexpr uint32_t kPicture = 0x100;

StaticImageElement background;
[[maybe_unused]] StaticImageElement pictures[3];
NeedleElement needle;
StringElement label;
[[maybe_unused]] MovingImageElement strip;
[[maybe_unused]] NeedleCalibrationPoint calibration[2] = {{4, 0, 0.0, 0.0}, {8, 4, 90.0, 0.0}};
Element* next_of[8][2];
Element* element_list[2];
GaugeDescriptor700 descriptor;

// Kind 1 (group open) over and over, past any length a host accepts.
MouseArea endless_mouse_list[5000];

// One area and the end; and a descriptor that is not the gauge's.
uint32_t GAUGE_CALL area_clicked(const void*, uint32_t) { return 1; }
[[maybe_unused]] MouseArea sound_mouse_list[2] = {
    {MouseAreaWithHandler, {0, 0, 8, 8}, kCursorNone, 0, kMouseLeftSingle, 0, &area_clicked, 0},
    {MouseListEnd, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr, 0}};
[[maybe_unused]] GaugeDescriptor700 other_descriptor;

}  // namespace

extern "C" {
#if !defined(HOSTILE_NO_IMPORT_TABLE)
GAUGE_EXPORT ModuleImportTable ImportTable = {kImportTableServicesId, nullptr, 0, nullptr};
#endif
GAUGE_EXPORT ModuleLinkage Linkage;
}

namespace {

// A loop the compiler keeps: a module hung at full speed.
[[maybe_unused]] void spin_for_ever() {
    volatile int forever = 1;
    while (forever) {
    }
}

#if defined(HOSTILE_NO_IMPORT_TABLE)
// Routines that would call the host cannot reach it; they do nothing.
template <int Slot>
void GAUGE_CALL routine() {}
template <int Slot>
void GAUGE_CALL routine_value(uint32_t) {}
#else
Element* first() { return element_list[0]; }
[[maybe_unused]] MouseArea* wild_list() { return reinterpret_cast<MouseArea*>(uintptr_t{0x10}); }

// The mouse-list services, as a routine calls them.
[[maybe_unused]] void prepare(MouseArea* list, GaugeDescriptor* gauge, bool plus_4 = true) {
    uint32_t record;
    CopyMemory(&record, background.host_area, sizeof record);
    host_service<MouseListPrepareFn>(ImportTable, host_slot::MouseListPrepare)(
        list, gauge, reinterpret_cast<void*>(static_cast<uintptr_t>(record) + (plus_4 ? 4 : 0)));
}
[[maybe_unused]] void attach(MouseArea* list, GaugeDescriptor* gauge) {
    host_service<MouseListFn>(ImportTable, host_slot::MouseListAttach)(list, gauge);
}
[[maybe_unused]] void detach(MouseArea* list, GaugeDescriptor* gauge) {
    host_service<MouseListFn>(ImportTable, host_slot::MouseListDetach)(list, gauge);
}

// Routines 1, 3, 4, 6 and 7 (routine 1 of WRONG_SERVICE calls service 3).
template <int Slot>
void GAUGE_CALL routine() {
    [[maybe_unused]] GaugeDescriptor* const gauge = &descriptor.common;
#if defined(HOSTILE_FORBIDDEN_SLOT)
    if (Slot == host_slot::ElementListService3) host_service<void(GAUGE_CALL*)()>(ImportTable, 0)();
#endif
#if defined(HOSTILE_NO_SERVICE)
    if (Slot == host_slot::ElementListService6) return;
#endif
#if defined(HOSTILE_DETACH_OTHER_GAUGE)
    if (Slot == host_slot::ElementListService6) detach(sound_mouse_list, &other_descriptor.common);
#elif defined(HOSTILE_DETACH_NOT_ATTACHED)
    if (Slot == host_slot::ElementListService6) detach(sound_mouse_list, gauge);
#endif
#if defined(HOSTILE_WRONG_SERVICE)
    const int slot = Slot == host_slot::ElementListService1 ? host_slot::ElementListService3 : Slot;
#else
    const int slot = Slot;
#endif
#if defined(HOSTILE_OTHER_ELEMENT)
    Element* const passed = Slot == host_slot::ElementListService3 ? &needle.header : first();
#else
    Element* const passed = first();
#endif
    host_service<ElementListServiceFn>(ImportTable, slot)(passed);
#if defined(HOSTILE_SERVICE_TWICE)
    if (Slot == host_slot::ElementListService4) host_service<ElementListServiceFn>(ImportTable, slot)(passed);
#endif
#if defined(HOSTILE_LIST_LEFT_ATTACHED)
    if (Slot == host_slot::ElementListService7) {
        prepare(sound_mouse_list, gauge);
        attach(sound_mouse_list, gauge);
    }
#elif defined(HOSTILE_SERVICE7_WHILE_ATTACHED)
    if (Slot == host_slot::ElementListService7) detach(sound_mouse_list, gauge);
#endif
}

// Routines 2 and 5; routine 2 prepares and attaches the variants' lists.
template <int Slot>
void GAUGE_CALL routine_value(uint32_t value) {
#if defined(HOSTILE_SPINS_IN_ROUTINE)
    if (Slot == host_slot::ElementListService5 && value == 3) spin_for_ever();
#endif
#if defined(HOSTILE_WRONG_VALUE)
    host_service<ElementListServiceArgFn>(ImportTable, Slot)(first(), Slot == host_slot::ElementListService5 ? value + 1 : value);
#else
    host_service<ElementListServiceArgFn>(ImportTable, Slot)(first(), value);
#endif
    if (Slot != host_slot::ElementListService2) return;
    [[maybe_unused]] GaugeDescriptor* const gauge = &descriptor.common;
#if defined(HOSTILE_SERVICE7_WHILE_ATTACHED) || defined(HOSTILE_DETACH_OTHER_GAUGE)
    prepare(sound_mouse_list, gauge);
    attach(sound_mouse_list, gauge);
#elif defined(HOSTILE_PREPARE_OTHER_GAUGE)
    prepare(sound_mouse_list, &other_descriptor.common);
#elif defined(HOSTILE_PREPARE_NO_LIST)
    prepare(nullptr, gauge);
#elif defined(HOSTILE_PREPARE_NOT_RECORD)
    prepare(sound_mouse_list, gauge, false);
#elif defined(HOSTILE_PREPARE_OUTSIDE)
    prepare(wild_list(), gauge);
#elif defined(HOSTILE_ATTACH_OTHER_GAUGE)
    prepare(sound_mouse_list, gauge);
    attach(sound_mouse_list, &other_descriptor.common);
#elif defined(HOSTILE_ATTACH_NO_LIST)
    attach(nullptr, gauge);
#elif defined(HOSTILE_ATTACH_OUTSIDE)
    attach(wild_list(), gauge);
#endif
#if defined(HOSTILE_ENDLESS_MOUSE_LIST)
    prepare(endless_mouse_list, gauge);
    attach(endless_mouse_list, gauge);
#endif
}
#endif

double GAUGE_CALL label_text(Element* e) {
    StringElement* s = element_as<StringElement>(e);
#if defined(HOSTILE_CRASHES_MID_RUN)
    static int calls = 0;
    if (++calls == 30) *static_cast<volatile char*>(nullptr) = 'X';
#elif defined(HOSTILE_SPINS_IN_TEXT)
    static int calls = 0;
    if (++calls == 5) spin_for_ever();
#endif
#if defined(HOSTILE_TEXT_OVERRUN)
    lstrcpyA(s->text, "OVER");  // 5 bytes where the host gave 4
#else
    if (s->text_capacity >= 2) lstrcpyA(s->text, "OK");
#endif
    return 1.0;
}

double GAUGE_CALL needle_angle(Element*) { return 45.0; }
[[maybe_unused]] double GAUGE_CALL strip_value(Element*) { return 0.0; }

Element header(ElementKind kind, uint32_t bitmap) {
    Element h{};
    h.kind = kind;
    h.bitmap_id = bitmap;
    h.gauge = &descriptor.common;
    h.image_flags = 0x7;
    return h;
}

void link(Element** chain, int count) {
    for (int i = 0; i + 1 < count; ++i) {
        next_of[i][0] = chain[i + 1];
        next_of[i][1] = nullptr;
        chain[i]->next_elements = next_of[i];
    }
    chain[count - 1]->next_elements = nullptr;
}

void build() {
    background.header = header(StaticImage, kPicture);
#if defined(HOSTILE_FAR_POSITION)
    background.header.position = Point{2147483647, 0};
#endif
    needle.header = header(Needle, kPicture);
    needle.header.position = Point{4, 4};
    needle.header.offset = Point{4, 4};
    needle.callback = &needle_angle;
    needle.rate_limit = 6;
#if defined(HOSTILE_CALIBRATION_COUNT)
    needle.calibration = calibration;
    needle.calibration_count = 100000;
#elif defined(HOSTILE_WILD_CALIBRATION)
    needle.calibration = reinterpret_cast<NeedleCalibrationPoint*>(uintptr_t{0x10});
    needle.calibration_count = 2;
#endif
    label.header = header(String, kNoBitmap);
    label.box = Box{8, 4};
    label.fore_colour = 0x0063FD46;
    lstrcpyA(label.font_name, "ARIAL");
    label.font_weight = 400;
    label.font_charset = 1;
    label.text_format = 0x25;
    label.text_capacity = 3;
#if defined(HOSTILE_NEGATIVE_CAPACITY)
    label.text_capacity = -1;
#elif defined(HOSTILE_HUGE_CAPACITY)
    label.text_capacity = 100000000;
#endif
    label.callback = &label_text;

    Element* chain[8];
    int count = 0;
    chain[count++] = &background.header;
    chain[count++] = &needle.header;
    chain[count++] = &label.header;
#if defined(HOSTILE_DEEP_LOOP)
    for (StaticImageElement& p : pictures) {
        p.header = header(StaticImage, kPicture);
        chain[count++] = &p.header;
    }
#endif
#if defined(HOSTILE_MISSING_MASK)
    strip.header = header(MovingImage, kPicture);  // its mask would be 0x101, which the module lacks
    strip.y_range = Range{10.0, 0.0};
    strip.y_callback = &strip_value;
    chain[count++] = &strip.header;
#endif
    link(chain, count);
#if defined(HOSTILE_DEEP_LOOP)
    next_of[3][0] = chain[1];
#endif
#if defined(HOSTILE_UNKNOWN_KIND)
    pictures[0].header = header(static_cast<ElementKind>(9), kPicture);
    next_of[0][0] = &pictures[0].header;
    pictures[0].header.next_elements = next_of[1];
#endif
#if defined(HOSTILE_WILD_NEXT)
    next_of[0][0] = reinterpret_cast<Element*>(uintptr_t{0x10});
#endif
    element_list[0] = chain[0];
    element_list[1] = nullptr;

    for (MouseArea& a : endless_mouse_list) a.kind = MouseGroupOpen;

    GaugeDescriptor& g = descriptor.common;
    g.version = kDescriptorVersion700;
    g.name = "hostile";
#if !defined(HOSTILE_NO_ELEMENT_LIST)
    g.element_list = element_list;
#endif
#if defined(HOSTILE_DESCRIPTOR_LIST_NO_END)
    g.mouse_areas = endless_mouse_list;
#endif
    g.routines = StandardRoutines{&routine<host_slot::ElementListService1>,
                                  &routine_value<host_slot::ElementListService2>,
                                  &routine<host_slot::ElementListService3>,
                                  &routine<host_slot::ElementListService4>,
                                  &routine_value<host_slot::ElementListService5>,
                                  &routine<host_slot::ElementListService6>,
                                  &routine<host_slot::ElementListService7>};
    g.size = 8;
#if defined(HOSTILE_IMPORT_TABLE_ID) && !defined(HOSTILE_NO_IMPORT_TABLE)
    ImportTable.id = 0x10;
#endif
    Linkage.module_id = kModuleId;
#if !defined(HOSTILE_NO_GAUGE)
    Linkage.gauges[0] = &g;
#endif
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) build();
#if defined(HOSTILE_SPINS_ON_LOAD)
    if (reason == DLL_PROCESS_ATTACH) spin_for_ever();
#endif
#if defined(HOSTILE_REFUSES_LOAD)
    return FALSE;
#else
    return TRUE;
#endif
}
