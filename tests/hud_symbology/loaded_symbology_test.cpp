// The symbology callbacks of the loaded qelmora.gau, reached as the
// simulator reaches them: walk the chain to the element index, run a frame
// through the gauge callback with the host's values for the module's
// variables, put the element's own values into its slots, and call the
// callback pointer in the record.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <memory>

#include <gtest/gtest.h>

#include "interface/module.h"
#include "hud/hud_vars.h"
#include "hud/indices.h"
#include "support/recording_services.h"
#include "support/loaded_module.h"

namespace {

constexpr double kTolerance = 1e-9;

double rad(double degrees) { return degrees / 57.2957; }

class LoadedSymbology : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = std::make_unique<LoadedModule>(QELMORA_GAU);
        ASSERT_TRUE(module_->ok()) << module_->error();
        host.reset();
        module_->install(host);
        ASSERT_NE(module_->first_element(), nullptr);
    }

    // The element at `index` along the chain, or null past its end.
    Element* at(int index) const {
        Element* e = module_->first_element();
        for (int i = 0; i < index && e != nullptr; ++i) e = next_element(e);
        return e;
    }

    // The element at `index` as its kind record, or null when it is of another kind.
    template <typename Kind>
    Kind* kind_at(int index, ElementKind kind) const {
        Element* e = at(index);
        return e != nullptr && e->kind == kind ? element_as<Kind>(e) : nullptr;
    }
    SpriteElement* sprite(int index) const { return kind_at<SpriteElement>(index, Sprite); }
    NeedleElement* needle(int index) const { return kind_at<NeedleElement>(index, Needle); }
    MovingImageElement* strip(int index) const { return kind_at<MovingImageElement>(index, MovingImage); }
    SliderElement* slider(int index) const { return kind_at<SliderElement>(index, Slider); }

    // One frame of the gauge callback with these module values from the host.
    void frame(const std::map<uint32_t, double>& values) {
        for (const auto& [token, value] : values) host.set(token, value);
        GaugeDescriptor* gauge = module_->gauge();
        gauge->gauge_callback(gauge, kServiceUpdate, 0);
        host.calls.clear();
    }

    // Calls a callback from a record; a null pointer fails the test.
    static double call(ValueCallback callback, Element* e) {
        EXPECT_NE(callback, nullptr) << "record has no callback";
        return callback ? callback(e) : std::nan("");
    }

    void TearDown() override { EXPECT_TRUE(host.calls.empty()) << "a symbology callback called the host"; }

    RecordingServices& host = RecordingServices::get();

private:
    std::unique_ptr<LoadedModule> module_;
};

