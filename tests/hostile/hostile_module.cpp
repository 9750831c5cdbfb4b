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
template <int Slot>
void GAUGE_CALL routine() {
    host_service<ElementListServiceFn>(ImportTable, Slot)(first());
}
template <int Slot>
void GAUGE_CALL routine_value(uint32_t value) {
#if defined(HOSTILE_SPINS_IN_ROUTINE)
    if (Slot == host_slot::ElementListService5 && value == 3) spin_for_ever();
#endif
    host_service<ElementListServiceArgFn>(ImportTable, Slot)(first(), value);
#if defined(HOSTILE_ENDLESS_MOUSE_LIST)
    if (Slot == host_slot::ElementListService2) {
        uint32_t record;
        CopyMemory(&record, background.host_area, sizeof record);
        host_service<MouseListPrepareFn>(ImportTable, host_slot::MouseListPrepare)(
            endless_mouse_list, &descriptor.common, reinterpret_cast<void*>(static_cast<uintptr_t>(record) + 4));
        host_service<MouseListFn>(ImportTable, host_slot::MouseListAttach)(endless_mouse_list, &descriptor.common);
    }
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
    if (s->text_capacity >= 2) lstrcpyA(s->text, "OK");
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
