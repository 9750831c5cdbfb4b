// element.h - the drawable element records that the host reads byte for byte.
//
// Every record starts with the 60-byte Element header, followed by the
// fields of its kind. The HUD module uses the newer layout (descriptor
// version 700) whose records end in element callbacks; the GPS module uses
// the older layout (version 610), which ends before them. Kinds that exist
// in both layouts share one field list, written once as a macro.
//
// A callback receives an Element*; it reaches its kind's fields with
// element_as<NeedleElement>(e) and friends, which is valid because the
// header is the first member of every kind record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_services.h"

#pragma pack(push, 4)

// Each number names one kind of record below. StaticImage, Needle and String have two layouts
// under the same number, so the kind alone does not tell which struct fits; the layout follows
// from the module that owns the record.
enum ElementKind : uint32_t {
    StaticImage = 0,
    Needle = 1,
    String = 2,
    Slider = 3,
    Icon = 4,
    MovingImage = 5,
    Sprite = 6,
};

// A single bit (1 << 30) within a shared word: set it with OR and clear it with AND of the
// complement, or the other bits of image_flags are lost.
constexpr uint32_t kHiddenFlag = 0x40000000;  // bit 30 of image_flags
constexpr uint32_t kNoBitmap = 0xFFFFFFFF;    // bitmap_id of String elements

struct Point {
    int32_t x;
    int32_t y;
};

// The 60 bytes are eleven 4-byte integers (44) and four pointers (16), so the layout holds only
// where pointers are 4 bytes wide. A 64-bit build stops at the size check below.
struct Element {
    uint32_t kind;
    uint32_t bitmap_id;
    Point position;
    Point previous_position;  // the host's
    Point offset;             // Needle: pivot in the picture; Sprite: pivot on the gauge
    GaugeDescriptor* gauge;
    Element* previous_element;  // the host's
    // This points to an array of element pointers, not to an element. The last element has no
    // array at all, so test this pointer before reading an entry.
    Element** next_elements;    // null-terminated; null on the last element
    void* failure;
    uint32_t image_flags;
    uint32_t special_flags;
    uint32_t reserved;
};
// The size check catches a field added or widened, and the offset checks catch two fields of equal
// size changing places, which would leave the total at 60. The host reads by offset, so either
// change would make it read wrong fields.
static_assert(sizeof(Element) == 60, "Element header");
static_assert(offsetof(Element, bitmap_id) == 0x04, "bitmap_id");
static_assert(offsetof(Element, position) == 0x08, "position");
static_assert(offsetof(Element, previous_position) == 0x10, "previous_position");
static_assert(offsetof(Element, offset) == 0x18, "offset");
static_assert(offsetof(Element, gauge) == 0x20, "gauge");
static_assert(offsetof(Element, previous_element) == 0x24, "previous_element");
static_assert(offsetof(Element, next_elements) == 0x28, "next_elements");
static_assert(offsetof(Element, failure) == 0x2C, "failure");
static_assert(offsetof(Element, image_flags) == 0x30, "image_flags");
static_assert(offsetof(Element, special_flags) == 0x34, "special_flags");
static_assert(offsetof(Element, reserved) == 0x38, "reserved");

// A variable slot is a HostVar embedded in the record; token 0 is empty.
using VarSlot = HostVar;

using ValueCallback = double(GAUGE_CALL*)(Element* element);
using VariableCallback = double(GAUGE_CALL*)(VarSlot* slot);
using StringValueCallback = double(GAUGE_CALL*)(double first_var_value);

// Two 4-byte integers put the first double at offset 8, so the 24 bytes contain no padding.
struct NeedleCalibrationPoint {
    int32_t x;
    int32_t y;
    double value;
    double angle;  // the host's
};
static_assert(sizeof(NeedleCalibrationPoint) == 24, "NeedleCalibrationPoint");

struct Box {
    int32_t width;
    int32_t height;
};

struct StaticImageElement {
    Element header;
    uint8_t host_area[36];
};
static_assert(sizeof(StaticImageElement) == 96, "StaticImage, newer layout");

