// frame_run.h - the frames a render runs through: every row of the flight
// from frame 0 (the modules must see each one) to the last frame written,
// the clicks made before the frames they name, and which frames are written
// (FIRST-LAST, every Nth). Used by render and render --panel alike.
//
//   FrameRun run(flight, fps, range, clicks);
//   if (!run.check(&error)) ...            // before the modules load
//   ... load and install ...
//   if (!run.open(&error)) ...
//   for (int frame; run.next(&frame, &error);) {
//       run.click_before(frame, [&](const Click& c, std::string* what) { return host.click(...); });
//       host.run_frame(frame, &run.state(), ...);
//       if (run.written(frame)) ...
//   }
//   if (!error.empty()) ...                // a fault in standard input's rows
//   if (!run.finish(&error)) ...           // standard input's range, clicks never run
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/flights/flight.h"
#include "panel/windows/command_line.h"
#include "panel/windows/flight_input.h"

class FrameRun {
public:
    FrameRun(const std::string& flight, int fps, FrameRange range, std::vector<Click> clicks);

    // A file is read through first, so that a fault anywhere in it stops the
    // run before the modules start, and the range is checked against it;
    // standard input is read once, as the run goes. False with *error.
    bool check(std::string* error);
    // The last frame run, INT_MAX while unknown (standard input).
    int last() const { return last_; }
    // The digits of the frame names: those the last frame needs, at least 5.
    int digits() const;
    // The frames written, 0 while unknown.
    int to_write() const;

    bool open(std::string* error);
    // Reads the next frame's row into state(); false at the end of the
    // flight or of the range, with *error for a fault in the row.
    bool next(int* frame, std::string* error);
    FlightState& state() { return *state_; }
    // Makes the clicks given for `frame`, in order, through `click`; each
    // that no mouse area takes is a warning on stderr.
    void click_before(int frame, const std::function<bool(const Click&, std::string* what)>& click);
    // Whether the range writes `frame`.
    bool written(int frame) const;

    // After the run: standard input's notes and its range, and a warning for
    // each click whose frame never ran; false with *error.
    bool finish(std::string* error);
    int frames_run() const { return run_; }

private:
    std::string flight_;
    int fps_;
    FrameRange range_;
    std::vector<Click> clicks_;  // in frame order
    size_t next_click_ = 0;
    int frames_ = -1;  // in the flight; -1 while unknown
    int last_ = 0;
    int run_ = 0;
    FlightInput input_;
    std::unique_ptr<FlightState> state_;
};
