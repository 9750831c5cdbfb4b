// ratio_line.h - the one form in which a benchmark states a figure against
// its goal, on a line of its own:
//
//   ratio NAME: VALUE (goal OP LIMIT)  what it was measured from
//
// OP is "<=" or ">="; after the goal, the figures it is a ratio of (the
// floor among them). bench/bench.sh gathers every such line of every
// program and says which goals are missed, so a new figure needs only its line.
#pragma once

#include <cstdio>
#include <string>

inline void print_ratio_line(const std::string& name, double value, const char* op, double limit,
                             const std::string& from) {
    std::printf("ratio %s: %.2f (goal %s %g)  %s\n", name.c_str(), value, op, limit, from.c_str());
}

// "1.400 ms" or "631 ns", for the figures a ratio is measured from.
inline std::string time_text(double ns) {
    char text[32];
    if (ns < 1e4)
        std::snprintf(text, sizeof text, "%.0f ns", ns);
    else
        std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    return text;
}
