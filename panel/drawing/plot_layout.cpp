// plot_layout.cpp - units, scales and event marks of a flight plot.
#include "panel/drawing/plot_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Units a pilot reads instead of the host's: feet per minute, knots,
// nautical miles, degrees, nose up and right wing down positive.
const PlotPresentation kPresentations[] = {
    {"vertical_speed", 60.0, "ft/min"},
    {"ground_speed", 3600.0 / 6076.115, "kt"},
    {"pitch", -1.0, "degrees, nose up +"},
    {"bank", -1.0, "degrees, right wing down +"},
    {"radio_height", 1.0 / 0.3048, "ft"},
    {"gps_distance", 1.0 / 1852.0, "NM"},
    {"ground_track", 180.0 / 3.14159265358979323846, "degrees"},
    {"gps_bearing", 180.0 / 3.14159265358979323846, "degrees"},
    {"mach_raw", 1.0 / 2048.0, "Mach"},
};

}  // namespace

PlotPresentation plot_presentation(const std::string& name, const char* file_unit) {
    // Names match exactly and in full. A name not in the table keeps the file's values through the
    // factor 1.
    for (const PlotPresentation& p : kPresentations)
        if (name == p.name) return p;
    // The unit pointer is stored, not copied, so the caller's string must outlive the result.
    return PlotPresentation{nullptr, 1.0, file_unit};
}

double minimum_span(const std::string& unit) {
    // Entries match as prefixes and the first match wins, so "ft/min" must stay ahead of "ft", or
    // a climb rate would get 100 instead of 200.
    static const struct {
        const char* unit_start;
        double span;
    } kSpans[] = {{"degrees", 5}, {"knots", 10}, {"kt", 10}, {"feet", 100}, {"ft/min", 200}, {"ft", 100},
                  {"NM", 0.5},    {"nautical", 0.5}, {"Mach", 0.05}, {"metres", 30}};
    for (const auto& s : kSpans)
        if (unit.compare(0, std::strlen(s.unit_start), s.unit_start) == 0) return s.span;
    return 1.0;
}

Scale nice_scale(double low, double high, int wanted) {
    // A flat series is widened first, since a zero span has no logarithm: 200 becomes 190 to 210,
    // 0 becomes -1 to 1.
    if (!(high > low)) {
        const double pad = std::fabs(low) > 1 ? std::fabs(low) * 0.05 : 1.0;
        low -= pad;
        high += pad;
    }
    // For 0 to 87 with 5 wanted, raw is 17.4 and power 10, so the step is 20 and the scale runs 0
    // to 100.
    const double raw = (high - low) / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    Scale s{std::floor(low / step) * step, std::ceil(high / step) * step, step, {}};
    // The slack keeps the top tick despite accumulated rounding; residue near zero is snapped to
    // 0, so that no label reads "-0.0".
    for (double v = s.low; v <= s.high + step * 1e-6; v += step) s.ticks.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
    return s;
}

std::string tick_label(double value, double step) {
    // A step of 0.5 gives one decimal, 0.05 two; the 1e-9 stops rounding in the logarithm from
    // adding another at exact powers of ten.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, value);
    return b;
}

Scale time_scale(double seconds, int wanted) {
    static const double kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    const double raw = std::max(seconds, 1e-9) / std::max(1, wanted);
    double step = kSteps[0];
    for (double s : kSteps) {
        step = s;
        if (s >= raw) break;
    }
    // Past the table's last step, whole hours are used: a raw 25000 s becomes 28800 s.
    if (raw > step) step = std::ceil(raw / 3600) * 3600;
    // The range ends on a whole step but the ticks stop at the data: 100 s in steps of 30 spans 0
    // to 120 with ticks up to 90.
    Scale s{0, std::ceil(seconds / step) * step, step, {}};
    for (double v = 0; v <= seconds + step * 1e-9; v += step) s.ticks.push_back(v);
    return s;
}

std::string time_label(double seconds, double axis_seconds) {
    // Rounding before the split lets seconds carry: 59.6 on a ten-minute axis reads "1:00", not
    // "0:60".
    const long long s = std::llround(seconds);
    char b[32];
    if (axis_seconds < 120) std::snprintf(b, sizeof b, "%lld s", s);
    else if (axis_seconds < 3600) std::snprintf(b, sizeof b, "%lld:%02lld", s / 60, s % 60);
    else std::snprintf(b, sizeof b, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return b;
}

bool parse_events_log(std::string_view text, const std::string& file_name, std::vector<EventMark>* out,
                      std::string* error) {
    // After a failure, the marks read before the bad line remain in the output.
    out->clear();
    int line = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        // The copy supplies the terminating null that strtol needs and a string_view lacks.
        std::string l(text.substr(at, end - at));
        at = end + 1;
        ++line;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.compare(0, 6, "frame ") != 0) continue;
        char* rest = nullptr;
        const long frame = std::strtol(l.c_str() + 6, &rest, 10);
        // The colon must directly follow the digits.
        if (rest == l.c_str() + 6 || *rest != ':' || frame < 0) {
            *error = file_name + ":" + std::to_string(line) + ": expected \"frame N: ...\"";
            return false;
        }
        std::string what = rest + 1;
        while (!what.empty() && what[0] == ' ') what.erase(0, 1);
        // The words before the first ':' or ' parameter', e.g. "event 0x101F5".
        std::string label = what.substr(0, what.find(':'));
        // "event 0x101F5 parameter 3: x" is cut at the colon, then here to "event 0x101F5".
        const size_t parameter = label.find(" parameter");
        if (parameter != std::string::npos) label.erase(parameter);
        out->push_back(EventMark{static_cast<int>(frame), label});
    }
    return true;
}
