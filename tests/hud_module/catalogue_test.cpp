// The HUD's element chain as loaded: 51 records in their fixed order, every
// byte of each as the host reads it, and callbacks exactly where elements
// have them.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "hud_module/hud_module.h"

namespace {

constexpr uint32_t kNoPicture = 0xFFFFFFFF;

struct Place {
    const char* name;
    uint32_t kind;
    uint32_t bitmap;
    Point position;
    Point pivot;
};

// Chain order, kind, picture and placement of every element.
const Place kPlaces[] = {
    {"hud_background", StaticImage, 0x2000, {0, 0}, {0, 0}},
    {"bank_pointer", Needle, 0x2004, {512, 170}, {6, 55}},
    {"slip_indicator", Needle, 0x2008, {512, 170}, {13, 45}},
    {"bank_scale", StaticImage, 0x2002, {471, 105}, {0, 0}},
    {"heading_readout", String, kNoPicture, {489, 132}, {0, 0}},
    {"wind_arrow", Needle, 0x2010, {663, 189}, {15, 15}},
    {"wind_speed_readout", String, kNoPicture, {655, 200}, {0, 0}},
    {"aircraft_reference", StaticImage, 0x2006, {471, 184}, {0, 0}},
    {"mach_readout", String, kNoPicture, {243, 417}, {0, 0}},
    {"ground_speed_label", String, kNoPicture, {328, 425}, {0, 0}},
    {"ground_speed_readout", String, kNoPicture, {319, 440}, {0, 0}},
    {"selected_heading_readout", String, kNoPicture, {298, 451}, {0, 0}},
    {"course_readout", String, kNoPicture, {298, 467}, {0, 0}},
    {"gps_distance_readout", String, kNoPicture, {643, 477}, {0, 0}},
    {"compass_rose", Sprite, 0x2012, {437, 427}, {512, 512}},
    {"track_pointer", Sprite, 0x2018, {437, 427}, {512, 512}},
    {"heading_bug", Sprite, 0x2015, {437, 427}, {512, 512}},
    {"course_pointer", Sprite, 0x2021, {437, 427}, {512, 512}},
    {"bearing_pointer", Sprite, 0x2027, {437, 427}, {512, 512}},
    {"course_deviation_bar", Sprite, 0x2024, {437, 427}, {512, 512}},
    {"dme_readout", String, kNoPicture, {379, 425}, {0, 0}},
    {"vertical_speed_readout", String, kNoPicture, {551, 425}, {0, 0}},
    {"speed_tape", MovingImage, 0x2030, {236, 229}, {0, 0}},
    {"speed_drum_ones", MovingImage, 0x2033, {266, 305}, {0, 0}},
    {"speed_drum_tens", MovingImage, 0x2036, {251, 314}, {0, 0}},
    {"speed_drum_hundreds", MovingImage, 0x2040, {238, 314}, {0, 0}},
    {"speed_bug", Slider, 0x2043, {290, 321}, {0, 0}},
    {"selected_speed_readout", String, kNoPicture, {236, 199}, {0, 0}},
    {"pitch_ladder", Sprite, 0x2045, {308, 96}, {512, 196}},
    {"horizon_heading_scale", Sprite, 0x2048, {308, 96}, {512, 196}},
    {"flight_path_vector", Sprite, 0x2060, {308, 96}, {512, 196}},
    {"altitude_tape", MovingImage, 0x2066, {715, 229}, {0, 0}},
    {"altitude_drum_ten_thousands", MovingImage, 0x2070, {730, 314}, {0, 0}},
    {"altitude_drum_thousands", MovingImage, 0x2040, {745, 314}, {0, 0}},
    {"altitude_drum_hundreds", MovingImage, 0x2040, {760, 314}, {0, 0}},
    {"altitude_drum_tens", MovingImage, 0x2073, {775, 306}, {0, 0}},
    {"selected_altitude_readout", String, kNoPicture, {709, 206}, {0, 0}},
    {"altitude_bug", Slider, 0x2076, {715, 322}, {0, 0}},
    {"glideslope_scale", Icon, 0x2078, {703, 289}, {0, 0}},
    {"glideslope_pointer", Slider, 0x2080, {690, 319}, {0, 0}},
    {"primary_guidance_cue", Sprite, 0x2082, {308, 96}, {512, 196}},
    {"nav_source_readout", String, kNoPicture, {360, 467}, {0, 0}},
    {"approach_pitch_ladder", Sprite, 0x2085, {236, 96}, {512, 196}},
    {"approach_horizon_heading_scale", Sprite, 0x2088, {236, 96}, {512, 196}},
    {"localizer_line", Sprite, 0x2091, {308, 96}, {512, 196}},
    {"glideslope_reference_line", Sprite, 0x2094, {308, 96}, {512, 196}},
    {"approach_guidance_cue", Sprite, 0x2097, {246, 96}, {512, 196}},
    {"altitude_readout", String, kNoPicture, {551, 390}, {0, 0}},
    {"radio_altitude_readout", String, kNoPicture, {470, 425}, {0, 0}},
    {"airspeed_readout", String, kNoPicture, {410, 390}, {0, 0}},
    {"approach_annunciator", String, kNoPicture, {490, 154}, {0, 0}},
};
constexpr int kElements = sizeof kPlaces / sizeof kPlaces[0];

// Callbacks are named by the role they serve; one name is one function, so
// elements sharing a name share the callback and no two names share one.
// Null: the element has no callback there.
struct Text {
    int index;
    uint32_t first_token, second_token;
    Box box;
    const char* font;
    int32_t weight;
    int32_t capacity;
    const char* callback;
};
const Text kTexts[] = {
    {4, 0x51, 0, {50, 20}, "TAHOMA", 700, 5, "heading_readout"},
    {6, 0x157, 0, {30, 20}, "TAHOMA", 700, 3, "wind_speed_readout"},
    {8, 0x40, 0, {70, 30}, "ARIAL", 400, 4, "mach_readout"},
    {9, 0, 0, {20, 8}, "TAHOMA", 700, 2, "ground_speed_label"},
    {10, 0x227, 0, {90, 8}, "TAHOMA", 700, 9, "ground_speed_readout"},
    {11, 0x6B, 0, {60, 17}, "TAHOMA", 700, 7, "selected_heading_readout"},
    {12, 0x2D, 0, {60, 17}, "TAHOMA", 700, 7, "course_readout"},
    {13, 0x343, 0x33B, {62, 17}, "TAHOMA", 700, 8, "gps_distance_readout"},
    {20, 0x1F, 0x2E, {70, 30}, "ARIAL", 400, 4, "dme_readout"},
    {21, 0x22C, 0, {140, 30}, "ARIAL", 400, 8, "vertical_speed_readout"},
    {27, 0x74, 0, {60, 30}, "ARIAL", 400, 3, "selected_speed_readout"},
    {36, 0x6D, 0, {90, 30}, "ARIAL", 400, 5, "selected_altitude_readout"},
    {41, 0x343, 0x33B, {70, 30}, "TAHOMA", 400, 4, "nav_source_readout"},
    {47, 0x4A, 0, {120, 25}, "TAHOMA", 400, 6, "altitude_readout"},
    {48, 0x266, 0, {90, 25}, "TAHOMA", 400, 4, "radio_altitude_readout"},
    {49, 0x3D, 0, {60, 20}, "TAHOMA", 400, 3, "airspeed_readout"},
    {50, 0x162, 0, {50, 20}, "TAHOMA", 400, 2, "approach_annunciator"},
};

struct NeedleRow {
    int index;
    uint32_t token;
    const char* callback;
};
const NeedleRow kNeedles[] = {
    {1, 0x50, "bank_pointer"},
    {2, 0x45, "slip_indicator"},
    {5, 0x158, "wind_arrow"},
};

struct Axis {
    uint32_t token;
    double scale;
    const char* callback;
};
constexpr Axis none = {0, 0.0, nullptr};

struct SpriteRow {
    int index;
    Axis x, y, angle;
};
const SpriteRow kSprites[] = {
    {14, none, none, {0x51, 1.0, nullptr}},
    {15, none, none, {0x342, -1.0, "track_pointer angle"}},
    {16, none, none, {0x6B, -1.0, "heading_bug angle"}},
    {17, none, none, {0x2D, -1.0, "course angle"}},
    {18, none, none, {0x27, -1.0, nullptr}},
    {19, {0x28, 1.0, "course_deviation_bar x"}, none, {0x2D, -1.0, "course angle"}},
    {28, none, {0x4E, 23.0, "ladder y"}, {0x50, -1.0, nullptr}},
    {29, {0x51, 19.6, "heading scale x"}, {0x4E, 23.0, "ladder y"}, {0x50, -1.0, nullptr}},
    {30, {0x342, -1.0, "flight_path_vector x"}, {0, 23.0, "flight_path_vector y"}, none},
    {40, {0x342, -1.0, "primary_guidance_cue x"}, {0x266, 23.0, "primary_guidance_cue y"}, {0x344, 0.0, nullptr}},
    {42, none, {0x4E, 23.0, "ladder y"}, {0x50, -1.0, nullptr}},
    {43, {0x51, 19.6, "heading scale x"}, {0x4E, 23.0, "ladder y"}, {0x50, -1.0, nullptr}},
    {44, {0x342, -1.0, "localizer_line x"}, {0x266, 23.0, "localizer_line y"}, none},
    {45, {0x342, -1.0, "glideslope_reference_line x"}, {0x266, 23.0, "glideslope_reference_line y"}, none},
    {46, {0x342, -1.0, "approach_guidance_cue x"}, {0x266, 23.0, "approach_guidance_cue y"}, {0x344, 0.0, nullptr}},
};

struct StripRow {
    int index;
    uint32_t token;
    Range y_range;
    const char* callback;
};
const StripRow kStrips[] = {
    {22, 0x3D, {405.0, 0.0}, "speed_tape"},
    {23, 0x3D, {10.0, 0.0}, "speed_drum_ones"},
    {24, 0x3D, {10.0, 0.0}, "speed_drum_tens"},
    {25, 0x3D, {10.0, 0.0}, "speed_drum_hundreds"},
    {31, 0x4A, {51000.0, 0.0}, "altitude_tape"},
    {32, 0x4A, {10.0, 0.0}, "altitude_drum_ten_thousands"},
    {33, 0x4A, {10.0, 0.0}, "altitude_drum_thousands"},
    {34, 0x4A, {10.0, 0.0}, "altitude_drum_hundreds"},
    {35, 0x4A, {10.0, 0.0}, "altitude_drum_tens"},
};

struct SliderRow {
    int index;
    Axis y;
};
const SliderRow kSliders[] = {
    {26, {0x74, 1.0, "speed_bug"}},
    {37, {0x6D, 1.0, "altitude_bug"}},
    {39, {0x29, 0.27843, nullptr}},
};

template <typename Row, size_t N>
const Row* row_for(const Row (&rows)[N], int index) {
    for (const Row& r : rows)
        if (r.index == index) return &r;
    return nullptr;
}

VarSlot slot(uint32_t token) {
    VarSlot v{};
    v.token = token;
    return v;
}

// Builds each expected record and collects the callbacks it finds.
class ExpectedRecords {
public:
    ExpectedRecords(const HudModule& fixture, GaugeDescriptor* gauge) : fixture_(fixture), gauge_(gauge) {}

