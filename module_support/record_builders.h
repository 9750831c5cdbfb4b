// record_builders.h - compile-time helpers with which a module builds its
// element records and mouse areas in place, in its own static data.
//
// Each module includes this header and builds its own records from it; the
// modules share no code or data at run time. Fields a helper does not name
// stay zero, as the host expects of its own working areas.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/element.h"
#include "interface/module.h"

// next_elements of a record: the element after it, then the end of the
// array. Each module's source has its own copy (internal linkage).
template <auto& successor>
static Element* followed_by[2] = {&successor.header, nullptr};

// next_elements of the last record of a chain.
constexpr Element** kLastInChain = nullptr;

// The offset of an element that has no pivot.
constexpr Point kNoOffset = {0, 0};

// Text settings the host reads from String records.
constexpr uint32_t kDefaultCharset = 1;     // the Windows default character set
constexpr uint32_t kTextCentredLine = 0x25;  // single line, centred both ways

// A variable slot for `token` (0: empty); the host fills in the rest.
constexpr VarSlot var(uint32_t token) { return VarSlot{token, {0, 0}, 0.0, {}}; }

// The header every record starts with, for the gauge that carries it; the
// failure, special flags and the host's fields stay empty.
constexpr Element element_header(GaugeDescriptor* gauge, ElementKind kind, uint32_t bitmap_id, Point position,
                                 Point offset, uint32_t image_flags, Element** next) {
    Element h{};
    h.kind = kind;
    h.bitmap_id = bitmap_id;
    h.position = position;
    h.offset = offset;
    h.gauge = gauge;
    h.next_elements = next;
    h.image_flags = image_flags;
    return h;
}

// Writes `name` into a String record's font_name; the rest stays zero.
template <size_t N>
constexpr void set_font_name(char (&font_name)[N], const char* name) {
    for (size_t i = 0; i + 1 < N && name[i] != '\0'; ++i) font_name[i] = name[i];
}

// One entry of a mouse-area list; the two reserved words stay zero.
constexpr MouseArea mouse_area(MouseAreaKind kind, MouseBox box, int32_t cursor, uint32_t help_id,
                               uint32_t event_flags, MouseHandler handler) {
    return MouseArea{kind, box, cursor, help_id, event_flags, 0, handler, 0};
}
