// progress.cpp - a one-line bar redrawn at most ten times a second.
#include "panel/drawing/progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define stderr_is_terminal() (_isatty(_fileno(stderr)) != 0)
#else
#include <unistd.h>
#define stderr_is_terminal() (isatty(fileno(stderr)) != 0)
#endif

// last_draw_ copies start_, which works because the header declares start_ first and members are
// built in declaration order.
Progress::Progress(std::string what, int total)
    : what_(std::move(what)),
      total_(total),
      terminal_(stderr_is_terminal()),
      start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

void Progress::step(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    count_ += n;
    const auto now = std::chrono::steady_clock::now();
    // The count has already been raised, so steps taken in the quiet first second still show in
    // the first line drawn.
    if (now - start_ < std::chrono::seconds(1)) return;
    if (terminal_) {
        if (now - last_draw_ < std::chrono::milliseconds(100)) return;
    } else {
        // A log gets one line per tenth of the work.
        const int tenth = total_ > 0 ? count_ * 10 / total_ : 10;
        // last_tenth_ starts at 0, so a log stays silent until a tenth is reached: with a total of
        // 40, the fourth step gives 4 * 10 / 40 = 1.
        if (tenth == last_tenth_) return;
        last_tenth_ = tenth;
    }
    last_draw_ = now;
    draw(false);
}

void Progress::done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_) return;
    finished_ = true;
    // A run that drew nothing ends without a line, and a log that already has its line for tenth
    // 10 gets no second one.
    if (shown_ && (terminal_ || last_tenth_ != 10)) draw(true);
}

// The caller must hold mutex_, as step() and done() do; locking it here again would deadlock.
void Progress::draw(bool final_line) {
    shown_ = true;
    const int width = 30;
    // 50 of 200 gives 50 * 30 / 200 = 7 marks; a count past the total just fills the bar.
    const int filled = total_ > 0 ? count_ * width / total_ : width;
    char bar[width + 1];
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const char* end = final_line || !terminal_ ? "\n" : "";
    if (total_ <= 0)  // a total not known beforehand: the count alone
        std::fprintf(stderr, "%s%s %d  %.1f s%s", terminal_ ? "\r" : "", what_.c_str(), count_, seconds, end);
    else
        std::fprintf(stderr, "%s%s [%s] %d/%d  %.1f s%s", terminal_ ? "\r" : "", what_.c_str(), bar, count_, total_,
                     seconds, end);
    std::fflush(stderr);
}
