// fly_playback.h - panel fly's frames from a flight file, played back: each
// row run once, in order, while playing (at a higher speed every row in
// between too, so that the gauge sees what render shows it), a seek jumping
// to its row. The keys: Left/Right one frame back or on while paused, one
// second while playing; Home/End the first or last frame; +/- the speed.
#pragma once

#include <memory>
#include <string>

#include "panel/windows/fly_source.h"

class PlaybackSource : public FrameSource {
public:
    // `file` as render reads it ("-": standard input), resampled to `fps`.
    PlaybackSource(std::string file, int fps) : file_(std::move(file)), fps_(fps) {}

    bool open(std::string* error) override;
    FlightState& state() override { return *state_; }
    void start(FrameRunner& frames) override;
    void tick(FrameRunner& frames) override;
    void run_again(FrameRunner& frames) override { frames.run(row_); }
    void key(unsigned key, bool down, bool repeat, bool paused, FrameRunner& frames) override;
    bool can_play() const override { return row_ < last_row(); }
    int shown_frame() const override { return row_; }
    int next_frame(bool paused) const override { return paused ? row_ : row_ + 1; }
    std::string title() const override;
    std::string keys_help() const override;

private:
    int last_row() const { return flight_.rows - 1; }
    void play_row(int row, FrameRunner& frames);
    void jump_to_row(int row, FrameRunner& frames);

    std::string file_;
    int fps_;
    Flight flight_;  // held whole, so that the window can seek
    std::unique_ptr<FlightState> state_;
    int row_ = 0;            // the row shown
    double position_ = 0.0;  // in rows, moves by the speed a tick while playing
    int speed_index_ = 2;    // into kSpeeds
};
