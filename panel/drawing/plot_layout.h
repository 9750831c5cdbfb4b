// plot_layout.h - what a flight plot shows, apart from how it is drawn:
// the variables in the units a pilot reads, the scales of their panels,
// the time axis, and the marks of a render's events log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a variable is shown: its flight-file value times `factor`, in `unit`.
// Variables without an entry are shown as the flight file gives them.
struct PlotPresentation {
    const char* name;
    double factor;
    const char* unit;  // with the sign convention where it matters
};

// The presentation of a variable by its flight-file name.
PlotPresentation plot_presentation(const std::string& name, const char* file_unit);

// The smallest span of a panel's scale in a unit, so that a nearly steady
// value (pitch within 0.02 degrees) is not stretched into seeming motion:
// 5 degrees, 10 kt, 100 ft, 200 ft/min, 0.5 NM, 0.05 Mach; 1 for others.
double minimum_span(const std::string& unit);

// Round tick values from `low` to `high` (about `wanted` of them, steps of
// 1, 2 or 5 times a power of ten) and the range they span, which holds
// [low, high]. A flat series gets a range around its value.
struct Scale {
    double low, high, step;
    std::vector<double> ticks;
};
Scale nice_scale(double low, double high, int wanted);

// The time axis from 0 to `seconds`: steps a clock reads well (1, 2, 5,
// 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1 h ...), about `wanted` of them.
Scale time_scale(double seconds, int wanted);

// A tick label: "12.5", "-3", "1200".
std::string tick_label(double value, double step);
// A time label: "30 s" on axes shorter than two minutes, else "m:ss" (or
// "h:mm:ss" past an hour).
std::string time_label(double seconds, double axis_seconds);

// A line of a render's events log, "frame N: what", as a mark at frame N
// with a short label ("event 0x101F5", "click 120,70").
struct EventMark {
    int frame;
    std::string label;
};
// Reads every "frame N: ..." line; other lines are ignored. false with
// "FILE:LINE: what" for a line that starts "frame" but has no frame number.
bool parse_events_log(std::string_view text, const std::string& file_name, std::vector<EventMark>* out,
                      std::string* error);
