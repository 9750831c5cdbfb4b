// scales.cpp - value callbacks of the speed and altitude tapes, their digit
// drums and the two selected-value bugs.
//
// Tapes and drums read the copy of airspeed or altitude in their own y_var
// and return a position on their strip (tapes: whole units above the tape's
// bottom; drums: 0 to 10, the cell of the value on the window's reading
// line). The drums of each readout work as a mechanical counter: the lowest
// rolls with the value, each drum above it stands on a whole digit and
// turns on to the next only while the drum below it turns from 9 to 0, so
// that the digits on the reading line always read the value. The bugs
// compare the selected value in their y_var with the module's current
// value and return pixels.
#include <cstdint>

#include "hud/callbacks.h"
#include "hud/hud_vars.h"
#include "hud/symbology_math.h"

namespace {

constexpr double kSpeedLowest = 45.0;    // knots: bottom of the tape and of the drums' range
constexpr double kSpeedHighest = 450.0;
constexpr double kSpeedTapeRange = 405.0;
constexpr double kSpeedBugLimit = 32.0;  // knots
constexpr double kSpeedBugPixelsPerKnot = -2.82;

constexpr double kAltitudeTapeOffset = 1000.0;  // feet: the tape starts at -1000
constexpr double kAltitudeTapeRange = 51000.0;
constexpr double kAltitudeBugLimit = 450.0;     // feet
constexpr double kAltitudeBugPixelsPerFoot = -0.2;

constexpr double kTenThousandsCeiling = 5.0;
constexpr double kMinusSignPosition = 7.0;

// The largest magnitude whose whole feet or knots the counter reads; beyond
// it (far beyond any flight) the drums read this value.
constexpr double kCounterTop = 2147483647.0;

double strip_value(Element* e) { return element_as<MovingImageElement>(e)->y_var.value; }
double selected_value(Element* e) { return element_as<SliderElement>(e)->y_var.value; }

// A value as the drums of a counter show it: its whole units (knots, feet)
// and the fraction of the next. Digits come from the whole units as
// integers, so that every exact value shows its own digits and any input,
// however large, gives positions on the strips.
struct CounterReading {
    int32_t whole;
    double fraction;  // 0 <= fraction < 1

    explicit CounterReading(double magnitude) {
        if (!(magnitude < kCounterTop)) magnitude = kCounterTop;
        whole = static_cast<int32_t>(magnitude);
        fraction = magnitude - whole;
    }
    int digit(int32_t place) const { return whole / place % 10; }
};

// The part of a turn a stepping drum at `Place` makes on to its next digit:
// while every stepping drum below it (from `LowestPlace` up) stands at 9,
// as far as the rolling drum has turned through its last cell (`carry`, 0
// to 1), the carry of a mechanical counter; otherwise none.
template <int32_t Place, int32_t LowestPlace>
double carried(const CounterReading& r, double carry) {
    for (int32_t below = LowestPlace; below < Place; below *= 10)
        if (r.digit(below) != 9) return 0.0;
    return carry;
}

// Speed drums: the ones drum rolls; the tens and hundreds drums step, and
// turn while the ones drum turns from 9 to 0.
CounterReading speed_reading(Element* e) {
    double speed = strip_value(e);
    if (speed != speed) speed = kSpeedLowest;  // NaN: as the tape shows it
    return CounterReading(limit_between(speed, kSpeedLowest, kSpeedHighest));
}

double speed_ones(const CounterReading& r) { return r.whole % 10 + r.fraction; }

double speed_carry(const CounterReading& r) {
    const double ones = speed_ones(r);
    return ones > 9.0 ? ones - 9.0 : 0.0;
}

template <int32_t Place>
double speed_stepping_drum(Element* e) {
    const CounterReading r = speed_reading(e);
    return r.digit(Place) + carried<Place, 10>(r, speed_carry(r));
}

// Altitude drums read the magnitude (below 0 ft the ten-thousands drum shows
// the minus sign). The tens-of-feet drum rolls, one cell per 20 ft; the
// hundreds, thousands and ten-thousands drums step, and turn while the tens
// drum turns from its "80" cell to "00", the last 20 ft of each hundred.
constexpr double kTensLastCell = 80.0;  // feet within the hundred
constexpr double kTensCellFeet = 20.0;

double drum_altitude(Element* e) {
    const double altitude = strip_value(e);
    if (altitude != altitude) return -kAltitudeTapeOffset;  // NaN: as the tape shows it
    return altitude;
}

CounterReading altitude_reading(double altitude) { return CounterReading(altitude < 0.0 ? -altitude : altitude); }

double feet_within_hundred(const CounterReading& r) { return r.whole % 100 + r.fraction; }

double altitude_carry(const CounterReading& r) {
    const double feet = feet_within_hundred(r);
    return feet > kTensLastCell ? (feet - kTensLastCell) / kTensCellFeet : 0.0;
}

template <int32_t Place>
double altitude_stepping_drum(Element* e) {
    const CounterReading r = altitude_reading(drum_altitude(e));
    return r.digit(Place) + carried<Place, 100>(r, altitude_carry(r));
}

// Altitude with the tape's offset, limited to the tape.
double altitude_on_tape(double altitude) {
    return limit_between(altitude + kAltitudeTapeOffset, 0.0, kAltitudeTapeRange);
}

}  // namespace