TEST_F(LoadedSymbology, AttitudeAndFlightPath) {
    frame({{token::pitch, 2.0},
           {token::bank, 10.0},
           {token::heading, 100.0},
           {token::vertical_speed, -10.0},
           {token::ground_speed, 100.0},
           {token::ap_heading_hold, 1.0},
           {token::ap_heading, 120.0},
           {token::nav_lateral_deviation, 12.0},
           {token::nav_course, 358.0},
           {token::nav_vertical_deviation, -80.0},
           {token::glideslope_flag, 1.0}});

    NeedleElement* bank_pointer = needle(element::bank_pointer);
    NeedleElement* slip_indicator = needle(element::slip_indicator);
    ASSERT_TRUE(bank_pointer && slip_indicator);
    bank_pointer->var.value = 12.5;  // the element's bank, not the module's 10
    slip_indicator->var.value = 6.2;
    EXPECT_EQ(call(bank_pointer->callback, &bank_pointer->header), 12.5);
    EXPECT_DOUBLE_EQ(call(slip_indicator->callback, &slip_indicator->header), 12.0);

    for (int index : {element::pitch_ladder, element::horizon_heading_scale, element::approach_pitch_ladder,
                      element::approach_horizon_heading_scale}) {
        SpriteElement* s = sprite(index);
        ASSERT_NE(s, nullptr) << index;
        s->y_var.value = 95.0;
        EXPECT_EQ(call(s->y_callback, &s->header), 90.0) << index;
    }
    for (int index : {element::horizon_heading_scale, element::approach_horizon_heading_scale}) {
        SpriteElement* s = sprite(index);
        s->x_var.value = 180.0;  // the element's heading, not the module's 100
        EXPECT_EQ(call(s->x_callback, &s->header), -180.0) << index;
    }

    SpriteElement* flight_path_vector = sprite(element::flight_path_vector);
    ASSERT_NE(flight_path_vector, nullptr);
    flight_path_vector->x_var.value = rad(103.0);
    EXPECT_NEAR(call(flight_path_vector->x_callback, &flight_path_vector->header), 58.8, kTolerance);
    EXPECT_NEAR(call(flight_path_vector->y_callback, &flight_path_vector->header), 2.0 - 5.710585212537873, 1e-12);

    // Heading hold to 120 against 100: 9 degrees on the primary cue, 11 on the approach cue.
    SpriteElement* primary_cue = sprite(element::primary_guidance_cue);
    SpriteElement* approach_cue = sprite(element::approach_guidance_cue);
    ASSERT_TRUE(primary_cue && approach_cue);
    EXPECT_NEAR(call(primary_cue->x_callback, &primary_cue->header), 176.4, kTolerance);
    EXPECT_NEAR(call(approach_cue->x_callback, &approach_cue->header), 215.6, kTolerance);

    SpriteElement* localizer_line = sprite(element::localizer_line);
    SpriteElement* glideslope_line = sprite(element::glideslope_reference_line);
    ASSERT_TRUE(localizer_line && glideslope_line);
    // Course 358 + 12 / 4 = 361, folded to 1, against heading 100: limited to -10.
    EXPECT_NEAR(call(localizer_line->x_callback, &localizer_line->header), -196.0, kTolerance);
    EXPECT_EQ(call(localizer_line->y_callback, &localizer_line->header), -1.0);
    glideslope_line->x_var.value = rad(95.0);
    EXPECT_NEAR(call(glideslope_line->x_callback, &glideslope_line->header), -98.0, kTolerance);
    EXPECT_NEAR(call(glideslope_line->y_callback, &glideslope_line->header), 1.4, kTolerance);  // 2.4 + 2 - 3

    // Vertical guidance: above the low heights the glide path; flaring at 0 m half a degree under the flight path.
    primary_cue->y_var.value = 10.5;
    approach_cue->y_var.value = 0.0;
    EXPECT_NEAR(call(primary_cue->y_callback, &primary_cue->header), 1.4, kTolerance);
    EXPECT_NEAR(call(approach_cue->y_callback, &approach_cue->header), 2.0 - 5.710585212537873 - 0.5, 1e-12);
}

TEST_F(LoadedSymbology, GuidanceCuesSteerToTheWaypointUnderGps) {
    frame({{token::gps_nav_flag, 1.0}, {token::ap_heading_hold, 1.0}, {token::ap_heading, 130.0},
           {token::heading, 100.0}});
    SpriteElement* primary_cue = sprite(element::primary_guidance_cue);
    SpriteElement* approach_cue = sprite(element::approach_guidance_cue);
    ASSERT_TRUE(primary_cue && approach_cue);
    for (SpriteElement* cue : {primary_cue, approach_cue}) {
        cue->angle_var.value = rad(85.0);  // waypoint 15 degrees left
        cue->x_var.value = rad(130.0);
        EXPECT_NEAR(call(cue->x_callback, &cue->header), -176.4, kTolerance);
    }
}

