// element_kinds.h - what a host finds where in each kind of element record.
//
// One table, built from the records of element.h with offsetof: for every
// ElementKind and both layouts (newer, version 700; older, version 610) its
// record size, its variable slots (each with its variable callback field),
// its value callbacks and the axis each one gives, its text fields and its
// placement constants. ElementView reads one record through the table.
// Hosts, tests and tools read records only through these two, so no code
// elsewhere needs a record offset or a switch on the kind.
//
//   ElementView v(e, record_layout(*gauge));
//   for (int i = 0; i < v.slot_count(); ++i) refresh(v.slot(i));
//   for (int i = 0; i < v.value_callback_count(); ++i)
//       if (ValueCallback cb = v.value_callback(i)) axis[v.value_callback_axis(i)] = cb(e);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "element.h"
#include "module.h"

// The two record layouts; a version-700 descriptor's elements use the newer.
enum class RecordLayout : uint8_t { Newer700 = 0, Older610 = 1 };

inline RecordLayout record_layout(const GaugeDescriptor& gauge) {
    return gauge.version == kDescriptorVersion700 ? RecordLayout::Newer700 : RecordLayout::Older610;
}

constexpr int kMaxKindSlots = 3;
constexpr int kKindCount = 7;
// A value callback whose result is the text element's number, not an axis.
constexpr int8_t kTextResult = -1;

struct SlotField {
    uint16_t slot;          // the VarSlot
    uint16_t var_callback;  // its VariableCallback, 0: the kind has none there
    const char* axis_name;  // "x", "y", "angle", or "" for a kind of one axis or a text's slots
};

struct ValueCallbackField {
    uint16_t offset;     // the ValueCallback (newer layout only)
    int8_t axis;         // the axis its result gives, or kTextResult
    const char* name;    // "value", "text", "x", "y", "angle"
};

struct KindFields {
    const char* name;
    uint16_t size[2];           // by RecordLayout
    bool older_layout_defines;  // the older layout describes this kind (StaticImage, Needle, String)
    bool has_picture;           // loads bitmap_id
    bool has_mask;              // loads bitmap_id + 1 as its mask
    uint8_t slot_count;
    SlotField slots[kMaxKindSlots];
    // A picture kind's axis i is the value of slot i (its variable callback
    // or its refreshed value) unless a value callback of that axis answers.
    uint8_t axis_count;
    uint8_t value_callback_count;
    ValueCallbackField value_callbacks[kMaxKindSlots];
    // Text (String only; 0 elsewhere). The text fields lie at the same
    // offsets in both layouts, so text_fields() gives a StringElement610.
    uint16_t string_callback, text, text_capacity;
    // Placement constants (0: the kind has none).
    uint16_t x_scale, y_scale, angle_scale;  // double
    uint16_t x_range, y_range;               // Range
    uint16_t texture_scale;                  // TextureScale
    uint16_t calibration, calibration_count, rate_limit;
};

#define KIND_SIZE(newer, older) {static_cast<uint16_t>(sizeof(newer)), static_cast<uint16_t>(sizeof(older))}
#define AT(Record, field) static_cast<uint16_t>(offsetof(Record, field))

inline constexpr KindFields kKindFields[kKindCount] = {
    {"StaticImage", KIND_SIZE(StaticImageElement, StaticImageElement610), true, true, false,
     0, {}, 0, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Needle", KIND_SIZE(NeedleElement, NeedleElement610), true, true, false,
     1, {{AT(NeedleElement, var), AT(NeedleElement, var_callback), ""}},
     1, 1, {{AT(NeedleElement, callback), 0, "value"}},
     0, 0, 0, 0, 0, 0, 0, 0, 0,
     AT(NeedleElement, calibration), AT(NeedleElement, calibration_count), AT(NeedleElement, rate_limit)},
    {"String", KIND_SIZE(StringElement, StringElement610), true, false, false,
     3,
     {{AT(StringElement, vars[0]), 0, ""}, {AT(StringElement, vars[1]), 0, ""}, {AT(StringElement, vars[2]), 0, ""}},
     0, 1, {{AT(StringElement, callback), kTextResult, "text"}},
     AT(StringElement, string_callback), AT(StringElement, text), AT(StringElement, text_capacity),
     0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Slider", KIND_SIZE(SliderElement, SliderElement), false, true, false,
     2, {{AT(SliderElement, x_var), AT(SliderElement, x_var_callback), "x"},
         {AT(SliderElement, y_var), AT(SliderElement, y_var_callback), "y"}},
     2, 1, {{AT(SliderElement, y_callback), 1, "y"}},
     0, 0, 0, AT(SliderElement, x_scale), AT(SliderElement, y_scale), 0, 0, 0, 0, 0, 0, 0},
    {"Icon", KIND_SIZE(IconElement, IconElement), false, true, false,
     1, {{AT(IconElement, var), AT(IconElement, var_callback), ""}},
     1, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"MovingImage", KIND_SIZE(MovingImageElement, MovingImageElement), false, true, true,
     2, {{AT(MovingImageElement, x_var), AT(MovingImageElement, x_var_callback), "x"},
         {AT(MovingImageElement, y_var), AT(MovingImageElement, y_var_callback), "y"}},
     2, 1, {{AT(MovingImageElement, y_callback), 1, "y"}},
     0, 0, 0, 0, 0, 0, AT(MovingImageElement, x_range), AT(MovingImageElement, y_range), 0, 0, 0, 0},
    {"Sprite", KIND_SIZE(SpriteElement, SpriteElement), false, true, true,
     3, {{AT(SpriteElement, x_var), AT(SpriteElement, x_var_callback), "x"},
         {AT(SpriteElement, y_var), AT(SpriteElement, y_var_callback), "y"},
         {AT(SpriteElement, angle_var), AT(SpriteElement, angle_var_callback), "angle"}},
     3, 3, {{AT(SpriteElement, x_callback), 0, "x"}, {AT(SpriteElement, y_callback), 1, "y"},
            {AT(SpriteElement, angle_callback), 2, "angle"}},
     0, 0, 0, AT(SpriteElement, x_scale), AT(SpriteElement, y_scale), AT(SpriteElement, angle_scale), 0, 0,
     AT(SpriteElement, texture_scale), 0, 0, 0},
};

