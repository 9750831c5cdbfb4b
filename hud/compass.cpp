// compass.cpp - value callbacks of the compass pointers and the wind arrow.
//
// Each returns its direction as an angle clockwise from the module's heading
// (hud_vars.heading, refreshed by the gauge callback; never the element's
// copy). The pointers' angle_scale of -1 turns them clockwise by it, the
// wind arrow is a needle turned clockwise by it. Two relative-angle rules
// are in use; they differ only when the direction equals the heading, which
// one gives as a full turn (360) and the other as 0.
#include "hud/callbacks.h"
#include "hud/hud_vars.h"

namespace {

constexpr double kFullTurn = 360.0;
constexpr double kTrackRadiansToDegrees = 57.29577951;  // the compass's own, finer constant
constexpr double kDeviationBarPixelsPerUnit = -0.24;

double module_heading() { return hud_vars.heading.value; }

// Wind arrow, track pointer, heading bug: a direction equal to the heading
// gives 360. One turn is added at most; nothing is folded further.
double relative_angle_360_at_heading(double angle, double heading) {
    if (angle <= heading) return kFullTurn - (heading - angle);
    return angle - heading;
}

// Course pointer, deviation bar: a direction equal to the heading gives
// exactly 0; otherwise as relative_angle_360_at_heading. A NaN fails every
// test and passes through.
double relative_angle_0_at_heading(double angle, double heading) {
    if (angle == heading) return 0.0;
    if (angle > heading) return angle - heading;
    return kFullTurn - (heading - angle);
}

double angle_value(Element* e) { return element_as<SpriteElement>(e)->angle_var.value; }

}  // namespace

double GAUGE_CALL wind_arrow_value(Element* e) {
    return relative_angle_360_at_heading(element_as<NeedleElement>(e)->var.value, module_heading());
}

double GAUGE_CALL track_pointer_angle(Element* e) {
    return relative_angle_360_at_heading(angle_value(e) * kTrackRadiansToDegrees, module_heading());
}

double GAUGE_CALL heading_bug_angle(Element* e) {
    return relative_angle_360_at_heading(angle_value(e), module_heading());
}

double GAUGE_CALL course_pointer_angle(Element* e) {
    return relative_angle_0_at_heading(angle_value(e), module_heading());
}

double GAUGE_CALL course_deviation_bar_x(Element* e) {
    return element_as<SpriteElement>(e)->x_var.value * kDeviationBarPixelsPerUnit;
}
