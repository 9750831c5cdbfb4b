// fly_live.h - panel fly's frames from the aircraft flown live from the
// keyboard (flight_model/live_flight.h): one frame a tick, each a new frame
// number. The keys: Left/Right roll, Up/Down pitch while held, PgUp/PgDn
// the target airspeed, H, S and A the selected heading, speed and altitude.
// The simulation carries out the gauge's one event: the live flight takes
// the selected airspeed it set. With --record the flight flown is kept as
// flight.csv, with the render command and the clicks that write its frames
// again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flight_model/live_flight.h"
#include "panel/windows/fly_source.h"

class LiveSource : public FrameSource {
public:
    // `render_command`: the panel render command that runs flight.csv as this
    // run shows it; `record`: whether the flight is kept.
    LiveSource(int fps, std::string render_command, bool record)
        : fps_(fps), render_command_(std::move(render_command)), record_(record) {}

    bool open(std::string* error) override;
    FlightState& state() override { return state_; }
    void start(FrameRunner& frames) override;
    void tick(FrameRunner& frames) override;
    void run_again(FrameRunner& frames) override { run_frame(frames); }
    void key(unsigned key, bool down, bool repeat, bool paused, FrameRunner& frames) override;
    int shown_frame() const override { return frames_run_ - 1; }
    int next_frame(bool) const override { return frames_run_; }
    std::string title() const override;
    std::string keys_help() const override;
    bool finish_record(const std::string& dir, const std::string& clicks, OutputBatch* batch, std::string* said,
                       std::string* error) override;

private:
    // Runs the next frame on the aircraft's present values.
    void run_frame(FrameRunner& frames);

    int fps_;
    std::string render_command_;
    bool record_;
    std::unique_ptr<flight_model::LiveFlight> live_;
    FlightState state_;
    std::vector<uint32_t> tokens_;  // of flight_model::kRowVariables
    int frames_run_ = 0;
    bool held_left_ = false, held_right_ = false, held_up_ = false, held_down_ = false;
    int speed_steps_ = 0;
    std::string log_;  // the flight as a flight file, for --record
};