// Sixteen bytes shorter than the newer layout (80 against 96). Treating such a record as a
// StaticImageElement would reach past its end.
struct StaticImageElement610 {
    Element header;
    uint8_t host_area[20];
};
static_assert(sizeof(StaticImageElement610) == 80, "StaticImage, older layout");

// Both needle layouts expand this list, so their offsets agree up to 0xE0 and the offset checks on
// the newer struct cover the older one too. Filler names end in their hex offset: host_7c starts
// at 0x7C, and its 100 bytes end at 0xE0. Rename them if anything before them changes size.
#define NEEDLE_FIELDS_610                       \
    Element header;                             \
    VarSlot var;                                \
    VariableCallback var_callback;              \
    uint8_t zero_5c[20];                        \
    NeedleCalibrationPoint* calibration;        \
    int32_t calibration_count;                  \
    int32_t rate_limit;                         \
    uint8_t host_7c[100];

struct NeedleElement610 {
    NEEDLE_FIELDS_610
};
struct NeedleElement {
    // Sits at 0xE0, which is 224, exactly where the older record ends. Reading it through a
    // NeedleElement610 record would take bytes that belong to something else.
    NEEDLE_FIELDS_610
    ValueCallback callback;
    uint8_t zero_e4[8];
};
#undef NEEDLE_FIELDS_610
static_assert(sizeof(NeedleElement610) == 224, "Needle, older layout");
static_assert(sizeof(NeedleElement) == 236, "Needle, newer layout");
static_assert(offsetof(NeedleElement, var) == 0x3C, "Needle.var");
static_assert(offsetof(NeedleElement, var_callback) == 0x58, "Needle.var_callback");
static_assert(offsetof(NeedleElement, calibration) == 0x70, "Needle.calibration");
static_assert(offsetof(NeedleElement, calibration_count) == 0x74, "Needle.calibration_count");
static_assert(offsetof(NeedleElement, rate_limit) == 0x78, "Needle.rate_limit");
static_assert(offsetof(NeedleElement, callback) == 0xE0, "Needle.callback");

// The text callbacks read vars[n].value and write into text, with text_capacity as the limit
// handed to the writer; the two must change together. Slots are 0 to 2: the GPS distance readout
// takes its distance from slot 0 and its flags from slot 1. string_callback receives just a
// number, so it cannot reach the buffer through its argument.
#define STRING_FIELDS_610                       \
    Element header;                             \
    VarSlot vars[3];                            \
    uint8_t host_90[36];                        \
    StringValueCallback string_callback;        \
    char* text;                                 \
    uint8_t zero_bc[4];                         \
    Box box;                                    \
    uint8_t zero_c8[8];                         \
    uint32_t fore_colour;                       \
    uint32_t back_colour;                       \
    uint32_t highlight_colour;                  \
    uint8_t zero_dc[28];                        \
    char font_name[32];                         \
    int32_t font_weight;                        \
    uint32_t font_charset;                      \
    uint32_t text_format;                       \
    int32_t text_capacity;                      \
    uint8_t zero_128[16];

struct StringElement610 {
    STRING_FIELDS_610
};
struct StringElement {
    // Receives the element itself, which lets a readout reach the slots and the text buffer. It is
    // the last field, so the record is 4 bytes longer than the older one: 316 against 312.
    STRING_FIELDS_610
    ValueCallback callback;
};
#undef STRING_FIELDS_610
static_assert(sizeof(StringElement610) == 312, "String, older layout");
static_assert(sizeof(StringElement) == 316, "String, newer layout");
static_assert(offsetof(StringElement, vars) == 0x3C, "String.vars[0]");
// Adding slot sizes also pins HostVar to 28 bytes: 0x3C + 28 = 0x58, and 0x3C + 56 = 0x74. A
// change to HostVar in its own header fails here.
static_assert(offsetof(StringElement, vars) + sizeof(VarSlot) == 0x58, "String.vars[1]");
static_assert(offsetof(StringElement, vars) + 2 * sizeof(VarSlot) == 0x74, "String.vars[2]");
static_assert(offsetof(StringElement, string_callback) == 0xB4, "String.string_callback");
static_assert(offsetof(StringElement, text) == 0xB8, "String.text");
static_assert(offsetof(StringElement, box) == 0xC0, "String.box");
static_assert(offsetof(StringElement, fore_colour) == 0xD0, "String.fore_colour");
static_assert(offsetof(StringElement, back_colour) == 0xD4, "String.back_colour");
static_assert(offsetof(StringElement, highlight_colour) == 0xD8, "String.highlight_colour");
static_assert(offsetof(StringElement, font_name) == 0xF8, "String.font_name");
static_assert(offsetof(StringElement, font_weight) == 0x118, "String.font_weight");
static_assert(offsetof(StringElement, font_charset) == 0x11C, "String.font_charset");
static_assert(offsetof(StringElement, text_format) == 0x120, "String.text_format");
static_assert(offsetof(StringElement, text_capacity) == 0x124, "String.text_capacity");
static_assert(offsetof(StringElement, callback) == 0x138, "String.callback");

