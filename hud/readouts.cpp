// readouts.cpp - the HUD's seventeen text readouts.
//
// Each callback formats its element's refreshed variables into the text
// buffer the host supplied (never past text_capacity) and returns a number
// to the host. Integer texts take the whole value (to_whole_i32); a readout
// that returns a whole value returns its 32-bit pattern read unsigned.
// Only the selected speed readout calls the host: below 110 knots it asks
// the simulation for 110.
#include <cstdint>
#include <cstring>

#include "module_support/text_format.h"
#include "hud/callbacks.h"
#include "hud/hud_vars.h"
#include "hud/symbology_math.h"

namespace {

constexpr double kFeetPerSecondToKnots = 0.592531;
constexpr double kFeetPerSecondToTensPerMinute = 6.0;
constexpr double kMetresToFeet = 3.28084;
constexpr double kMetresPerNauticalMile = 1851.8519;
constexpr double kNoDmeDistance = -1.0;
constexpr uint8_t kNoGpsFix = 0xFF;

constexpr int32_t kLowestShownAirspeed = 45;
constexpr int32_t kHighestShownAirspeed = 450;
constexpr int32_t kHighestShownRadioFeet = 1399;
constexpr int32_t kSelectedSpeedFloor = 110;

StringElement& string_of(Element* e) { return *element_as<StringElement>(e); }

double var_value(Element* e, int slot) { return string_of(e).vars[slot].value; }

TextWriter writer_for(Element* e) {
    StringElement& s = string_of(e);
    return TextWriter(s.text, s.text_capacity);
}

// A writer starts with the zero-length text.
void write_empty_text(Element* e) { writer_for(e); }

// The lowest of the eight value bytes the host stores in a variable.
uint8_t lowest_byte(double v) {
    uint8_t bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    return bytes[0];
}

// 32-bit integer product with the machine's wrap-around, free of undefined
// behaviour for values far outside any flight.
int32_t wrapping_times(int32_t v, int32_t factor) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(factor));
}

// `label`, then the whole value in three places, zero-padded for the heading
// ("H " then 005) and space-padded for "HDG" and "CRS". Returns the value as
// refreshed.
double labelled_whole(Element* e, const char* label, int width, bool zero_pad) {
    const double value = var_value(e, 0);
    TextWriter w = writer_for(e);
    w.text(label);
    w.whole(to_whole_i32(value), width, zero_pad);
    return value;
}

// "%<width>d" of `whole`, which is also returned.
double whole_text(Element* e, int32_t whole, int width, const char* suffix = "") {
    TextWriter w = writer_for(e);
    w.whole(whole, width);
    w.text(suffix);
    return whole_as_returned(whole);
}

// The marker beacon rule: the low byte of the whole marker value.
double marker_text(Element* e) {
    static const char* const kMarkerTexts[] = {"", "OM", "MM", "IM"};
    const uint8_t marker = static_cast<uint8_t>(to_whole_i32(var_value(e, 0)));
    if (marker >= sizeof kMarkerTexts / sizeof kMarkerTexts[0]) {
        write_empty_text(e);
        return 0.0;
    }
    writer_for(e).text(kMarkerTexts[marker]);
    return marker;
}

double approach_warning_text(Element* e) {
    writer_for(e).text("AW");
    return 0.0;
}

}  // namespace

double GAUGE_CALL heading_readout_text(Element* e) { return labelled_whole(e, "H ", 3, true); }

double GAUGE_CALL wind_speed_readout_text(Element* e) {
    return whole_text(e, to_whole_i32(var_value(e, 0)), 3);
}

double GAUGE_CALL mach_readout_text(Element* e) {
    const int32_t mach = to_whole_i32(var_value(e, 0) * kMachRawToThousandths);
    TextWriter w = writer_for(e);
    w.text(".");
    w.whole(mach, 3);
    return whole_as_returned(mach);
}

double GAUGE_CALL ground_speed_label_text(Element* e) {
    writer_for(e).text("GS");
    return 1.0;
}