    // The record element `index` should be, byte for byte, with its size.
    std::vector<uint8_t> record(int index, Element* actual) {
        const Place& p = kPlaces[index];
        where_ = p.name;
        Element h{};
        h.kind = p.kind;
        h.bitmap_id = p.bitmap;
        h.position = p.position;
        h.offset = p.pivot;
        h.gauge = gauge_;
        h.next_elements = actual->next_elements;  // checked by the chain test
        h.image_flags = index == 0 ? 0x3 : 0x7;
        h.special_flags = std::string(p.name) == "selected_heading_readout" ? 2 : 0;
        switch (p.kind) {
            case StaticImage: return bytes(StaticImageElement{h, {}});
            case Needle: return needle(index, h, *element_as<NeedleElement>(actual));
            case String: return text(index, h, *element_as<StringElement>(actual));
            case Slider: return slider(index, h, *element_as<SliderElement>(actual));
            case Icon: {
                IconElement e{};
                e.header = h;
                e.switch_mode = 3;
                e.picture_count = 1;
                return bytes(e);
            }
            case MovingImage: return strip(index, h, *element_as<MovingImageElement>(actual));
            case Sprite: return sprite(index, h, *element_as<SpriteElement>(actual));
        }
        ADD_FAILURE() << p.name << ": unknown kind " << p.kind;
        return {};
    }