// The double x_scale lies at 0x5C, which is not a multiple of 8. Without the 4-byte packing it
// would move to 0x60 and push every later field along.
struct SliderElement {
    Element header;
    VarSlot x_var;
    VariableCallback x_var_callback;
    double x_scale;
    uint8_t zero_64[4];
    VarSlot y_var;
    VariableCallback y_var_callback;
    double y_scale;
    uint8_t zero_90[28];
    // A callback of this type finds its input in y_var.value. For example, speed_bug_y with 250
    // selected and 240 current returns 10 * -2.82 = -28.2 pixels.
    ValueCallback y_callback;
    uint8_t zero_b0[16];
};
static_assert(sizeof(SliderElement) == 192, "Slider");
static_assert(offsetof(SliderElement, x_var) == 0x3C, "Slider.x_var");
static_assert(offsetof(SliderElement, x_var_callback) == 0x58, "Slider.x_var_callback");
static_assert(offsetof(SliderElement, x_scale) == 0x5C, "Slider.x_scale");
static_assert(offsetof(SliderElement, y_var) == 0x68, "Slider.y_var");
static_assert(offsetof(SliderElement, y_var_callback) == 0x84, "Slider.y_var_callback");
static_assert(offsetof(SliderElement, y_scale) == 0x88, "Slider.y_scale");
static_assert(offsetof(SliderElement, y_callback) == 0xAC, "Slider.y_callback");

// Unlike the newer needle and string records, this one has no ValueCallback; its one callback
// takes the variable slot and so does not receive the element.
struct IconElement {
    Element header;
    VarSlot var;
    VariableCallback var_callback;
    uint32_t switch_mode;
    uint8_t zero_60[16];
    int32_t picture_count;
    uint8_t zero_74[20];
};
static_assert(sizeof(IconElement) == 136, "Icon");
static_assert(offsetof(IconElement, var) == 0x3C, "Icon.var");
static_assert(offsetof(IconElement, var_callback) == 0x58, "Icon.var_callback");
static_assert(offsetof(IconElement, switch_mode) == 0x5C, "Icon.switch_mode");
static_assert(offsetof(IconElement, picture_count) == 0x70, "Icon.picture_count");

struct Range {
    double first;
    double last;
};

// Each axis has a Range where the slider has a single scale, so y_var falls at 0x70 here and at
// 0x68 there. Casting to the wrong one of the two reads a shifted value.
struct MovingImageElement {
    Element header;
    VarSlot x_var;
    VariableCallback x_var_callback;
    Range x_range;
    uint8_t zero_6c[4];
    VarSlot y_var;
    VariableCallback y_var_callback;
    Range y_range;
    uint8_t zero_a0[88];
    // The tape and drum callbacks return a place on the strip, not pixels: speed_tape_y turns
    // 145.7 knots into 145.7 - 45 = 100.7, cut to 100.
    ValueCallback y_callback;
    uint8_t zero_fc[16];
};
static_assert(sizeof(MovingImageElement) == 268, "MovingImage");
static_assert(offsetof(MovingImageElement, x_var) == 0x3C, "MovingImage.x_var");
static_assert(offsetof(MovingImageElement, x_var_callback) == 0x58, "MovingImage.x_var_callback");
static_assert(offsetof(MovingImageElement, x_range) == 0x5C, "MovingImage.x_range");
static_assert(offsetof(MovingImageElement, y_var) == 0x70, "MovingImage.y_var");
static_assert(offsetof(MovingImageElement, y_var_callback) == 0x8C, "MovingImage.y_var_callback");
static_assert(offsetof(MovingImageElement, y_range) == 0x90, "MovingImage.y_range");
static_assert(offsetof(MovingImageElement, y_callback) == 0xF8, "MovingImage.y_callback");

