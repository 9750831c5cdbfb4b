// catalogue.cpp - every record of the GPS dial module, as the host reads it:
// the exported Linkage and ImportTable, the "tovik" descriptor, its four
// elements in chain order, the needle calibration and the mouse-area list.
//
// Each record is built in place at compile time (on the shared builders of
// module_support/record_builders.h); fields a builder does not name stay zero, as the
// host expects of its own working areas.
#include "gps/tovik.h"
#include "module_support/record_builders.h"

namespace gps {

namespace {

constexpr Point kDialPivot = {62, 62};    // gauge point the needle turns about
constexpr Point kNeedlePivot = {46, 46};  // the same point in the needle picture

// The header of every element; failure and special flags are empty on all four.
constexpr Element header(ElementKind kind, uint32_t bitmap_id, Point position, Point offset,
                         uint32_t image_flags, Element** next) {
    return element_header(&tovik, kind, bitmap_id, position, offset, image_flags, next);
}

constexpr StaticImageElement610 picture(uint32_t bitmap_id, Point position, uint32_t image_flags,
                                        Element** next) {
    StaticImageElement610 e{};
    e.header = header(StaticImage, bitmap_id, position, kNoOffset, image_flags, next);
    return e;
}

constexpr NeedleElement610 bearing_needle_record() {
    NeedleElement610 e{};
    e.header = header(Needle, kBearingNeedleBitmap, kDialPivot, kNeedlePivot, 0x7,
                      followed_by<distance_readout>);
    e.var = var(token::waypoint_bearing);
    e.var_callback = needle_callback;
    e.calibration = bearing_calibration;
    e.calibration_count = kCalibrationPointCount;
    e.rate_limit = 360;
    return e;
}

constexpr StringElement610 distance_readout_record() {
    StringElement610 e{};
    e.header = header(String, kNoBitmap, {15, 83}, kNoOffset, 0x6, followed_by<index_mark>);
    e.vars[0] = var(token::gps_distance);
    e.vars[1] = var(0);
    e.vars[2] = var(token::readout_third_var);
    e.string_callback = distance_callback;
    e.box = {95, 34};
    e.fore_colour = 0x00616575;     // 0x00BBGGRR: red 117, green 101, blue 97
    e.back_colour = 0;
    e.highlight_colour = 0x0000FFFF;  // yellow
    set_font_name(e.font_name, "Courier New Bold");
    e.font_weight = 400;
    e.font_charset = kDefaultCharset;
    e.text_format = kTextCentredLine;
    e.text_capacity = 4;
    return e;
}

// No area has a handler or a cursor of its own.
constexpr MouseArea area(MouseAreaKind kind, MouseBox box, uint32_t help_id) {
    return mouse_area(kind, box, kCursorNone, help_id, 0, nullptr);
}

}  // namespace

HostVar reference_heading = var(token::reference_heading);

StaticImageElement610 dial_face = picture(kDialFaceBitmap, {0, 0}, 0x4001, followed_by<bearing_needle>);
NeedleElement610 bearing_needle = bearing_needle_record();
StringElement610 distance_readout = distance_readout_record();
StaticImageElement610 index_mark = picture(kIndexMarkBitmap, {60, 0}, 0x5, kLastInChain);

// A needle value of 0 (or 360) points up at the index mark; values grow
// clockwise round the pivot. The host fills each angle.
NeedleCalibrationPoint bearing_calibration[kCalibrationPointCount] = {
    {62, 0, 0.0, 0.0},
    {124, 62, 90.0, 0.0},
    {62, 124, 180.0, 0.0},
    {0, 62, 270.0, 0.0},
    {60, 0, 359.0, 0.0},
    {62, 0, 360.0, 0.0},
};

// A group with an empty box, inside it a group over the whole dial carrying
// the host's help text, both closed, then the end. No area has a handler.
MouseArea mouse_areas[kMouseAreaCount] = {
    area(MouseGroupOpen, {0, 0, 0, 0}, 0),
    area(MouseGroupOpen, {0, 0, 125, 125}, 0xF861),
    area(MouseGroupClose, {0, 0, 0, 0}, 0),
    area(MouseGroupClose, {0, 0, 0, 0}, 0),
    area(MouseListEnd, {0, 0, 0, 0}, 0),
};

Element* gauge_element_list[2] = {&dial_face.header, nullptr};

// Version 610: the descriptor names no mouse-area list and no gauge
// callback; standard routine 2 hands the mouse areas to the host instead.
GaugeDescriptor tovik = {
    kDescriptorVersion610,
    "tovik",
    gauge_element_list,
    {standard_routine1, standard_routine2, standard_routine3, standard_routine4, standard_routine5,
     standard_routine6, standard_routine7},
    0,
    100,  // size
    {},
    nullptr,  // mouse_areas
    nullptr,  // gauge_callback
};

}  // namespace gps

extern "C" {
GAUGE_EXPORT ModuleImportTable ImportTable = {kImportTableServicesId, nullptr, 0, nullptr};
GAUGE_EXPORT ModuleLinkage Linkage = {kModuleId, gps::module_init, gps::module_deinit, {0, 0, 0},
                                      {&gps::tovik, nullptr}};
}
