// module.h - the records through which the host finds and drives a module:
// Linkage, GaugeDescriptor (versions 700 and 610) and MouseArea.
#pragma once

#include <cstddef>
#include <cstdint>

#include "element.h"
#include "host_services.h"

#pragma pack(push, 4)

using ModuleRoutine = void(GAUGE_CALL*)();
using StandardRoutine = void(GAUGE_CALL*)();
using StandardRoutineArg = void(GAUGE_CALL*)(uint32_t value);
using GaugeCallback = void(GAUGE_CALL*)(GaugeDescriptor* gauge, uint32_t service_id, uint32_t extra);
// The host passes the click point and the mouse event; the result is 1 when handled.
using MouseHandler = uint32_t(GAUGE_CALL*)(const void* point, uint32_t event_flags);

// The gauge callback service the HUD acts on, sent every frame.
constexpr uint32_t kServiceUpdate = 10;

// Standard routines 1 to 7, in descriptor order.
struct StandardRoutines {
    StandardRoutine routine1;
    StandardRoutineArg routine2;
    StandardRoutine routine3;
    StandardRoutine routine4;
    StandardRoutineArg routine5;
    StandardRoutine routine6;
    StandardRoutine routine7;
};

// Calls standard routine `number` (1 to 7), passing `value` to routines 2
// and 5, as a host does; a null routine is skipped.
inline void call_standard_routine(const StandardRoutines& r, int number, uint32_t value) {
    switch (number) {
        case 1: if (r.routine1) r.routine1(); break;
        case 2: if (r.routine2) r.routine2(value); break;
        case 3: if (r.routine3) r.routine3(); break;
        case 4: if (r.routine4) r.routine4(); break;
        case 5: if (r.routine5) r.routine5(value); break;
        case 6: if (r.routine6) r.routine6(); break;
        case 7: if (r.routine7) r.routine7(); break;
        default: break;
    }
}

// The part of a descriptor common to both versions; a version-610
// descriptor is exactly this.
struct GaugeDescriptor {
    uint32_t version;
    const char* name;
    Element** element_list;
    StandardRoutines routines;
    uint32_t zero_28;
    uint32_t size;
    uint32_t zero_30[8];
    MouseArea* mouse_areas;
    GaugeCallback gauge_callback;
};
static_assert(sizeof(GaugeDescriptor) == 0x58, "GaugeDescriptor, version 610 length");
static_assert(offsetof(GaugeDescriptor, name) == 0x04, "name");
static_assert(offsetof(GaugeDescriptor, element_list) == 0x08, "element_list");
static_assert(offsetof(GaugeDescriptor, routines) == 0x0C, "routines");
static_assert(offsetof(GaugeDescriptor, routines.routine7) == 0x24, "routine 7");
static_assert(offsetof(GaugeDescriptor, zero_28) == 0x28, "word at 0x28");
static_assert(offsetof(GaugeDescriptor, size) == 0x2C, "size");
static_assert(offsetof(GaugeDescriptor, mouse_areas) == 0x50, "mouse_areas");
static_assert(offsetof(GaugeDescriptor, gauge_callback) == 0x54, "gauge_callback");

// A version-700 descriptor: the common part and eight more zero words.
struct GaugeDescriptor700 {
    GaugeDescriptor common;
    uint32_t zero_58[8];
};
static_assert(sizeof(GaugeDescriptor700) == 120, "GaugeDescriptor, version 700 length");

constexpr uint32_t kDescriptorVersion700 = 700;
constexpr uint32_t kDescriptorVersion610 = 610;

enum MouseAreaKind : uint32_t {
    MouseListEnd = 0,
    MouseGroupOpen = 1,
    MouseAreaWithHandler = 2,
    MouseGroupClose = 3,
};

constexpr int32_t kCursorNone = -1;
constexpr int32_t kCursorHand = 5;
constexpr uint32_t kMouseLeftSingle = 0x20000000;
constexpr uint32_t kMouseRightSingle = 0x80000000;

struct MouseBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct MouseArea {
    uint32_t kind;
    MouseBox box;
    int32_t cursor;
    uint32_t help_id;
    uint32_t event_flags;
    uint32_t zero_20;
    MouseHandler handler;
    uint32_t zero_28;
};
static_assert(sizeof(MouseArea) == 44, "MouseArea");
static_assert(offsetof(MouseArea, box) == 0x04, "MouseArea.box");
static_assert(offsetof(MouseArea, cursor) == 0x14, "MouseArea.cursor");
static_assert(offsetof(MouseArea, help_id) == 0x18, "MouseArea.help_id");
static_assert(offsetof(MouseArea, event_flags) == 0x1C, "MouseArea.event_flags");
static_assert(offsetof(MouseArea, handler) == 0x24, "MouseArea.handler");

// Exported by every module as `Linkage`. Both modules carry one gauge.
struct ModuleLinkage {
    uint32_t module_id;
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    uint32_t zero_0c[3];
    GaugeDescriptor* gauges[2];  // one descriptor, then null
};
static_assert(offsetof(ModuleLinkage, module_init) == 0x04, "module_init");
static_assert(offsetof(ModuleLinkage, module_deinit) == 0x08, "module_deinit");
static_assert(offsetof(ModuleLinkage, gauges) == 0x18, "gauges");
static_assert(sizeof(ModuleLinkage) == 0x20, "Linkage");

constexpr uint32_t kModuleId = 0x13;

#pragma pack(pop)