TEST_F(LoadedSymbology, SpeedAndAltitudeScales) {
    frame({{token::airspeed, 250.7}, {token::altitude, 10000.0}});

    MovingImageElement* speed_tape = strip(element::speed_tape);
    ASSERT_NE(speed_tape, nullptr);
    speed_tape->y_var.value = 123.4;  // the element's airspeed, not the module's
    EXPECT_EQ(call(speed_tape->y_callback, &speed_tape->header), 78.0);

    struct Drum {
        int index;
        double value;
        double expected;
    };
    const Drum drums[] = {
        {element::speed_drum_ones, 123.4, 3.4},
        {element::speed_drum_tens, 123.4, 2.0},
        {element::speed_drum_hundreds, 123.4, 1.0},
        {element::altitude_tape, 1234.0, 2234.0},
        {element::altitude_drum_ten_thousands, 1234.0, 0.0},
        {element::altitude_drum_thousands, 1234.0, 1.0},
        {element::altitude_drum_hundreds, 1234.0, 2.0},
        {element::altitude_drum_tens, 1234.0, 3.4},
        {element::altitude_drum_ten_thousands, -200.0, 7.0},
        {element::altitude_drum_thousands, -1500.0, 1.0},
        {element::altitude_drum_hundreds, 1050.0, 0.0},
    };
    for (const Drum& d : drums) {
        MovingImageElement* s = strip(d.index);
        ASSERT_NE(s, nullptr) << d.index;
        s->y_var.value = d.value;
        EXPECT_NEAR(call(s->y_callback, &s->header), d.expected, kTolerance) << d.index << " " << d.value;
    }

    SliderElement* speed_bug = slider(element::speed_bug);
    SliderElement* altitude_bug = slider(element::altitude_bug);
    ASSERT_TRUE(speed_bug && altitude_bug);
    speed_bug->y_var.value = 260.0;
    altitude_bug->y_var.value = 10300.0;
    EXPECT_NEAR(call(speed_bug->y_callback, &speed_bug->header), -28.2, kTolerance);
    EXPECT_NEAR(call(altitude_bug->y_callback, &altitude_bug->header), -60.0, kTolerance);
}

// What a drum shows on its reading line at `position`: the cell whose
// centre lies nearest (cells are `cell` positions apart, centred on
// multiples of it), or both cells when the line lies exactly between two,
// where neither fills more of the window. Results are positions of cells.
std::vector<double> cells_on_the_line(double position, double cell) {
    const double below = std::floor(position / cell) * cell;
    const double off = position - below;
    if (off == cell / 2) return {below, below + cell};
    return {off < cell / 2 ? below : below + cell};
}

// Every reading the drums give, one drum after another from the highest:
// `place` the value of one cell of the drum, `digit_of` the number a cell
// position stands for on it (or a sign), combined by `add`.
struct DrumReading {
    std::vector<int> values{0};
    void add(const std::vector<double>& cells, int (*number_of_cell)(double)) {
        std::vector<int> next;
        for (int v : values)
            for (double c : cells) next.push_back(v + number_of_cell(c));
        values = next;
    }
};

// The value rounded to `unit`, or both neighbours when it lies half way.
std::vector<int> rounded(double value, int unit) {
    const double below = std::floor(value / unit) * unit;
    const double off = value - below;
    if (off == unit / 2.0) return {static_cast<int>(below), static_cast<int>(below) + unit};
    return {static_cast<int>(off < unit / 2.0 ? below : below + unit)};
}

bool reads_as_one_of(const std::vector<int>& readings, const std::vector<int>& wanted) {
    for (int r : readings)
        for (int w : wanted)
            if (r == w) return true;
    return false;
}

std::string listed(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : " or ") + std::to_string(v);
    return text;
}

// The whole speed readout through the loaded module's drums, at every whole
// and half knot it shows: the digits on the reading line give the speed
// rounded to the knot.
TEST_F(LoadedSymbology, SpeedDrumsReadEveryWholeAndHalfKnot) {
    frame({{token::airspeed, 250.0}});
    MovingImageElement* hundreds = strip(element::speed_drum_hundreds);
    MovingImageElement* tens = strip(element::speed_drum_tens);
    MovingImageElement* ones = strip(element::speed_drum_ones);
    ASSERT_TRUE(hundreds && tens && ones);
    for (int halves = 90; halves <= 900; ++halves) {
        const double knots = halves / 2.0;
        DrumReading r;
        for (MovingImageElement* s : {hundreds, tens, ones}) s->y_var.value = knots;
        const double h = call(hundreds->y_callback, &hundreds->header);
        const double t = call(tens->y_callback, &tens->header);
        const double o = call(ones->y_callback, &ones->header);
        r.add(cells_on_the_line(h, 1), [](double c) { return 100 * (static_cast<int>(c) % 10); });
        r.add(cells_on_the_line(t, 1), [](double c) { return 10 * (static_cast<int>(c) % 10); });
        r.add(cells_on_the_line(o, 1), [](double c) { return static_cast<int>(c) % 10; });
        EXPECT_TRUE(reads_as_one_of(r.values, rounded(knots, 1)))
            << knots << " kt reads " << listed(r.values) << " (drums at " << h << ", " << t << ", " << o << ")";
    }
}