    // Each name is one function, each function one name.
    void expect_one_function_per_name() const {
        std::map<ValueCallback, std::set<std::string>> names_of;
        for (const auto& [name, functions] : functions_) {
            EXPECT_EQ(functions.size(), 1u) << "callback \"" << name << "\" is not one function";
            for (ValueCallback f : functions) names_of[f].insert(name);
        }
        for (const auto& [f, names] : names_of)
            EXPECT_EQ(names.size(), 1u) << "one function serves " << names.size() << " roles, e.g. \"" << *names.begin()
                                        << "\"";
    }

private:
    template <typename Record>
    static std::vector<uint8_t> bytes(const Record& r) {
        const auto* b = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(b, b + sizeof r);
    }

    // The callback the record should carry: null where the element has
    // none; where it has one, the record's own, once checked to lie in the
    // module and recorded under its name.
    ValueCallback callback(const char* name, ValueCallback actual, const char* field) {
        if (name == nullptr) return nullptr;
        EXPECT_NE(actual, nullptr) << where_ << "." << field << " has no callback";
        if (actual == nullptr) return nullptr;
        EXPECT_TRUE(fixture_.in_module(reinterpret_cast<const void*>(actual)))
            << where_ << "." << field << " points outside the module";
        functions_[name].insert(actual);
        return actual;
    }

