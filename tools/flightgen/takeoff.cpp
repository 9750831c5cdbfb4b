// takeoff.cpp - a takeoff and climb with turns.
//
// The aircraft stands on runway 09 (course 093) in calm air, rolls, rotates
// at 140 kt and climbs at 2400 ft/min. At 1000 ft above the field the VOR
// is tuned and it turns left to intercept the 060 radial outbound, climbs
// to 5000 ft and levels off; 8 NM out it turns right to 150 with 30 degrees
// of bank. The wind strengthens from calm at the surface to 24 kt aloft.
#include "flights.h"
#include "flight_model/navigation.h"

namespace flightgen {
namespace {

using units::Vec2;

constexpr double kRunwayCourse = 93.0;
constexpr double kRadial = 60.0;
constexpr double kInterceptAngle = 30.0;
// 60 - 30 gives heading 030, so the turn from the runway course of 093 is 63 degrees to the left.
constexpr double kInterceptHeading = kRadial - kInterceptAngle;
constexpr double kDepartureHeading = 150.0;
constexpr double kCruiseAltitude = 5000.0;
constexpr double kRotateKt = 140.0;
constexpr double kRotatePitch = 8.0;
constexpr double kTakeoffAccelFps2 = 7.0;
// Feet per second: 40 * 60 = 2400 ft/min.
constexpr double kClimbFps = 40.0;
constexpr double kTurnOutDme = 8.0;

struct Takeoff {
    World world{150.0, {0.0, 250.0, 24.0, 250.0, 3000.0}};
    Vec2 vor{4400.0, -1400.0};  // VOR and DME, beside the runway
    // Built from vor, and members are initialised in declaration order, so vor must stay declared
    // above it.
    Vec2 gps_fix = vor + 25.0 * units::kFeetPerNm * units::along(kRadial);
};

// Phases advance in the order listed and never go back.
enum class Phase { Hold, Roll, Rotate, Climb, Intercept, Radial, TurnOut };

// The selected values serve twice: record() copies them into the ap_ cells, and the loop steers by
// them, except that the Radial phase follows the line instead of ap_heading.
struct Selections {
    double ap_heading = kRunwayCourse;
    double ap_airspeed = 160.0;
    double ap_altitude = kCruiseAltitude;
    bool vor_tuned = false;
};

// Until the VOR is tuned the deviation is 0 and the DME distance -1, while the GPS cells are
// filled from the first row.
FlightRow record(const Takeoff& to, const Aircraft& a, const Selections& sel) {
    FlightRow row = aircraft_row(a, to.world);
    Vec2 p = a.position_ft;
    row.nav_course = kRadial;
    row.vor_nav_flag = sel.vor_tuned ? 1.0 : 0.0;
    row.nav_lateral_deviation = sel.vor_tuned ? course_deviation(p, to.vor, kRadial, kVorFullScaleDeg) : 0.0;
    // Slant range joins ground distance and height: 8 NM out at 4850 ft above the field reads
    // about 8.04 NM. The turn-out test in takeoff_flight() uses ground distance alone.
    double slant = std::hypot(units::length(p - to.vor), height_agl_ft(a, to.world));
    row.dme_distance = sel.vor_tuned ? slant / units::kFeetPerNm : -1.0;
    double fix = bearing_deg(p, to.gps_fix);
    row.gps_distance = units::feet_to_metres(units::length(to.gps_fix - p));
    row.gps_bearing = units::radians(fix);
    row.waypoint_bearing = fix;
    row.ap_heading = sel.ap_heading;
    row.ap_airspeed = sel.ap_airspeed;
    row.ap_altitude = sel.ap_altitude;
    return row;
}

}  // namespace

Flight takeoff_flight() {
    Takeoff to;
    Aircraft a{};
    a.heading_deg = kRunwayCourse;
    a.on_ground = true;
    a = settle(a, to.world);

    Phase phase = Phase::Hold;
    Selections sel;
    // Stays -1 until the last turn is complete, then holds the frame from which the closing 15
    // seconds count.
    int rolled_out_frame = -1;
    std::vector<FlightRow> rows;

    for (int frame = 0;; ++frame) {
        check_duration("the takeoff", frame);
        // The row is taken before the phase changes and the step, so row 0 is the settled aircraft
        // at rest and a new selection first shows one row later.
        rows.push_back(record(to, a, sel));
        // 15 * 18 = 270 frames after the roll-out; the row of the last frame is already stored
        // when the loop ends.
        if (rolled_out_frame >= 0 && frame - rolled_out_frame >= 15 * kFramesPerSecond) break;

        Vec2 p = a.position_ft;
        double height = height_agl_ft(a, to.world);
        double dme = units::length(p - to.vor) / units::kFeetPerNm;

        // Phase changes.
        if (phase == Phase::Hold && frame >= 2 * kFramesPerSecond) phase = Phase::Roll;
        // The tests stand in phase order and look at the state this frame began with, so a phase
        // entered here already sets the targets below.
        if (phase == Phase::Roll && a.airspeed_kt >= kRotateKt) phase = Phase::Rotate;
        // Accepts 7.5 degrees, so lift-off does not depend on the pitch reaching exactly 8.
        if (phase == Phase::Rotate && a.pitch_deg >= kRotatePitch - 0.5) {
            lift_off(a);
            phase = Phase::Climb;
        }
        if (phase == Phase::Climb && height >= 1000.0) {
            phase = Phase::Intercept;
            sel.vor_tuned = true;
            sel.ap_heading = kInterceptHeading;
            sel.ap_airspeed = 200.0;
        }
        // Until the radial is captured the aircraft holds heading 030; from then on the bank comes
        // from its position relative to the line.
        if (phase == Phase::Intercept && line_captured(a, to.vor, kRadial, kInterceptAngle)) {
            phase = Phase::Radial;
            sel.ap_heading = kRadial;
        }
        if (phase == Phase::Radial && dme >= kTurnOutDme) {
            phase = Phase::TurnOut;
            sel.ap_heading = kDepartureHeading;
        }
        // The test for a negative frame keeps the first match. Without it, each later frame within
        // half a degree of 150 would restart the 15 seconds.
        if (phase == Phase::TurnOut && rolled_out_frame < 0 &&
            std::fabs(units::wrap180(kDepartureHeading - a.heading_deg)) < 0.5) {
            rolled_out_frame = frame;
        }

        // Targets.
        Targets t;
        t.airspeed_kt = sel.ap_airspeed;
        t.ground_heading_deg = kRunwayCourse;
        t.ground_accel_fps2 = phase == Phase::Hold ? 0.0 : kTakeoffAccelFps2;
        t.ground_pitch_deg = phase == Phase::Rotate ? kRotatePitch : 0.0;
        t.vertical_speed_fps = vertical_speed_for_altitude(a.altitude_ft, sel.ap_altitude, kClimbFps);
        switch (phase) {
        case Phase::Radial:
            // Chained laws: position gives a track toward the radial, the wind turns that track
            // into a heading, and the heading gives a bank of at most 25 degrees. The other phases
            // steer a plain heading, without wind correction.
            t.bank_deg = bank_for_heading(a, heading_for_track(a, to.world, track_to_line(a, to.vor, kRadial, kInterceptAngle)), 25.0);
            break;
        case Phase::TurnOut:
            t.bank_deg = bank_for_heading(a, sel.ap_heading, 30.0);
            break;
        default:
            t.bank_deg = bank_for_heading(a, sel.ap_heading, 25.0);
            break;
        }
        step(a, to.world, t, kFrameSeconds);
    }

    std::vector<std::string> description = {
        "Sample flight: a takeoff from runway 09 (course 093) and a climb with turns",
    };
    for (const std::string& line : model_description(to.world)) description.push_back(line);
    description.insert(description.end(), {
        "runway start at the origin; VOR and DME 4400 ft east and 1400 ft south of it (tuned at",
        "  1000 ft above the field, dme_distance -1 before); the GPS waypoint is a fix 25 NM out on",
        "  the 060 radial",
        "flight: 2 s at rest in calm air, takeoff roll, rotation at 140 kt, climb at 2400 ft/min;",
        "  left turn to 030 at 1000 ft, 060 radial outbound, level-off at 5000 ft, right turn to 150",
        "  at 8 NM with 30 degrees of bank",
    });
    return {"takeoff.csv", description, rows};
}

}  // namespace flightgen
