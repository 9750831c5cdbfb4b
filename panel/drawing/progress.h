// progress.h - a progress bar on stderr for work that takes more than a second.
//
//   Progress bar("rendering", total);
//   for (...) bar.step();
//   bar.done();
//
// A total of 0 means not known beforehand: the count is shown without a bar.
// Nothing is drawn during the first second, so short runs stay quiet. On a
// terminal the bar is redrawn in place; into a log it is written as one line
// per tenth of the work.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

class Progress {
public:
    Progress(std::string what, int total);
    ~Progress() { done(); }
    void step(int n = 1);
    void done();

private:
    void draw(bool final_line);

    std::string what_;
    int total_;
    bool terminal_;
    int count_ = 0;
    int last_tenth_ = 0;
    bool shown_ = false;
    bool finished_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
    std::mutex mutex_;
};