double GAUGE_CALL ground_speed_readout_text(Element* e) {
    const double knots = var_value(e, 0) * kFeetPerSecondToKnots;
    TextWriter w = writer_for(e);
    w.whole(to_whole_i32(knots), 3);
    w.text("DME");
    return knots;
}

double GAUGE_CALL selected_heading_readout_text(Element* e) { return labelled_whole(e, "HDG ", 3, false); }

double GAUGE_CALL course_readout_text(Element* e) { return labelled_whole(e, "CRS ", 3, false); }

double GAUGE_CALL gps_distance_readout_text(Element* e) {
    const double miles = var_value(e, 0) / kMetresPerNauticalMile;
    TextWriter w = writer_for(e);
    if (lowest_byte(var_value(e, 1)) == kNoGpsFix) {
        w.text("---");
    } else if (miles < 100.0) {
        w.fixed1(miles, 2);
    } else {
        w.whole(to_whole_i32(miles), 4);
    }
    w.text(" NM");
    return miles;
}

double GAUGE_CALL dme_readout_text(Element* e) {
    const double distance = var_value(e, 0);
    TextWriter w = writer_for(e);
    if (same_bits(distance, kNoDmeDistance)) {
        w.text("---");
    } else if (distance < 100.0) {
        w.fixed1(distance, 3);
    } else {
        w.whole(to_whole_i32(distance), 3);
    }
    return distance;
}

double GAUGE_CALL vertical_speed_readout_text(Element* e) {
    const int32_t tens = to_whole_i32(var_value(e, 0) * kFeetPerSecondToTensPerMinute);
    return whole_text(e, wrapping_times(tens, 10), 4, " VS");
}

double GAUGE_CALL selected_speed_readout_text(Element* e) {
    const int32_t speed = to_whole_i32(var_value(e, 0));
    if (speed >= kSelectedSpeedFloor) return whole_text(e, speed, 3);
    const TriggerKeyEventFn trigger = host_service<TriggerKeyEventFn>(ImportTable, host_slot::TriggerKeyEvent);
    trigger(host_event::set_selected_airspeed, kSelectedSpeedFloor);
    writer_for(e).text("SEL");
    return whole_as_returned(speed);
}

double GAUGE_CALL selected_altitude_readout_text(Element* e) {
    return whole_text(e, to_whole_i32(var_value(e, 0)), 5);
}

double GAUGE_CALL nav_source_readout_text(Element* e) {
    static const char* const kSourceTexts[] = {"", "GPS1", "ILS1", "VOR1"};
    const uint8_t source = hud_state.nav_source;
    if (source >= sizeof kSourceTexts / sizeof kSourceTexts[0]) {
        write_empty_text(e);
        return 0.0;
    }
    writer_for(e).text(kSourceTexts[source]);
    return source;
}

double GAUGE_CALL altitude_readout_text(Element* e) {
    const int32_t tens = to_whole_i32(var_value(e, 0)) / 10 * 10;
    return whole_text(e, tens, 5, "B");
}

double GAUGE_CALL radio_altitude_readout_text(Element* e) {
    const int32_t feet = to_whole_i32(var_value(e, 0) * kMetresToFeet);
    if (feet >= 0 && feet <= kHighestShownRadioFeet) return whole_text(e, feet, 4);
    write_empty_text(e);
    return whole_as_returned(feet);
}

double GAUGE_CALL airspeed_readout_text(Element* e) {
    int32_t speed = to_whole_i32(var_value(e, 0));
    if (speed < kLowestShownAirspeed) speed = kLowestShownAirspeed;
    if (speed > kHighestShownAirspeed) speed = kHighestShownAirspeed;
    return whole_text(e, speed, 3);
}

double GAUGE_CALL approach_annunciator_text(Element* e) {
    if (hud_state.approach_mode_active == 1) {
        if (hud_state.loc_in_range == 0 || hud_state.gs_in_range == 0) return approach_warning_text(e);
        if (same_bits(hud_vars.approach_warning_flag.value, 1.0)) return approach_warning_text(e);
        if (hud_state.flare_active == 1) {
            writer_for(e).text("FL");
            return 0.0;
        }
    }
    return marker_text(e);
}
