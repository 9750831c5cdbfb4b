// callbacks.cpp - the needle and distance callbacks of the GPS dial.
//
// The host calls both on every update, hidden or not; each hides its own
// element while the GPS distance is zero and shows it again otherwise, so
// nothing else needs to touch the flags.
#include "module_support/text_format.h"
#include "gps/tovik.h"

namespace gps {

namespace {

// Hides `e` while the refreshed GPS distance held in the readout's first
// slot is zero (or not a number), shows it otherwise. Only the hidden flag changes.
void follow_distance_visibility(Element& e) {
    const double distance = distance_readout.vars[0].value;
    const bool shown = distance < 0.0 || distance > 0.0;  // false for zero and NaN
    if (shown)
        e.image_flags &= ~kHiddenFlag;
    else
        e.image_flags |= kHiddenFlag;
}

constexpr double kLargestShownMiles = 9999.0;
constexpr double kWholeMilesFrom = 10.0;   // "%4d" from here up
constexpr double kTenthsBelow = 9.95;      // " %1.1f" below this

}  // namespace

// The bearing to the waypoint relative to the aircraft heading, 0 up to 360.
double GAUGE_CALL needle_callback(VarSlot* slot) {
    const double bearing = slot->value;
    host_service<LookupVarFn>(ImportTable, host_slot::LookupVar)(&reference_heading);
    follow_distance_visibility(bearing_needle.header);
    double relative = bearing - reference_heading.value;
    if (relative < 0) relative += 360.0;
    return relative;
}

// Writes the distance in nautical miles and returns it. Between 9.95 and 10
// the tenths would round to 10.0, so the text is the whole-number 10; every
// call writes, and the dial never keeps a text from another distance (after
// a jump to a new waypoint, or on the first frame). Both formats give four
// characters for 0 to 9999 miles; the writer cuts anything longer (negative
// distances) to the text's capacity.
double GAUGE_CALL distance_callback(double distance_metres) {
    follow_distance_visibility(distance_readout.header);
    double miles = distance_metres / kMetresPerNauticalMile;
    if (miles > kLargestShownMiles) miles = kLargestShownMiles;
    if (miles >= kWholeMilesFrom) {
        TextWriter text(distance_readout.text, distance_readout.text_capacity);
        text.whole(to_whole_i32(miles), 4);
    } else if (miles >= kTenthsBelow) {
        TextWriter text(distance_readout.text, distance_readout.text_capacity);
        text.whole(static_cast<int32_t>(kWholeMilesFrom), 4);
    }
    if (miles < kTenthsBelow) {
        TextWriter text(distance_readout.text, distance_readout.text_capacity);
        text.text(" ");
        text.fixed1(miles, 1);
    }
    return miles;
}

}  // namespace gps
