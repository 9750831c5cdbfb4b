// attitude.cpp - value callbacks of the attitude and flight-path symbology:
// bank pointer, slip indicator, pitch ladders, horizon heading scales, flight
// path vector, guidance cues, localizer line and glideslope reference line.
//
// Vertical values are degrees (the sprites' y_scale of 23 makes pixels);
// the track-referenced symbols return degrees x 19.6, already pixels for
// their x_scale of -1. A value read from the element's own slot is the
// host's copy in the record; everything else comes from the module's table
// (hud_vars) and state (hud_state), refreshed by the gauge callback.
#include "hud/callbacks.h"
#include "hud/hud_vars.h"
#include "hud/symbology_math.h"

namespace {

constexpr double kPixelsPerDegree = 19.6;
constexpr double kPitchLimit = 90.0;
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;
constexpr double kTrackSymbolLimit = 10.0;     // flight path vector, localizer and glideslope lines
constexpr double kGpsCueLimit = 9.0;           // both cues when steering to the waypoint
constexpr double kPrimaryCueLimit = 9.0;       // primary cue, every rule
constexpr double kApproachCueLimit = 11.0;     // approach cue, every rule but the waypoint
constexpr double kDeviationPerCourseDegree = 4.0;
constexpr double kLocalizerInRange = 16.764;
constexpr double kGlideslopeInRange = 72.0;
constexpr double kGlidePathAngle = 3.0;
constexpr double kGlideslopeDegreesPerUnit = -0.03;
constexpr double kPrimaryCueLowHeight = 10.0;
constexpr double kPrimaryCueLowHeightPitch = 1.0;
constexpr double kFlareHeight = 8.5;
constexpr double kFlarePerHeight = -0.058823529411764705;  // -1/17
constexpr double kFlareOffset = 0.5;
constexpr double kSlipDivisor = 3.1;

SpriteElement* sprite(Element* e) { return element_as<SpriteElement>(e); }
NeedleElement* needle(Element* e) { return element_as<NeedleElement>(e); }

double module_heading() { return hud_vars.heading.value; }
double module_pitch() { return hud_vars.pitch.value; }

// Degrees right of the module's heading for a direction given in radians.
double relative_to_heading(double radians) { return radians * kRadiansToDegrees - module_heading(); }

// The horizontal value of a track-referenced symbol: degrees right of the
// heading, limited, in pixels.
double track_offset(double degrees_right, double limit) { return limit_to(degrees_right, limit) * kPixelsPerDegree; }

// The selected course moved by the lateral deviation, brought into 0..360
// with one correction at most.
double deviated_course() {
    const double c = hud_vars.nav_lateral_deviation.value / kDeviationPerCourseDegree + hud_vars.nav_course.value;
    if (c >= kFullTurn) return c - kFullTurn;
    if (c < 0.0) return c + kFullTurn;
    return c;
}

// Pitch on the glide path, moved by the glideslope deviation; the order of
// the terms is fixed: product, plus pitch, minus the glide path angle.
double glide_path() {
    const double product = hud_vars.nav_vertical_deviation.value * kGlideslopeDegreesPerUnit;
    const double with_pitch = product + module_pitch();
    return with_pitch - kGlidePathAngle;
}

// Where the flight path points: pitch plus the flight path angle.
double flight_path() { return module_pitch() + hud_state.flight_path_angle; }

// The guidance cues above their low-height rule: the glide path while a
// glideslope is received, otherwise the flight path.
double glide_path_or_flight_path() {
    if (hud_vars.glideslope_flag.value <= 0.0) return flight_path();
    return glide_path();
}

// The lateral steering angle of the guidance cues (degrees right of the
// heading), from the first rule that applies.
struct Steering {
    double degrees_right;
    bool to_waypoint;  // the GPS rule, which has its own limit on the approach cue
};

Steering steering(SpriteElement* cue) {
    const double heading = module_heading();
    const double drift = relative_to_heading(cue->x_var.value);  // the element's ground_track
    if (hud_state.nav_source == NavGps) return {relative_to_heading(cue->angle_var.value), true};  // gps_bearing
    if (same_bits(hud_vars.ap_heading_hold.value, 1.0)) {
        const double selected = hud_vars.ap_heading.value;
        if (selected == heading) return {drift, false};
        return {selected - heading, false};
    }
    if (hud_vars.vor_nav_flag.value != 0.0) return {deviated_course() - heading, false};
    return {drift, false};
}

}  // namespace

double GAUGE_CALL bank_pointer_value(Element* e) { return needle(e)->var.value; }

double GAUGE_CALL slip_indicator_value(Element* e) {
    return hud_vars.bank.value + needle(e)->var.value / kSlipDivisor;
}

double GAUGE_CALL ladder_pitch_y(Element* e) { return limit_to(sprite(e)->y_var.value, kPitchLimit); }

double GAUGE_CALL heading_scale_x(Element* e) {
    const double heading = sprite(e)->x_var.value;
    if (heading >= kHalfTurn) return heading - kFullTurn;
    return heading;
}

double GAUGE_CALL flight_path_vector_x(Element* e) {
    return track_offset(relative_to_heading(sprite(e)->x_var.value), kTrackSymbolLimit);
}

double GAUGE_CALL flight_path_vector_y(Element*) { return flight_path(); }

double GAUGE_CALL localizer_line_x(Element*) {
    const double deviation = hud_vars.nav_lateral_deviation.value;
    hud_state.loc_in_range = (deviation >= -kLocalizerInRange && deviation <= kLocalizerInRange) ? 1 : 0;
    return track_offset(deviated_course() - module_heading(), kTrackSymbolLimit);
}

double GAUGE_CALL localizer_line_y(Element*) { return module_pitch() - kGlidePathAngle; }

double GAUGE_CALL glideslope_reference_line_x(Element* e) {
    return track_offset(relative_to_heading(sprite(e)->x_var.value), kTrackSymbolLimit);
}

double GAUGE_CALL glideslope_reference_line_y(Element*) {
    const double value = glide_path();
    const double deviation = hud_vars.nav_vertical_deviation.value;
    hud_state.gs_in_range = (deviation >= -kGlideslopeInRange && deviation <= kGlideslopeInRange) ? 1 : 0;
    return value;
}

double GAUGE_CALL primary_guidance_cue_x(Element* e) {
    return track_offset(steering(sprite(e)).degrees_right, kPrimaryCueLimit);
}

double GAUGE_CALL approach_guidance_cue_x(Element* e) {
    const Steering s = steering(sprite(e));
    return track_offset(s.degrees_right, s.to_waypoint ? kGpsCueLimit : kApproachCueLimit);
}

double GAUGE_CALL primary_guidance_cue_y(Element* e) {
    const double radio_height = sprite(e)->y_var.value;
    if (radio_height <= kPrimaryCueLowHeight) return module_pitch() - kPrimaryCueLowHeightPitch;
    return glide_path_or_flight_path();
}

double GAUGE_CALL approach_guidance_cue_y(Element* e) {
    const double radio_height = sprite(e)->y_var.value;
    if (radio_height <= kFlareHeight) {
        hud_state.flare_active = 1;
        return flight_path() - (radio_height * kFlarePerHeight + kFlareOffset);
    }
    hud_state.flare_active = 0;
    return glide_path_or_flight_path();
}
