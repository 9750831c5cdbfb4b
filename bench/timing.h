// timing.h - medians of repeated timings, for every benchmark (both builds).
//
// Samples collects one figure per repetition for each measured part; the
// parts are run interleaved within each repetition, so a burst of load on
// the machine falls on all of them alike, and a ratio of two medians
// compares figures taken in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Nanoseconds taken by f().
template <typename F>
double time_ns(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count();
}

// One list of per-repetition figures per measured part.
class Samples {
public:
    explicit Samples(int parts) : figures_(parts) {}
    void add(int part, double figure) { figures_[part].push_back(figure); }
    double median_of(int part) const { return median(figures_[part]); }

private:
    std::vector<std::vector<double>> figures_;
};
