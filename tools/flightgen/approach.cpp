// approach.cpp - an ILS approach from about 10 NM to touchdown and rollout.
//
// The aircraft holds an intercept heading and 2500 ft, captures the
// localizer, then the glideslope from below, passes the outer, middle and
// inner markers, flares, touches down and brakes to 60 kt. The GPS's active
// waypoint is the threshold; the ADF is tuned to the locator at the outer
// marker; the DME stands at the localizer.
#include "flight_model/approach_runway.h"
#include "flights.h"

namespace flightgen {
namespace {

using units::Vec2;

constexpr double kCourse = kApproachCourse;
constexpr double kInterceptHeading = kApproachInterceptHeading;
// Given to both line_captured and track_to_line, so that capture and tracking assume the same
// angle; it is the gap between heading 304 and course 274.
constexpr double kInterceptAngle = 30.0;
constexpr double kPatternAltitude = kApproachPatternAltitude;
constexpr double kMissedApproachAltitude = 4000.0;
constexpr double kFlareHeight = 40.0;
constexpr double kWarningHeight = 600.0;
constexpr double kBrakingFps2 = -6.0;
constexpr double kRolloutEndKt = 60.0;

// Both modes only move forward through their lists; touchdown may skip steps.
enum class Lateral { HeadingHold, Localizer, Runway };
enum class Vertical { AltitudeHold, Glideslope, Flare, Rollout };

// The pilot's and the autopilot's selections.
struct Selections {
    double ap_heading = kInterceptHeading;
    double ap_airspeed = kApproachStartAirspeed;
    double ap_altitude = kPatternAltitude;
    bool warning = false;
};

FlightRow record(const ApproachRunway& ap, const Aircraft& a, Lateral lateral, const Selections& sel) {
    FlightRow row = aircraft_row(a, ap.world);
    set_approach_navigation(ap, a, &row);

    row.ap_heading_hold = lateral == Lateral::HeadingHold ? 1.0 : 0.0;
    row.ap_heading = sel.ap_heading;
    row.ap_airspeed = sel.ap_airspeed;
    row.ap_altitude = sel.ap_altitude;
    row.approach_warning_flag = sel.warning ? 1.0 : 0.0;
    return row;
}

}  // namespace

Flight approach_flight() {
    ApproachRunway ap;
    Aircraft a = approach_start(ap);

    Lateral lateral = Lateral::HeadingHold;
    Vertical vertical = Vertical::AltitudeHold;
    Selections sel;
    int warning_start = -1;
    int frames_on_ground = 0;
    std::vector<FlightRow> rows;

    for (int frame = 0;; ++frame) {
        check_duration("the approach", frame);
        // Recorded before the mode changes and the step, so row 0 is the starting state and a
        // selection changed in this pass first shows in the next row. The end test follows the
        // push, so the row that reaches 60 kt is kept.
        rows.push_back(record(ap, a, lateral, sel));
        if (vertical == Vertical::Rollout && a.airspeed_kt <= kRolloutEndKt) break;

        Vec2 p = a.position_ft;
        double height = height_agl_ft(a, ap.world);
        double from_threshold = -along_track_ft(p, ap.threshold, kCourse);

        // Mode changes.
        if (lateral == Lateral::HeadingHold && line_captured(a, ap.localizer, kCourse, kInterceptAngle)) {
            lateral = Lateral::Localizer;
            sel.ap_heading = kCourse;
        }
        // The test for more than 160 only lets the speed come down; without it the later 140 and
        // 135 would be raised again.
        if (from_threshold <= 8.0 * units::kFeetPerNm && sel.ap_airspeed > 160.0) sel.ap_airspeed = 160.0;
        // The glideslope can be captured only after the localizer. Coming from below, the gap to
        // the path shrinks until it is 30 ft.
        if (vertical == Vertical::AltitudeHold && lateral == Lateral::Localizer &&
            glide_path_height_ft(ap.glide_path, p) - height <= 30.0) {
            vertical = Vertical::Glideslope;
            sel.ap_airspeed = 140.0;
            sel.ap_altitude = kMissedApproachAltitude;
        }
        if (vertical == Vertical::Glideslope && height <= 1000.0) sel.ap_airspeed = 135.0;
        if (vertical == Vertical::Glideslope && height <= kWarningHeight && warning_start < 0) {
            warning_start = frame;
        }
        // True for kFramesPerSecond passes from warning_start on; the rows show it one frame
        // later. warning_start is set once, so the warning can't repeat.
        sel.warning = warning_start >= 0 && frame - warning_start < kFramesPerSecond;
        if (vertical == Vertical::Glideslope && height <= kFlareHeight) vertical = Vertical::Flare;
        // Stands after the flare test so that ground contact has the last word in this pass.
        if (a.on_ground && vertical != Vertical::Rollout) {
            vertical = Vertical::Rollout;
            lateral = Lateral::Runway;
        }

        // Targets.
        Targets t;
        double track = lateral == Lateral::HeadingHold ? a.heading_deg : track_to_line(a, ap.localizer, kCourse, kInterceptAngle);
        // In heading hold the selected heading is flown as it is and the wind may carry the
        // aircraft sideways; afterwards the heading is corrected for wind to keep the wanted
        // track.
        double heading = lateral == Lateral::HeadingHold ? sel.ap_heading : heading_for_track(a, ap.world, track);
        t.bank_deg = bank_for_heading(a, heading, 25.0);
        t.airspeed_kt = sel.ap_airspeed;
        // With the origin as reference point, the along-track distance of a velocity is its
        // component along the course.
        double closing = along_track_ft(a.ground_velocity_fps, Vec2{0.0, 0.0}, kCourse);
        double glide_sink = closing * std::tan(units::radians(ap.glide_path.angle_deg));
        switch (vertical) {
        case Vertical::AltitudeHold:
            t.vertical_speed_fps = vertical_speed_for_altitude(a.altitude_ft, sel.ap_altitude, 25.0);
            break;
        case Vertical::Glideslope:
            // The sink rate that follows the path at this ground speed, corrected by 0.3 ft/s per
            // foot of error: 10 ft below the path takes 3 ft/s off the sink.
            t.vertical_speed_fps = -glide_sink + 0.3 * (glide_path_height_ft(ap.glide_path, p) - height);
            break;
        case Vertical::Flare:
            // The sink limit shrinks with height, 18 ft/s at 40 ft, 10 at 20 ft and 2 at the
            // ground. The minimum keeps the glide's own sink until the limit falls below it, so
            // the flare starts without a steeper descent.
            t.vertical_speed_fps = -std::min(glide_sink, 0.4 * height + 2.0);
            // Lowers only the target; the recorded speed selection stays.
            t.airspeed_kt = sel.ap_airspeed - 6.0;
            break;
        case Vertical::Rollout:
            ++frames_on_ground;
            // The aircraft rolls free for the first second, then brakes.
            t.ground_accel_fps2 = frames_on_ground > kFramesPerSecond ? kBrakingFps2 : 0.0;
            t.ground_heading_deg = kCourse;
            break;
        }
        // After touchdown the pilot winds the speed bug down; below 110 kt
        // the HUD asks for 110, which the simulation sets.
        double seconds_on_ground = frames_on_ground / kFramesPerSecond;
        // The tests run in order and the last one that holds wins, so the order of times matters.
        // The target speed was already copied above, so a new selection acts from the next pass.
        if (seconds_on_ground >= 4.0) sel.ap_airspeed = 125.0;
        if (seconds_on_ground >= 4.5) sel.ap_airspeed = 115.0;
        if (seconds_on_ground >= 5.0) sel.ap_airspeed = 105.0;
        if (seconds_on_ground >= 5.5) sel.ap_airspeed = 110.0;

        step(a, ap.world, t, kFrameSeconds);
    }

    std::vector<std::string> description = {
        "Sample flight: an ILS approach to runway 27 (course 274) from 10 NM to touchdown and rollout",
    };
    for (const std::string& line : model_description(ap.world)) description.push_back(line);
    description.insert(description.end(), {
        "runway: threshold at the origin, glideslope antenna 1000 ft past it (3.0 degrees),",
        "  localizer and DME 9000 ft past it; markers 4.5 NM, 3500 ft and 1000 ft before it; the ADF",
        "  points to the locator at the outer marker; the GPS waypoint is the threshold (gps_flags 255",
        "  once it is passed)",
        "flight: heading hold 304 at 2500 ft, localizer capture, glideslope capture from below,",
        "  a one-second approach warning at 600 ft, flare from 40 ft, touchdown, braking to 60 kt;",
        "  after touchdown the speed bug is wound down below 110 kt and set back to 110",
    });
    return {"approach.csv", description, rows};
}

}  // namespace flightgen
