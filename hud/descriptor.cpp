// descriptor.cpp - the HUD module's face towards the host: the exported
// Linkage and ImportTable, the gauge descriptor "qelmor" with its standard
// routines, and the mouse-area list of its three controls.
#include "interface/module.h"
#include "module_support/record_builders.h"
#include "hud/catalogue.h"
#include "hud/controls.h"
#include "hud/frame_update.h"
#include "hud/hud_vars.h"

namespace {

constexpr uint32_t kGaugeSize = 1024;

Element* first_element() { return qelmor.common.element_list[0]; }

// Standard routines: each hands its call to the host's element-list service
// of the same number, for the whole chain.
template <int slot>
void GAUGE_CALL pass_to_service() {
    host_service<ElementListServiceFn>(ImportTable, slot)(first_element());
}

template <int slot>
void GAUGE_CALL pass_to_service_with(uint32_t value) {
    host_service<ElementListServiceArgFn>(ImportTable, slot)(first_element(), value);
}

void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

// No HUD area has a help text.
constexpr MouseArea area(MouseAreaKind kind, MouseBox box = {0, 0, 0, 0}, int32_t cursor = kCursorNone,
                         uint32_t event_flags = 0, MouseHandler handler = nullptr) {
    return mouse_area(kind, box, cursor, 0, event_flags, handler);
}

// The group, then the three controls in the order of control::Index, then
// the group's end and the end of the list.
MouseArea hud_mouse_areas[] = {
    area(MouseGroupOpen),
    area(MouseAreaWithHandler, {110, 51, 28, 49}, kCursorHand, kMouseLeftSingle, hud_mode_cycle_click),
    area(MouseAreaWithHandler, {928, 0, 32, 86}, kCursorHand, kMouseRightSingle, hud_stow_click),
    area(MouseAreaWithHandler, {249, 94, 534, 390}, kCursorHand, kMouseLeftSingle, guidance_cue_click),
    area(MouseGroupClose),
    area(MouseListEnd),
};

}  // namespace

GaugeDescriptor700 qelmor = {
    {
        kDescriptorVersion700,
        "qelmor",
        gauge_element_list,
        {
            pass_to_service<host_slot::ElementListService1>,
            pass_to_service_with<host_slot::ElementListService2>,
            pass_to_service<host_slot::ElementListService3>,
            pass_to_service<host_slot::ElementListService4>,
            pass_to_service_with<host_slot::ElementListService5>,
            pass_to_service<host_slot::ElementListService6>,
            pass_to_service<host_slot::ElementListService7>,
        },
        0,
        kGaugeSize,
        {},
        hud_mouse_areas,
        hud_gauge_callback,
    },
    {},
};

extern "C" {
GAUGE_EXPORT ModuleImportTable ImportTable = {kImportTableServicesId, nullptr, 0, nullptr};
GAUGE_EXPORT ModuleLinkage Linkage = {kModuleId, module_init, module_deinit, {0, 0, 0}, {&qelmor.common, nullptr}};
}
