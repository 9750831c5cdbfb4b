// scales.cpp - value callbacks of the speed and altitude tapes, their digit
// drums and the two selected-value bugs.
//
// Tapes and drums read the copy of airspeed or altitude in their own y_var
// and return a position on their strip (tapes: whole units above the tape's
// bottom; drums: 0 to 10). The bugs compare the selected value in their
// y_var with the module's current value and return pixels.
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

constexpr double kHundredsHold = 0.99;
constexpr double kTenThousandsCeiling = 5.0;
constexpr double kMinusSignPosition = 7.0;

double strip_value(Element* e) { return element_as<MovingImageElement>(e)->y_var.value; }
double selected_value(Element* e) { return element_as<SliderElement>(e)->y_var.value; }

// The element's airspeed within the drums' range.
double drum_speed(Element* e) { return limit_between(strip_value(e), kSpeedLowest, kSpeedHighest); }

// The digit of v / unit (unit 10 for tens, 1000 for thousands) on a
// stepping drum: the integer part of v / unit less ten times that of
// v / (10 x unit). Taken from whole numbers, so that every exact value shows
// its own digit: the first decimal of 140 / 100 is 0.3999... in binary, and
// would step the drum to 3.
double stepped_digit(double v, double unit) {
    return integer_part(v / unit) - 10.0 * integer_part(v / (10.0 * unit));
}

// Altitude with the tape's offset, limited to the tape.
double altitude_on_tape(double altitude) {
    return limit_between(altitude + kAltitudeTapeOffset, 0.0, kAltitudeTapeRange);
}

}  // namespace

double GAUGE_CALL speed_tape_y(Element* e) {
    return limit_between(integer_part(strip_value(e) - kSpeedLowest), 0.0, kSpeedTapeRange);
}

// A quotient of whole numbers that is not itself whole never rounds to a
// whole number, so the integer part of S / 100 already steps at every
// exact hundred.
double GAUGE_CALL speed_drum_hundreds_y(Element* e) { return integer_part(drum_speed(e) / 100.0); }

double GAUGE_CALL speed_drum_tens_y(Element* e) { return stepped_digit(drum_speed(e), 10.0); }

double GAUGE_CALL speed_drum_ones_y(Element* e) { return fractional_part(drum_speed(e) / 10.0) * 10.0; }

double GAUGE_CALL speed_bug_y(Element* e) {
    const double current = limit_between(integer_part(hud_vars.airspeed.value), kSpeedLowest, kSpeedHighest);
    const double selected = limit_between(integer_part(selected_value(e)), kSpeedLowest, kSpeedHighest);
    return limit_to(selected - current, kSpeedBugLimit) * kSpeedBugPixelsPerKnot;
}

double GAUGE_CALL altitude_tape_y(Element* e) {
    return limit_between(integer_part(strip_value(e) + kAltitudeTapeOffset), 0.0, kAltitudeTapeRange);
}

double GAUGE_CALL altitude_drum_ten_thousands_y(Element* e) {
    const double q = strip_value(e) / 10000.0;
    if (q < 0.0) return kMinusSignPosition;
    if (q > kTenThousandsCeiling) return kTenThousandsCeiling;
    return integer_part(q);
}

// Below 0 ft the drum shows the thousands digit of the altitude's magnitude,
// beside the minus sign on the ten-thousands drum. Above -1000 ft that is
// the same digit (0) as the rule for positive altitudes gives; at -1000 ft
// and below, where that rule would give a negative position, it keeps the
// drum on a digit like the hundreds and tens drums beside it.
double GAUGE_CALL altitude_drum_thousands_y(Element* e) {
    const double altitude = strip_value(e);
    const double magnitude = altitude < 0.0 ? -altitude : altitude;
    return stepped_digit(magnitude, 1000.0);
}

// Held at 0 for the first 99 feet of each thousand above 0 ft; below 0 ft it
// rolls with the magnitude and is never held.
double GAUGE_CALL altitude_drum_hundreds_y(Element* e) {
    const double v = fractional_part(strip_value(e) / 1000.0) * 10.0;
    if (v < 0.0) return -v;
    if (v < kHundredsHold) return 0.0;
    return v;
}

// Rolls continuously with the feet within the hundred, by their magnitude.
double GAUGE_CALL altitude_drum_tens_y(Element* e) {
    const double v = fractional_part(strip_value(e) / 100.0) * 10.0;
    if (v < 0.0) return -v;
    return v;
}

double GAUGE_CALL altitude_bug_y(Element* e) {
    const double current = altitude_on_tape(hud_vars.altitude.value);
    const double selected = altitude_on_tape(selected_value(e));
    double d = selected - current;
    if (d >= kAltitudeBugLimit) d = kAltitudeBugLimit;
    else if (d <= -kAltitudeBugLimit) d = -kAltitudeBugLimit;
    return d * kAltitudeBugPixelsPerFoot;
}