// The whole altitude readout through the loaded module's drums, every 5 ft
// from -1,000 to 50,000 ft: the minus sign below 0, and the digits on the
// reading line giving the altitude rounded to the tens drum's 20 ft.
TEST_F(LoadedSymbology, AltitudeDrumsReadEveryFiveFeet) {
    frame({{token::altitude, 10000.0}});
    constexpr double kMinusSign = 7.0;
    MovingImageElement* ten_thousands = strip(element::altitude_drum_ten_thousands);
    MovingImageElement* thousands = strip(element::altitude_drum_thousands);
    MovingImageElement* hundreds = strip(element::altitude_drum_hundreds);
    MovingImageElement* tens = strip(element::altitude_drum_tens);
    ASSERT_TRUE(ten_thousands && thousands && hundreds && tens);
    for (int feet = -1000; feet <= 50000; feet += 5) {
        for (MovingImageElement* s : {ten_thousands, thousands, hundreds, tens}) s->y_var.value = feet;
        const double tt = call(ten_thousands->y_callback, &ten_thousands->header);
        const double th = call(thousands->y_callback, &thousands->header);
        const double h = call(hundreds->y_callback, &hundreds->header);
        const double t = call(tens->y_callback, &tens->header);
        if (feet < 0) {
            ASSERT_EQ(tt, kMinusSign) << feet << " ft";
        }
        DrumReading r;
        if (feet >= 0) r.add(cells_on_the_line(tt, 1), [](double c) { return 10000 * static_cast<int>(c); });
        r.add(cells_on_the_line(th, 1), [](double c) { return 1000 * (static_cast<int>(c) % 10); });
        r.add(cells_on_the_line(h, 1), [](double c) { return 100 * (static_cast<int>(c) % 10); });
        r.add(cells_on_the_line(t, 2), [](double c) { return static_cast<int>(c) * 10 % 100; });
        std::vector<int> wanted = rounded(feet < 0 ? -feet : feet, 20);
        EXPECT_TRUE(reads_as_one_of(r.values, wanted))
            << feet << " ft reads " << (feet < 0 ? "minus " : "") << listed(r.values) << " (drums at " << tt << ", "
            << th << ", " << h << ", " << t << ")";
    }
}

TEST_F(LoadedSymbology, CompassAndWindArrow) {
    frame({{token::heading, 90.0}, {token::nav_course, 10.0}, {token::ap_heading, 10.0},
           {token::nav_lateral_deviation, 3.0}});

    NeedleElement* wind_arrow = needle(element::wind_arrow);
    ASSERT_NE(wind_arrow, nullptr);
    wind_arrow->var.value = 90.0;
    EXPECT_EQ(call(wind_arrow->callback, &wind_arrow->header), 360.0);

    SpriteElement* track_pointer = sprite(element::track_pointer);
    SpriteElement* heading_bug = sprite(element::heading_bug);
    SpriteElement* course_pointer = sprite(element::course_pointer);
    SpriteElement* deviation_bar = sprite(element::course_deviation_bar);
    ASSERT_TRUE(track_pointer && heading_bug && course_pointer && deviation_bar);
    track_pointer->angle_var.value = 1.0;
    EXPECT_NEAR(call(track_pointer->angle_callback, &track_pointer->header), 360.0 - (90.0 - 57.29577951), kTolerance);
    heading_bug->angle_var.value = 90.0;  // the element's selected heading, not the module's 10
    EXPECT_EQ(call(heading_bug->angle_callback, &heading_bug->header), 360.0);
    for (SpriteElement* s : {course_pointer, deviation_bar}) {
        s->angle_var.value = 90.0;  // the element's course, not the module's 10
        EXPECT_EQ(call(s->angle_callback, &s->header), 0.0);
        s->angle_var.value = 100.0;
        EXPECT_EQ(call(s->angle_callback, &s->header), 10.0);
    }
    deviation_bar->x_var.value = -50.0;
    EXPECT_NEAR(call(deviation_bar->x_callback, &deviation_bar->header), 12.0, kTolerance);
}

}  // namespace
