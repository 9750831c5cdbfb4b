// fly_playback.cpp - a flight file played back in panel fly.
#include "panel/windows/fly_playback.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "panel/flights/text_format.h"
#include "panel/windows/command_line.h"
#include "panel/windows/flight_input.h"

namespace {

// Playback speeds, times real time.
const double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
// In the order of kSpeeds: title() names the speed by the same index tick() steps by, and
// kSpeedCount bounds that index, so the three must change together.
const char* const kSpeedNames[] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x"};
constexpr int kSpeedCount = 6;

// Row 45 at 30 frames per second reads "1.5 s".
std::string seconds_text(int frame, int fps) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", frame / double(fps));
    return b;
}

}  // namespace

bool PlaybackSource::open(std::string* error) {
    // Read and checked as render reads it.
    std::string text;
    const bool from_stdin = is_standard_input(file_);
    const std::string name = from_stdin ? "standard input" : file_;
    if (from_stdin) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
    } else {
        int frames = 0;
        bool timed = false;
        // A file is read by name twice, for this check and for its text; standard input can be
        // read only once, so it goes straight to the parser.
        if (!check_flight(file_, fps_, &frames, &timed, error)) return false;
        if (!read_text(file_, kFlightFile, &text, error)) return false;
    }
    if (!parse_flight(text, name, &flight_, error, FlightOptions{fps_})) return false;
    if (from_stdin)
        for (const std::string& note : flight_.notes) std::fprintf(stderr, "panel: %s\n", note.c_str());
    // last_row() is rows - 1, and the clamp in jump_to_row() needs it to be at least 0.
    if (flight_.rows == 0) {
        *error = name + ": the flight has no rows (no frames to run)";
        return false;
    }
    state_ = std::make_unique<FlightState>(flight_);
    return true;
}

void PlaybackSource::start(FrameRunner& frames) {
    play_row(0, frames);
    frames.show();
}

// The row's values are applied before the gauges run on them, and row_ is set first so that
// shown_frame() already gives this row during the run.
void PlaybackSource::play_row(int row, FrameRunner& frames) {
    state_->apply_row(row);
    row_ = row;
    frames.run(row);
}

// Rows build on each other, so the skipped ones are applied too, though no gauge runs on them.
// From row 100 to 130, rows 101 to 129 are applied and 130 is run; back to 40, a fresh state takes
// rows 0 to 39 first. That replaces the state object, so a reference from state() must not be kept
// across a jump.
void PlaybackSource::jump_to_row(int row, FrameRunner& frames) {
    row = std::clamp(row, 0, last_row());
    if (row < row_) {
        // Back: the values as the rows up to it leave them.
        state_ = std::make_unique<FlightState>(flight_);
        for (int r = 0; r < row; ++r) state_->apply_row(r);
    } else {
        for (int r = row_ + 1; r < row; ++r) state_->apply_row(r);
    }
    play_row(row, frames);
    position_ = row;
    frames.show();
}

void PlaybackSource::tick(FrameRunner& frames) {
    // position_ keeps the fraction: at 1/4x a row runs every fourth tick, at 8x eight rows run in
    // one tick and the picture is shown once.
    position_ += kSpeeds[speed_index_];
    const int target = std::min(last_row(), static_cast<int>(std::floor(position_)));
    const bool moved = target > row_;
    while (row_ < target) play_row(row_ + 1, frames);
    if (moved) frames.show();
    if (row_ == last_row()) {
        frames.pause();
        frames.note("the end of the flight");
    }
}

void PlaybackSource::key(unsigned key, bool down, bool, bool paused, FrameRunner& frames) {
    if (!down) return;
    switch (key) {
        case VK_RIGHT:
            if (!paused) {
                jump_to_row(row_ + fps_, frames);
            } else if (row_ < last_row()) {
                play_row(row_ + 1, frames);
                // Drops a fraction left by slow playing, so that resuming counts from this row.
                position_ = row_;
                frames.show();
            }
            break;
        case VK_LEFT:
            if (!paused) jump_to_row(row_ - fps_, frames);
            else if (row_ > 0) jump_to_row(row_ - 1, frames);
            break;
        case VK_HOME: jump_to_row(0, frames); break;
        case VK_END: jump_to_row(last_row(), frames); break;
        case VK_ADD:
        case VK_OEM_PLUS: speed_index_ = std::min(kSpeedCount - 1, speed_index_ + 1); break;
        case VK_SUBTRACT:
        case VK_OEM_MINUS: speed_index_ = std::max(0, speed_index_ - 1); break;
        default: break;
    }
}

std::string PlaybackSource::title() const {
    return "frame " + std::to_string(row_) + " of " + std::to_string(last_row()) + " | " + seconds_text(row_, fps_) +
           " | " + kSpeedNames[speed_index_];
}

std::string PlaybackSource::keys_help() const {
    return "Space: pause/resume | Left/Right: one frame back/on (paused) or one second (playing) | "
           "Home/End: first/last frame | +/-: speed (1/4x to 8x)";
}
