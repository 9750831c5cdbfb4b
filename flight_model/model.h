// model.h - the kinematic aircraft the sample flights and the live flight are flown with.
//
// A point mass over flat ground. In the air it keeps an indicated airspeed,
// turns coordinated (turn rate g * tan(bank) / true airspeed) and climbs or
// descends at a vertical speed; its ground velocity is the air velocity along
// the heading plus the wind. On the ground it rolls along its heading. Bank,
// pitch, vertical speed and airspeed move toward the targets the flight's
// autopilot laws give, within fixed rate limits. Altitude and position are
// integrated with the trapezoid rule, so the altitude change over a frame is
// the mean of the vertical speeds at its two ends times the frame time.
#pragma once

#include "units.h"

namespace flight_model {

// Wind that turns and strengthens linearly from the surface up to a height
// above ground, constant above it. Directions are where the wind comes from.
struct WindProfile {
    double surface_speed_kt;
    double surface_from_deg;
    double aloft_speed_kt;
    double aloft_from_deg;
    double gradient_top_ft;  // height above ground where the aloft wind is reached
};

struct Wind {
    double speed_kt;
    double from_deg;
};

Wind wind_at(const WindProfile& profile, double height_agl_ft);
units::Vec2 wind_velocity_fps(Wind wind);  // where the air moves to

struct World {
    double field_elevation_ft;  // the ground is flat at this altitude
    WindProfile wind;
};

// Standard atmosphere: true airspeed over indicated, and Mach.
double true_over_indicated(double altitude_ft);
double mach_number(double indicated_kt, double altitude_ft);

struct Aircraft {
    units::Vec2 position_ft;
    double altitude_ft;  // of the wheels, above sea level
    double heading_deg;  // true
    double bank_deg;     // right wing down positive
    double pitch_deg;    // nose up positive
    double airspeed_kt;  // indicated
    double vertical_speed_fps;
    bool on_ground;
    double roll_rate_dps;  // of the last step
    units::Vec2 ground_velocity_fps;
};

// What the flight's autopilot laws ask for in one step.
struct Targets {
    double bank_deg = 0.0;            // in the air
    double vertical_speed_fps = 0.0;  // in the air
    double airspeed_kt = 0.0;         // in the air
    double ground_accel_fps2 = 0.0;   // on the ground, along the heading
    double ground_pitch_deg = 0.0;    // on the ground: 0, or the rotation attitude
    double ground_heading_deg = 0.0;  // on the ground: the runway
};

// Rate limits of the model.
constexpr double kRollRateDps = 5.0;
constexpr double kPitchRateDps = 3.0;
constexpr double kVerticalAccelFps2 = 3.0;
constexpr double kSpeedChangeKtps = 1.5;
constexpr double kGroundTurnRateDps = 1.0;

// Completes a starting state: in the air the ground velocity and the pitch
// of steady flight; on the ground the airspeed, with the ground velocity's
// length kept and turned along the heading.
Aircraft settle(Aircraft aircraft, const World& world);

// Advances the aircraft by dt seconds. In the air it touches down when the
// wheels reach the ground; the flight lifts it off with lift_off().
void step(Aircraft& aircraft, const World& world, const Targets& targets, double dt);
void lift_off(Aircraft& aircraft);

// Height of the wheels above the ground.
double height_agl_ft(const Aircraft& aircraft, const World& world);

// Nose-up angle between the flight path and the fuselage at an indicated
// airspeed and bank.
double angle_of_attack_deg(double indicated_kt, double bank_deg);

}  // namespace flight_model
