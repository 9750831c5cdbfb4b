// progress.cpp - a one-line bar redrawn at most ten times a second.
#include "panel/progress.h"

#include <cstdio>

// Draws a progress bar on standard error, overwriting the line through a carriage return. step
// adds to the count and done ends the line; both hold the mutex around draw, which takes no lock
// itself.
Progress::Progress(std::string what, int total)
    : what_(std::move(what)), total_(total), start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

void Progress::step(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    count_ += n;
    const auto now = std::chrono::steady_clock::now();
    // Work finished within the first second shows no bar: shown_ stays false, so done prints
    // nothing either.
    if (now - start_ < std::chrono::seconds(1) || now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    draw(false);
}

void Progress::done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_) return;
    finished_ = true;
    if (shown_) draw(true);
}

void Progress::draw(bool final_line) {
    shown_ = true;
    const int width = 30;
    // With 5 of 20 steps, 5 * 30 / 20 gives 7 marks; a total of 0 gives a full bar.
    const int filled = total_ > 0 ? count_ * width / total_ : width;
    char bar[width + 1];
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr, "\r%s [%s] %d/%d  %.1f s%s", what_.c_str(), bar, count_, total_, seconds,
                 final_line ? "\n" : "");
    std::fflush(stderr);
}
