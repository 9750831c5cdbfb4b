// bench_support.h - what the module frame benchmarks share: loading a
// flight, timing (timing.h), and counting instructions with callgrind.
//
// Instructions: a program run with `--callgrind PART` does its preparation,
// then calls PART's per-frame routine once for every frame. Run under
// `valgrind --tool=callgrind --toggle-collect=ROUTINE`, only what that
// routine executes is counted, and that count is the same on every run.
// count_instructions() starts that run of the program itself and returns
// the count per frame, or a negative number when valgrind is missing.
#pragma once

#include <string>
#include <vector>

#include "bench/timing.h"
#include "panel/flights/flight.h"

// Reads and parses a flight file; exits with the parser's message on error.
Flight load_flight(const std::string& path);

// Whether valgrind is on PATH.
bool have_valgrind();

// Runs this program again under callgrind as `PROGRAM --callgrind PART ARGS...`,
// collecting inside `routine` only, and returns the instructions counted
// divided by `frames`; -1 without valgrind or when the run fails.
double count_instructions(const std::string& routine, const std::string& part, const std::vector<std::string>& args,
                          int frames);

// Thousands separated by commas: 1234567 -> "1,234,567".
std::string with_commas(long long n);
