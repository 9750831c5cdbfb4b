// bench_support.h - what every benchmark program shares: loading a flight,
// timing repeated runs into medians, and counting instructions with callgrind.
//
// Timing: Samples collects one figure per repetition for each measured
// part; the parts are run interleaved within each repetition, so a burst of
// load on the machine falls on all of them alike, and a ratio of two
// medians compares figures taken in the same run.
//
// Instructions: a program run with `--callgrind PART` does its preparation,
// then calls PART's per-frame routine once for every frame. Run under
// `valgrind --tool=callgrind --toggle-collect=ROUTINE`, only what that
// routine executes is counted, and that count is the same on every run.
// count_instructions() starts that run of the program itself and returns
// the count per frame, or a negative number when valgrind is missing.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "panel/flight.h"

// Reads and parses a flight file; exits with the parser's message on error.
Flight load_flight(const std::string& path);

double median(std::vector<double> v);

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

// Whether valgrind is on PATH.
bool have_valgrind();

// Runs this program again under callgrind as `PROGRAM --callgrind PART ARGS...`,
// collecting inside `routine` only, and returns the instructions counted
// divided by `frames`; -1 without valgrind or when the run fails.
double count_instructions(const std::string& routine, const std::string& part, const std::vector<std::string>& args,
                          int frames);

// Thousands separated by commas: 1234567 -> "1,234,567".
std::string with_commas(long long n);