#undef KIND_SIZE
#undef AT

// The table entry of `kind`, or null for a kind no layout has.
inline const KindFields* kind_fields(uint32_t kind) { return kind < kKindCount ? &kKindFields[kind] : nullptr; }

inline const char* kind_name(uint32_t kind) { return kind < kKindCount ? kKindFields[kind].name : "unknown"; }

// The record size of `kind` in `layout`; 0 for an unknown kind.
inline size_t record_size(uint32_t kind, RecordLayout layout) {
    const KindFields* k = kind_fields(kind);
    return k ? k->size[static_cast<int>(layout)] : 0;
}

// One element record seen through the table. The element's kind must be
// known (kind_fields non-null); fields are read from the record on every
// call, as the module may change them.
class ElementView {
public:
    ElementView(Element* e, RecordLayout layout) : e_(e), k_(kind_fields(e->kind)), layout_(layout) {}

    Element* element() const { return e_; }
    const KindFields& kind() const { return *k_; }
    RecordLayout layout() const { return layout_; }
    size_t record_size() const { return k_->size[static_cast<int>(layout_)]; }

    int slot_count() const { return k_->slot_count; }
    VarSlot& slot(int i) const { return at<VarSlot>(k_->slots[i].slot); }
    VariableCallback var_callback(int i) const {
        return k_->slots[i].var_callback ? read<VariableCallback>(k_->slots[i].var_callback) : nullptr;
    }

    int axis_count() const { return k_->axis_count; }
    // Value callbacks exist in the newer layout only.
    int value_callback_count() const { return layout_ == RecordLayout::Newer700 ? k_->value_callback_count : 0; }
    ValueCallback value_callback(int i) const { return read<ValueCallback>(k_->value_callbacks[i].offset); }
    int value_callback_axis(int i) const { return k_->value_callbacks[i].axis; }

    bool has_text() const { return k_->text != 0; }
    StringValueCallback string_callback() const {
        return k_->string_callback ? read<StringValueCallback>(k_->string_callback) : nullptr;
    }
    char*& text() const { return at<char*>(k_->text); }
    int32_t text_capacity() const { return read<int32_t>(k_->text_capacity); }
    // Box, colours and font of a text element.
    StringElement610& text_fields() const { return *reinterpret_cast<StringElement610*>(e_); }

    // Placement constants; 0 (texture scale 1) where the kind has none.
    double x_scale() const { return k_->x_scale ? read<double>(k_->x_scale) : 0.0; }
    double y_scale() const { return k_->y_scale ? read<double>(k_->y_scale) : 0.0; }
    double angle_scale() const { return k_->angle_scale ? read<double>(k_->angle_scale) : 0.0; }
    Range x_range() const { return k_->x_range ? read<Range>(k_->x_range) : Range{0, 0}; }
    Range y_range() const { return k_->y_range ? read<Range>(k_->y_range) : Range{0, 0}; }
    bool has_y_range() const { return k_->y_range != 0; }
    TextureScale texture_scale() const {
        return k_->texture_scale ? read<TextureScale>(k_->texture_scale) : TextureScale{1.0f, 1.0f};
    }
    bool has_calibration() const { return k_->calibration != 0; }
    NeedleCalibrationPoint* calibration() const {
        return k_->calibration ? read<NeedleCalibrationPoint*>(k_->calibration) : nullptr;
    }
    int32_t calibration_count() const { return k_->calibration_count ? read<int32_t>(k_->calibration_count) : 0; }
    int32_t rate_limit() const { return k_->rate_limit ? read<int32_t>(k_->rate_limit) : 0; }

private:
    template <typename T>
    T& at(uint16_t offset) const {
        return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(e_) + offset);
    }
    // By copy: a record's 64-bit fields sit on 4-byte boundaries.
    template <typename T>
    T read(uint16_t offset) const {
        T v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(e_) + offset, sizeof v);
        return v;
    }

    Element* e_;
    const KindFields* k_;
    RecordLayout layout_;
};
