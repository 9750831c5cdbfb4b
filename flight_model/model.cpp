// model.cpp - the kinematic aircraft: atmosphere, wind and one integration step.
#include "model.h"

#include <algorithm>
#include <cmath>

namespace flight_model {
namespace {

using units::Vec2;

// Moves value toward target by at most max_change.
double approach(double value, double target, double max_change) {
    // A target closer than max_change is reached exactly, so the value never overshoots or hunts
    // around it.
    return value + std::clamp(target - value, -max_change, max_change);
}

// The same along the shorter way round, for headings.
double approach_heading(double heading, double target, double max_change) {
    // From 350 to 10 degrees the wrapped difference is +20, not -340, so a limit of 1 gives 351.
    double change = std::clamp(units::wrap180(target - heading), -max_change, max_change);
    return units::wrap360(heading + change);
}

// Standard atmosphere below the tropopause: temperature ratio at an altitude.
double temperature_ratio(double altitude_ft) { return 1.0 - 6.8756e-6 * altitude_ft; }

// Horizontal part of the true airspeed, feet per second.
double horizontal_air_speed_fps(const Aircraft& a) {
    double tas = units::knots_to_fps(a.airspeed_kt) * true_over_indicated(a.altitude_ft);
    // The vertical speed must stay below the true airspeed, or the root has no real value.
    return std::sqrt(tas * tas - a.vertical_speed_fps * a.vertical_speed_fps);
}

// The climb angle through the air mass, so wind does not enter: 10 ft/s at 120 kt true is about
// 2.8 degrees.
double flight_path_deg(const Aircraft& a) {
    double tas = units::knots_to_fps(a.airspeed_kt) * true_over_indicated(a.altitude_ft);
    return units::degrees(std::asin(a.vertical_speed_fps / tas));
}

Vec2 air_ground_velocity(const Aircraft& a, const World& world) {
    Wind wind = wind_at(world.wind, height_agl_ft(a, world));
    return horizontal_air_speed_fps(a) * units::along(a.heading_deg) + wind_velocity_fps(wind);
}

// On the ground the airspeed is what the moving air gives the pitot tube.
double ground_airspeed_kt(const Aircraft& a, const World& world) {
    // A standing aircraft in a 10 kt wind therefore reads about 10 kt.
    Vec2 air = a.ground_velocity_fps - wind_velocity_fps(wind_at(world.wind, 0.0));
    return units::fps_to_knots(units::length(air)) / true_over_indicated(a.altitude_ft);
}

// The order matters: bank, airspeed and vertical speed move first, the turn uses their new values,
// then come altitude, velocity and position. The old values are kept for the means and for the
// roll rate.
void step_in_air(Aircraft& a, const World& world, const Targets& t, double dt) {
    double old_bank = a.bank_deg;
    double old_vs = a.vertical_speed_fps;
    Vec2 old_velocity = a.ground_velocity_fps;

    a.bank_deg = approach(a.bank_deg, t.bank_deg, kRollRateDps * dt);
    a.roll_rate_dps = (a.bank_deg - old_bank) / dt;
    a.airspeed_kt = approach(a.airspeed_kt, t.airspeed_kt, kSpeedChangeKtps * dt);
    a.vertical_speed_fps = approach(a.vertical_speed_fps, t.vertical_speed_fps, kVerticalAccelFps2 * dt);

    // Radians per second: 30 degrees of bank in level flight at 200 kt true turns about 3.2
    // degrees per second.
    double turn_rate = units::kGravityFps2 * std::tan(units::radians(a.bank_deg)) / horizontal_air_speed_fps(a);
    a.heading_deg = units::wrap360(a.heading_deg + units::degrees(turn_rate) * dt);

    double altitude = a.altitude_ft + dt * (old_vs + a.vertical_speed_fps) / 2.0;
    // Equality counts as touchdown, so an aircraft that has just lifted off needs a positive
    // vertical speed in its first step.
    if (altitude <= world.field_elevation_ft) {
        // Touchdown: the wheels stop the descent and roll on along the heading.
        a.altitude_ft = world.field_elevation_ft;
        a.vertical_speed_fps = 0.0;
        a.on_ground = true;
        // Keeps the ground speed but drops the sideways drift, as the wheels only roll along the
        // heading.
        a.ground_velocity_fps = units::length(old_velocity) * units::along(a.heading_deg);
    } else {
        // Set before the velocity, which reads wind and air density at the new altitude.
        a.altitude_ft = altitude;
        a.ground_velocity_fps = air_ground_velocity(a, world);
    }
    a.position_ft = a.position_ft + (dt / 2.0) * (old_velocity + a.ground_velocity_fps);
    // After touchdown the airspeed follows from the ground velocity. The pitch is left as it was,
    // and step_on_ground() moves it from there in later steps.
    if (a.on_ground) {
        a.airspeed_kt = ground_airspeed_kt(a, world);
        return;
    }
    double pitch = flight_path_deg(a) + angle_of_attack_deg(a.airspeed_kt, a.bank_deg);
    a.pitch_deg = approach(a.pitch_deg, pitch, kPitchRateDps * dt);
}

void step_on_ground(Aircraft& a, const World& world, const Targets& t, double dt) {
    Vec2 old_velocity = a.ground_velocity_fps;
    double old_bank = a.bank_deg;
    // Braking ends at a standstill instead of rolling backwards: 0.5 ft/s at -6 ft/s² for 0.1 s
    // gives 0, not -0.1.
    double speed = std::max(0.0, units::length(old_velocity) + t.ground_accel_fps2 * dt);

    a.heading_deg = approach_heading(a.heading_deg, t.ground_heading_deg, kGroundTurnRateDps * dt);
    // Takes out any bank left over from touchdown at the normal roll rate.
    a.bank_deg = approach(a.bank_deg, 0.0, kRollRateDps * dt);
    a.roll_rate_dps = (a.bank_deg - old_bank) / dt;
    a.pitch_deg = approach(a.pitch_deg, t.ground_pitch_deg, kPitchRateDps * dt);
    a.vertical_speed_fps = 0.0;
    a.altitude_ft = world.field_elevation_ft;
    a.ground_velocity_fps = speed * units::along(a.heading_deg);
    a.position_ft = a.position_ft + (dt / 2.0) * (old_velocity + a.ground_velocity_fps);
    a.airspeed_kt = ground_airspeed_kt(a, world);
}

}  // namespace

Wind wind_at(const WindProfile& p, double height_agl_ft) {
    // Halfway up, both speed and direction are halfway: with 10 kt from 274 at the surface and 22
    // kt from 310 at 2000 ft, 1000 ft gives 16 kt from 292.
    double f = std::clamp(height_agl_ft / p.gradient_top_ft, 0.0, 1.0);
    double turn = units::wrap180(p.aloft_from_deg - p.surface_from_deg);
    return {p.surface_speed_kt + f * (p.aloft_speed_kt - p.surface_speed_kt),
            units::wrap360(p.surface_from_deg + f * turn)};
}

Vec2 wind_velocity_fps(Wind wind) {
    return units::knots_to_fps(wind.speed_kt) * units::along(wind.from_deg + 180.0);
}

double true_over_indicated(double altitude_ft) {
    // Density falls as a power of the temperature ratio, and true airspeed grows with the inverse
    // root of density: at 10,000 ft the factor is about 1.16.
    double density_ratio = std::pow(temperature_ratio(altitude_ft), 4.2559);
    return 1.0 / std::sqrt(density_ratio);
}

double mach_number(double indicated_kt, double altitude_ft) {
    double speed_of_sound_kt = 661.47 * std::sqrt(temperature_ratio(altitude_ft));
    return indicated_kt * true_over_indicated(altitude_ft) / speed_of_sound_kt;
}

double angle_of_attack_deg(double indicated_kt, double bank_deg) {
    // The angle falls with the square of the speed: 5 degrees at 135 kt with level wings, 1.25 at
    // 270. Below 100 kt it stays at about 9.1, which also avoids dividing by zero. A bank of 60
    // degrees doubles it, and the bank must stay under 90.
    double ratio = 135.0 / std::max(indicated_kt, 100.0);
    return 5.0 * ratio * ratio / std::cos(units::radians(bank_deg));
}

double height_agl_ft(const Aircraft& a, const World& world) { return a.altitude_ft - world.field_elevation_ft; }

Aircraft settle(Aircraft a, const World& world) {
    if (a.on_ground) {
        a.altitude_ft = world.field_elevation_ft;
        a.vertical_speed_fps = 0.0;
        a.ground_velocity_fps = units::length(a.ground_velocity_fps) * units::along(a.heading_deg);
        a.airspeed_kt = ground_airspeed_kt(a, world);
    } else {
        a.ground_velocity_fps = air_ground_velocity(a, world);
        // Set outright rather than through the rate limit, so the first step does not begin with
        // the nose swinging to its steady attitude.
        a.pitch_deg = flight_path_deg(a) + angle_of_attack_deg(a.airspeed_kt, a.bank_deg);
    }
    a.roll_rate_dps = 0.0;
    return a;
}

// The branch is chosen once, at the start, so a step that touches down is finished by
// step_in_air() and the ground roll starts with the next call.
void step(Aircraft& a, const World& world, const Targets& t, double dt) {
    if (a.on_ground) {
        step_on_ground(a, world, t, dt);
    } else {
        step_in_air(a, world, t, dt);
    }
}

void lift_off(Aircraft& a) { a.on_ground = false; }

}  // namespace flight_model