// Two floats, 8 bytes in all. Doubles would move host_bc and the three sprite callbacks by 8.
struct TextureScale {
    float x;
    float y;
};

// The x, y and angle groups follow each other without filler, each 40 bytes: slot 28, callback 4,
// scale 8. They therefore start at 0x3C, 0x64 and 0x8C. The slider has 4 filler bytes after its x
// group, so its y fields do not line up with these.
struct SpriteElement {
    Element header;
    VarSlot x_var;
    VariableCallback x_var_callback;
    double x_scale;
    VarSlot y_var;
    VariableCallback y_var_callback;
    double y_scale;
    VarSlot angle_var;
    VariableCallback angle_var_callback;
    double angle_scale;
    TextureScale texture_scale;
    uint8_t host_bc[128];
    ValueCallback x_callback;
    ValueCallback y_callback;
    ValueCallback angle_callback;
    uint8_t zero_148[24];
};
static_assert(sizeof(SpriteElement) == 352, "Sprite");
static_assert(offsetof(SpriteElement, x_var) == 0x3C, "Sprite.x_var");
// Checks the inside of the slot as well: value must lie 12 bytes into HostVar, after the token and
// two more 4-byte words (0x3C + 12 = 0x48).
static_assert(offsetof(SpriteElement, x_var.value) == 0x48, "Sprite x value");
static_assert(offsetof(SpriteElement, x_var_callback) == 0x58, "Sprite.x_var_callback");
static_assert(offsetof(SpriteElement, x_scale) == 0x5C, "Sprite.x_scale");
static_assert(offsetof(SpriteElement, y_var) == 0x64, "Sprite.y_var");
static_assert(offsetof(SpriteElement, y_var.value) == 0x70, "Sprite y value");
static_assert(offsetof(SpriteElement, y_var_callback) == 0x80, "Sprite.y_var_callback");
static_assert(offsetof(SpriteElement, y_scale) == 0x84, "Sprite.y_scale");
static_assert(offsetof(SpriteElement, angle_var) == 0x8C, "Sprite.angle_var");
static_assert(offsetof(SpriteElement, angle_var.value) == 0x98, "Sprite rotation value");
static_assert(offsetof(SpriteElement, angle_var_callback) == 0xA8, "Sprite.angle_var_callback");
static_assert(offsetof(SpriteElement, angle_scale) == 0xAC, "Sprite.angle_scale");
static_assert(offsetof(SpriteElement, texture_scale) == 0xB4, "Sprite.texture_scale");
static_assert(offsetof(SpriteElement, x_callback) == 0x13C, "Sprite.x_callback");
static_assert(offsetof(SpriteElement, y_callback) == 0x140, "Sprite.y_callback");
static_assert(offsetof(SpriteElement, angle_callback) == 0x144, "Sprite.angle_callback");

#pragma pack(pop)

// The kind record whose header `e` is.
template <typename Kind>
inline Kind* element_as(Element* e) {
    // Nothing compares Kind with e->kind, so the caller must name the right record type and
    // layout. A wrong choice compiles and reads other fields or runs past the record.
    return reinterpret_cast<Kind*>(e);
}

// The element after `e` in its chain, or null at the end.
inline Element* next_element(const Element* e) {
    // Follows entry 0 alone, so further entries in the array are not visited. An array whose first
    // entry is null also ends the walk. The element passed in must not be null.
    return e->next_elements ? e->next_elements[0] : nullptr;
}
