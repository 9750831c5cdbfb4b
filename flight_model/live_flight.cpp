// live_flight.cpp - the pilot's controls as the model's targets.
#include "live_flight.h"

#include <algorithm>
#include <cmath>

namespace flight_model {
namespace {

constexpr double kGroundAccelFps2 = 7.0;
constexpr double kBrakingFps2 = -6.0;
constexpr double kRotatePitchDeg = 8.0;
constexpr double kGroundSteerDegPerFrame = 1.0;

}  // namespace

// Members are initialized in the order the class declares them, so runway_ must stay declared
// before aircraft_, and aircraft_ before the targets and bugs that copy from it.
LiveFlight::LiveFlight(double frame_seconds)
    : aircraft_(approach_start(runway_)),
      dt_(frame_seconds),
      target_airspeed_(aircraft_.airspeed_kt),
      ap_heading_(aircraft_.heading_deg),
      ap_airspeed_(aircraft_.airspeed_kt),
      ap_altitude_(aircraft_.altitude_ft) {}

void LiveFlight::step(const PilotInput& in) {
    // Clamping the stored target means presses beyond a limit are not saved up: at 400 kt, five
    // steps up and then one down give 390.
    target_airspeed_ = std::clamp(target_airspeed_ + kSpeedStepKt * in.speed_steps, kMinSpeedKt, kMaxSpeedKt);
    Targets t;
    t.airspeed_kt = target_airspeed_;
    if (aircraft_.on_ground) {
        // The speed error in feet per second is used directly as an acceleration, so the roll
        // eases into the target once it is within about 4 kt.
        const double error = units::knots_to_fps(target_airspeed_ - aircraft_.airspeed_kt);
        t.ground_accel_fps2 = std::clamp(error, kBrakingFps2, kGroundAccelFps2);
        t.ground_heading_deg = units::wrap360(aircraft_.heading_deg + kGroundSteerDegPerFrame * in.roll);
        t.ground_pitch_deg = in.pitch > 0 ? kRotatePitchDeg : 0.0;
        if (in.pitch > 0 && aircraft_.airspeed_kt >= kLiftOffKt && aircraft_.pitch_deg >= kRotatePitchDeg - 0.5) {
            // Must come before the model's step, so that this frame is already flown in the air.
            // Controls held during the ground roll may have moved both targets, hence the fresh
            // values; the climb target has to be positive, or the model would touch down again at
            // once.
            lift_off(aircraft_);
            target_bank_ = 0.0;
            target_vertical_speed_ = 10.0;
        }
    }
    if (in.roll != 0) {
        // The target leads the bank by at most one frame's roll, so the bank
        // stops where the control is let go.
        target_bank_ = std::clamp(aircraft_.bank_deg + in.roll * kRollRateDps * dt_, -kMaxBankDeg, kMaxBankDeg);
    }
    if (in.pitch != 0) {
        target_vertical_speed_ = std::clamp(target_vertical_speed_ + in.pitch * kVerticalSpeedChangeFps2 * dt_,
                                            -kMaxVerticalSpeedFps, kMaxVerticalSpeedFps);
    }
    t.bank_deg = target_bank_;
    t.vertical_speed_fps = target_vertical_speed_;
    const bool was_on_ground = aircraft_.on_ground;
    // Qualified because the member function step would otherwise hide the model's.
    flight_model::step(aircraft_, runway_.world, t, dt_);
    if (!was_on_ground && aircraft_.on_ground) {
        // Touchdown: level wings and no more sink.
        target_bank_ = 0.0;
        target_vertical_speed_ = 0.0;
    }
}

// aircraft_row() comes first because it builds a whole new row, which the later calls add to.
FlightRow LiveFlight::row() const {
    FlightRow row = aircraft_row(aircraft_, runway_.world);
    set_approach_navigation(runway_, aircraft_, &row);
    row.ap_heading = ap_heading_;
    row.ap_airspeed = ap_airspeed_;
    row.ap_altitude = ap_altitude_;
    return row;
}

void LiveFlight::select_heading() {
    ap_heading_ = units::wrap360(std::round(aircraft_.heading_deg));
}

void LiveFlight::select_airspeed() { ap_airspeed_ = std::round(aircraft_.airspeed_kt); }

// 2537 ft selects 2540.
void LiveFlight::select_altitude() { ap_altitude_ = 10.0 * std::round(aircraft_.altitude_ft / 10.0); }

}  // namespace flight_model
