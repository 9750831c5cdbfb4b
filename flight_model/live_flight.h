// live_flight.h - the aircraft flown by hand, one frame at a time.
//
// It starts where the sample approach starts (approach_runway.h): 10 NM out,
// left of the course, at 2500 ft on the intercept heading, so that flying
// it toward the runway brings in the localizer, the glideslope, the markers
// and the DME. The pilot's controls move the model's targets: holding a
// roll control moves the bank at the model's roll rate (up to 60 degrees
// either way) and the bank stays where it is let go; holding a pitch
// control changes the vertical speed by 500 ft/min each second (up to
// 4000 ft/min either way); a speed step changes the target airspeed by
// 10 kt (60 to 400 kt). The pilot sets the selected heading, airspeed and
// altitude (the bugs) from the current ones. On the ground the aircraft
// rolls toward the target airspeed, steers with the roll control and lifts
// off with the nose pulled up from 120 kt.
#pragma once

#include "approach_runway.h"

namespace flight_model {

// The controls held (or pressed) during one frame.
struct PilotInput {
    int roll = 0;        // +1 right, -1 left, while held
    int pitch = 0;       // +1 nose up, -1 nose down, while held
    int speed_steps = 0; // target airspeed steps of 10 kt pressed this frame
};

class LiveFlight {
public:
    static constexpr double kMaxBankDeg = 60.0;
    static constexpr double kMaxVerticalSpeedFps = 4000.0 / 60.0;
    static constexpr double kVerticalSpeedChangeFps2 = 500.0 / 60.0;
    static constexpr double kSpeedStepKt = 10.0;
    static constexpr double kMinSpeedKt = 60.0;
    static constexpr double kMaxSpeedKt = 400.0;
    static constexpr double kLiftOffKt = 120.0;

    explicit LiveFlight(double frame_seconds);

    // Advances the aircraft by one frame under the pilot's input.
    void step(const PilotInput& input);

    // The host variables of the current frame.
    FlightRow row() const;

    // The bugs from the current heading, airspeed and altitude (whole
    // degrees, knots and tens of feet).
    void select_heading();
    void select_airspeed();
    void select_altitude();
    // The selected airspeed as the simulation sets it (the gauge's event).
    void set_selected_airspeed(double knots) { ap_airspeed_ = knots; }

    const Aircraft& aircraft() const { return aircraft_; }
    const ApproachRunway& runway() const { return runway_; }
    double target_airspeed() const { return target_airspeed_; }

private:
    ApproachRunway runway_;
    Aircraft aircraft_;
    double dt_;
    double target_bank_ = 0.0;
    double target_vertical_speed_ = 0.0;
    double target_airspeed_;
    double ap_heading_, ap_airspeed_, ap_altitude_;
};

}  // namespace flight_model