double GAUGE_CALL speed_tape_y(Element* e) {
    return limit_between(integer_part(strip_value(e) - kSpeedLowest), 0.0, kSpeedTapeRange);
}

double GAUGE_CALL speed_drum_hundreds_y(Element* e) { return speed_stepping_drum<100>(e); }

double GAUGE_CALL speed_drum_tens_y(Element* e) { return speed_stepping_drum<10>(e); }

double GAUGE_CALL speed_drum_ones_y(Element* e) { return speed_ones(speed_reading(e)); }

double GAUGE_CALL speed_bug_y(Element* e) {
    const double current = limit_between(integer_part(hud_vars.airspeed.value), kSpeedLowest, kSpeedHighest);
    const double selected = limit_between(integer_part(selected_value(e)), kSpeedLowest, kSpeedHighest);
    return limit_to(selected - current, kSpeedBugLimit) * kSpeedBugPixelsPerKnot;
}

double GAUGE_CALL altitude_tape_y(Element* e) {
    return limit_between(integer_part(strip_value(e) + kAltitudeTapeOffset), 0.0, kAltitudeTapeRange);
}

// The minus sign below 0 ft; above, the ten-thousands of feet up to 5,
// turning on from 0 (the hatched cell) to 1 in the last 20 ft below
// 10,000 ft, and so on up to 50,000 ft.
double GAUGE_CALL altitude_drum_ten_thousands_y(Element* e) {
    const double altitude = drum_altitude(e);
    if (altitude < 0.0) return kMinusSignPosition;
    const CounterReading r = altitude_reading(altitude);
    const double position = r.whole / 10000 + carried<10000, 100>(r, altitude_carry(r));
    return position > kTenThousandsCeiling ? kTenThousandsCeiling : position;
}

double GAUGE_CALL altitude_drum_thousands_y(Element* e) { return altitude_stepping_drum<1000>(e); }

double GAUGE_CALL altitude_drum_hundreds_y(Element* e) { return altitude_stepping_drum<100>(e); }

// Rolls with the feet within the hundred: one position per 10 ft.
double GAUGE_CALL altitude_drum_tens_y(Element* e) {
    return feet_within_hundred(altitude_reading(drum_altitude(e))) / 10.0;
}

double GAUGE_CALL altitude_bug_y(Element* e) {
    const double current = altitude_on_tape(hud_vars.altitude.value);
    const double selected = altitude_on_tape(selected_value(e));
    double d = selected - current;
    if (d >= kAltitudeBugLimit) d = kAltitudeBugLimit;
    else if (d <= -kAltitudeBugLimit) d = -kAltitudeBugLimit;
    return d * kAltitudeBugPixelsPerFoot;
}
