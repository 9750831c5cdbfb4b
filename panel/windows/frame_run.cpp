// frame_run.cpp - the frames of a render: the flight's rows, the clicks and the range written.
#include "panel/windows/frame_run.h"

#include <algorithm>
#include <climits>
#include <cstdio>

// Steps a render through a flight's rows and tells its caller which frames to click on and which
// to write. check() settles the last frame, open() builds the state from the input's tokens, and
// next() then applies one row per call to that state. run_ and next_click_ only move forward, so
// an object serves one pass. A file's range is judged in check(), standard input's only in
// finish(), once its rows have been counted.
FrameRun::FrameRun(const std::string& flight, int fps, FrameRange range, std::vector<Click> clicks)
    : flight_(flight), fps_(fps), range_(range), clicks_(std::move(clicks)) {
    // Stable, so clicks on the same frame keep the order they were given in.
    std::stable_sort(clicks_.begin(), clicks_.end(), [](const Click& l, const Click& r) { return l.frame < r.frame; });
}

bool FrameRun::check(std::string* error) {
    if (!is_standard_input(flight_)) {
        bool timed = false;
        if (!check_flight(flight_, fps_, &frames_, &timed, error)) return false;
        const std::string wrong = frame_range_problem(flight_, range_.first, range_.last, frames_, timed);
        if (!wrong.empty()) {
            *error = wrong;
            return false;
        }
    }
    // A negative range_.last means no end was given: a flight of 300 frames then ends at 299.
    last_ = range_.last >= 0 ? range_.last : frames_ >= 0 ? frames_ - 1 : INT_MAX;
    return true;
}

int FrameRun::digits() const { return frame_digits(last_ == INT_MAX ? 0 : last_); }

// FIRST 10, last 20, every 5 counts 10, 15 and 20, so 3.
int FrameRun::to_write() const {
    int count = 0;  // 0 while unknown
    if (frames_ >= 0)
        for (int f = range_.first; f <= last_; f += range_.every) ++count;
    return count;
}

bool FrameRun::open(std::string* error) {
    if (!input_.open(flight_, fps_, error)) return false;
    state_ = std::make_unique<FlightState>(input_.reader().tokens());
    return true;
}

bool FrameRun::next(int* frame, std::string* error) {
    FlightRow row;
    // The range is tested first, so no row beyond last_ is read.
    if (run_ > last_ || !input_.reader().next(&row, error)) return false;
    state_->apply(row);
    *frame = run_++;
    return true;
}

// Must be called for each frame in ascending order: the cursor passes a click only when its frame
// matches, so a skipped one would hold back all later clicks.
void FrameRun::click_before(int frame, const std::function<bool(const Click&, std::string* what)>& click) {
    for (; next_click_ < clicks_.size() && clicks_[next_click_].frame == frame; ++next_click_) {
        const Click& c = clicks_[next_click_];
        std::string what;
        if (!click(c, &what)) std::fprintf(stderr, "panel: warning: --click %s: %s\n", c.text.c_str(), what.c_str());
    }
}

bool FrameRun::written(int frame) const {
    return frame >= range_.first && frame <= last_ && (frame - range_.first) % range_.every == 0;
}

bool FrameRun::finish(std::string* error) {
    if (is_standard_input(flight_)) {
        print_flight_notes(input_.name(), input_.reader(), fps_);
        // run_ now equals the number of frames run, and stands in for the flight's length.
        const std::string wrong = frame_range_problem(flight_, range_.first, range_.last, run_, input_.reader().timed());
        if (!wrong.empty()) {
            *error = wrong;
            return false;
        }
    }
    for (const Click& c : clicks_)
        if (c.frame >= run_)
            std::fprintf(stderr, "panel: warning: --click %s: frame %d is never run (the last frame is %d)\n",
                         c.text.c_str(), c.frame, run_ - 1);
    return true;
}
