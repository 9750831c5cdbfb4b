// fly_live.cpp - the aircraft flown live in panel fly.
#include "panel/windows/fly_live.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "panel/flights/var_names.h"

namespace {

// Turns the keyboard into a simulated flight that the gauges show frame by frame. open() prepares
// the simulation and the variables' tokens, and start() runs frame 0. From then on key() notes
// what the pilot does, and tick() steps the aircraft with it before running and showing a frame.
// For a recording, the values of each frame are gathered as text in log_, which finish_record()
// hands to the output batch.
std::string full_number(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// The format must take exactly one double; text beyond 63 characters is cut.
std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

}  // namespace

bool LiveSource::open(std::string*) {
    // The simulation's step is the length of one frame in seconds, 0.05 at 20 frames per second,
    // so a tick and a frame advance together.
    live_ = std::make_unique<flight_model::LiveFlight>(1.0 / fps_);
    // Tokens go in the order of kRowVariables, because run_frame() finds the token of a variable
    // by its index.
    for (int i = 0; i < flight_model::kRowVariableCount; ++i) {
        uint32_t token = 0;
        token_for_column(flight_model::kRowVariables[i].name, &token);
        tokens_.push_back(token);
    }
    if (record_) {
        log_ = "# A live flight flown in panel fly (the approach's runway 27, course 274); one row a frame at " +
               std::to_string(fps_) + " frames per second.\n# " + render_command_ +
               " and the clicks listed at the end write the same frames again.\n";
        for (int i = 0; i < flight_model::kRowVariableCount; ++i)
            log_ += std::string(i ? "," : "") + flight_model::kRowVariables[i].name;
        log_ += "\n";
    }
    return true;
}

// Sets the aircraft's values, logs them, then runs the gauges. It does not step the aircraft, so
// run_again() shows the same moment under a new frame number.
void LiveSource::run_frame(FrameRunner& frames) {
    const flight_model::FlightRow row = live_->row();
    std::string line;
    for (int i = 0; i < flight_model::kRowVariableCount; ++i) {
        const double v = row.*flight_model::kRowVariables[i].value;
        state_.set(tokens_[i], v);
        // Logged before the gauges run, so the file holds what they were given. 17 significant
        // digits bring back the same double when read.
        if (record_) line += (i ? "," : "") + full_number(v);
    }
    if (record_) log_ += line + "\n";
    // The count goes up before the gauges run: the first call passes 0 and leaves 1, so
    // shown_frame() already answers 0 during it.
    frames.run(frames_run_++);
    // The simulation carries out the gauge's event: the live flight takes the selected airspeed it set.
    live_->set_selected_airspeed(state_.value(var_token::ap_airspeed));
}

void LiveSource::start(FrameRunner& frames) {
    run_frame(frames);
    frames.show();
}

void LiveSource::tick(FrameRunner& frames) {
    flight_model::PilotInput input;
    // Opposite keys held together cancel out: right and left give 1 - 1 = 0.
    input.roll = (held_right_ ? 1 : 0) - (held_left_ ? 1 : 0);
    input.pitch = (held_down_ ? 1 : 0) - (held_up_ ? 1 : 0);
    input.speed_steps = speed_steps_;
    // Steps are counted per key press and used up by one tick; the held flags stay until the key
    // is released.
    speed_steps_ = 0;
    live_->step(input);
    run_frame(frames);
    frames.show();
}

// The arrow keys need both press and release. The other keys act on the press alone, hence the
// check between the two switches.
void LiveSource::key(unsigned key, bool down, bool, bool, FrameRunner& frames) {
    // The controls the live flight reads while they are held.
    switch (key) {
        case VK_LEFT: held_left_ = down; return;
        case VK_RIGHT: held_right_ = down; return;
        case VK_UP: held_up_ = down; return;
        case VK_DOWN: held_down_ = down; return;
        default: break;
    }
    if (!down) return;
    switch (key) {
        case VK_PRIOR: ++speed_steps_; break;
        case VK_NEXT: --speed_steps_; break;
        case 'H': live_->select_heading(); frames.note("selected heading set"); break;
        case 'S': live_->select_airspeed(); frames.note("selected speed set"); break;
        case 'A': live_->select_altitude(); frames.note("selected altitude set"); break;
        default: break;
    }
}

std::string LiveSource::title() const {
    const flight_model::Aircraft& a = live_->aircraft();
    const int frame = shown_frame();
    // Frame 90 at 18 frames per second reads "5.0 s". The heading is rounded before the remainder
    // is taken, so 359.7 shows as 000 and not 360. Banks within half a degree of level get no
    // letter.
    return "live | frame " + std::to_string(frame) + " | " + printed("%.1f s", frame / double(fps_)) + " | " +
           printed("%.0f kt", a.airspeed_kt) + printed(" %.0f ft", a.altitude_ft) +
           printed(" heading %03.0f", std::fmod(std::round(a.heading_deg), 360.0)) +
           printed(" bank %.0f", std::fabs(a.bank_deg)) + (a.bank_deg > 0.5 ? " R" : a.bank_deg < -0.5 ? " L" : "");
}

std::string LiveSource::keys_help() const {
    return "Left/Right: roll | Up/Down: nose down/up | PgUp/PgDn: speed +/-10 kt | "
           "H, S, A: selected heading, speed, altitude from the current ones | Space: pause/resume";
}

bool LiveSource::finish_record(const std::string& dir, const std::string& clicks, OutputBatch* batch,
                               std::string* said, std::string* error) {
    // The clicks text is added as it stands, after the last row.
    if (!clicks.empty()) log_ += "# the clicks, as render options:\n" + clicks;
    *said = ", the live flight in flight.csv";
    return batch->add_text(path_below(dir, "flight.csv"), log_, error);
}