    std::vector<uint8_t> needle(int index, const Element& h, const NeedleElement& actual) {
        const NeedleRow* r = row_for(kNeedles, index);
        if (!r) return missing_row("needle");
        NeedleElement e{};
        e.header = h;
        e.var = slot(r->token);
        e.calibration = nullptr;
        e.calibration_count = 0;
        e.rate_limit = 6;
        e.callback = callback(r->callback, actual.callback, "callback");
        return bytes(e);
    }

    std::vector<uint8_t> text(int index, const Element& h, const StringElement& actual) {
        const Text* r = row_for(kTexts, index);
        if (!r) return missing_row("text");
        StringElement e{};
        e.header = h;
        e.vars[0] = slot(r->first_token);
        e.vars[1] = slot(r->second_token);
        e.box = r->box;
        e.fore_colour = 0x0063FD46;
        std::memcpy(e.font_name, r->font, std::strlen(r->font));
        e.font_weight = r->weight;
        e.font_charset = 1;
        e.text_format = 0x25;
        e.text_capacity = r->capacity;
        e.callback = callback(r->callback, actual.callback, "callback");
        return bytes(e);
    }

    std::vector<uint8_t> slider(int index, const Element& h, const SliderElement& actual) {
        const SliderRow* r = row_for(kSliders, index);
        if (!r) return missing_row("slider");
        SliderElement e{};
        e.header = h;
        e.y_var = slot(r->y.token);
        e.y_scale = r->y.scale;
        e.y_callback = callback(r->y.callback, actual.y_callback, "y_callback");
        return bytes(e);
    }

    std::vector<uint8_t> strip(int index, const Element& h, const MovingImageElement& actual) {
        const StripRow* r = row_for(kStrips, index);
        if (!r) return missing_row("moving image");
        MovingImageElement e{};
        e.header = h;
        e.y_var = slot(r->token);
        e.y_range = r->y_range;
        e.y_callback = callback(r->callback, actual.y_callback, "y_callback");
        return bytes(e);
    }

    std::vector<uint8_t> sprite(int index, const Element& h, const SpriteElement& actual) {
        const SpriteRow* r = row_for(kSprites, index);
        if (!r) return missing_row("sprite");
        SpriteElement e{};
        e.header = h;
        e.x_var = slot(r->x.token);
        e.x_scale = r->x.scale;
        e.y_var = slot(r->y.token);
        e.y_scale = r->y.scale;
        e.angle_var = slot(r->angle.token);
        e.angle_scale = r->angle.scale;
        e.texture_scale = {1.0f, 1.0f};
        e.x_callback = callback(r->x.callback, actual.x_callback, "x_callback");
        e.y_callback = callback(r->y.callback, actual.y_callback, "y_callback");
        e.angle_callback = callback(r->angle.callback, actual.angle_callback, "angle_callback");
        return bytes(e);
    }

    std::vector<uint8_t> missing_row(const char* table) {
        ADD_FAILURE() << where_ << " has no row in the " << table << " table";
        return {};
    }

    const HudModule& fixture_;
    GaugeDescriptor* gauge_;
    const char* where_ = "";
    std::map<std::string, std::set<ValueCallback>> functions_;
};

// The offsets at which two records differ, e.g. "0x30: 7 (want 3)".
std::string differences(const uint8_t* actual, const std::vector<uint8_t>& expected) {
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        if (++shown > 12) return out + " ...";
        char line[64];
        std::snprintf(line, sizeof line, " 0x%zx: %02x (want %02x)", i, actual[i], expected[i]);
        out += line;
    }
    return out;
}

using HudCatalogue = HudModule;

TEST_F(HudCatalogue, ElementsFormOneChainOf51) {
    ASSERT_EQ(kElements, 51);
    const std::vector<Element*> elements = chain();
    ASSERT_EQ(elements.size(), size_t(kElements));
    EXPECT_EQ(gauge()->element_list[0], elements[0]);
    EXPECT_EQ(gauge()->element_list[1], nullptr);
    for (int i = 0; i < kElements; ++i) {
        Element* e = elements[i];
        EXPECT_TRUE(in_module(e)) << kPlaces[i].name;
        if (i + 1 < kElements) {
            // Each next array holds exactly the next element, then its end.
            ASSERT_NE(e->next_elements, nullptr) << kPlaces[i].name;
            EXPECT_TRUE(in_module(e->next_elements)) << kPlaces[i].name;
            EXPECT_EQ(e->next_elements[0], elements[i + 1]) << kPlaces[i].name;
            EXPECT_EQ(e->next_elements[1], nullptr) << kPlaces[i].name;
        } else {
            EXPECT_EQ(e->next_elements, nullptr) << "one more step from the last element reaches nothing";
        }
        for (int j = 0; j < i; ++j) EXPECT_NE(elements[j], e) << kPlaces[i].name << " appears twice";
    }
}

TEST_F(HudCatalogue, EveryRecordIsAsLoadedByteForByte) {
    const std::vector<Element*> elements = chain();
    ASSERT_EQ(elements.size(), size_t(kElements));
    ExpectedRecords expected(*this, gauge());
    for (int i = 0; i < kElements; ++i) {
        const std::vector<uint8_t> want = expected.record(i, elements[i]);
        if (want.empty()) continue;
        const auto* got = reinterpret_cast<const uint8_t*>(elements[i]);
        EXPECT_EQ(std::memcmp(got, want.data(), want.size()), 0)
            << "element " << i << " " << kPlaces[i].name << " (" << want.size() << " bytes) differs at"
            << differences(got, want);
    }
    expected.expect_one_function_per_name();
}

}  // namespace
