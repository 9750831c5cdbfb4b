// flight_file.cpp - the CSV writer of the sample flights and the comment
// lines every flight file shares.
#include "flight_file.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "flights.h"

namespace flightgen {
namespace {

// Fixed-point text; a value that rounds to zero is written without a sign.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

void write_line(std::ostream& out, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out << ',';
        out << cells[i];
    }
    out << '\n';
}

std::string printed(const char* format, double value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void check_duration(const char* flight, int frame) {
    if (frame > 30 * 60 * kFramesPerSecond) {
        throw std::runtime_error(std::string(flight) + " does not end within half an hour of flight");
    }
}

std::vector<std::string> model_description(const World& world) {
    const WindProfile& w = world.wind;
    return {
        "made by tools/flightgen (./run flights writes it again; do not edit by hand)",
        "model: a point mass over flat ground flown by simple autopilot laws; coordinated turns",
        "  (turn rate g*tan(bank)/true airspeed); roll rate, pitch rate, vertical acceleration and",
        "  speed change limited; true airspeed from indicated by the standard atmosphere; ground",
        "  velocity = air velocity along the heading + wind; on the ground it rolls along the heading;",
        "  altitude and position integrated by the trapezoid rule, so the altitude change over a",
        "  frame is the mean vertical speed of its two rows times 1/18 s",
        "frame rate: 18 frames per second, one row a frame; an empty cell keeps the value above",
        printed("field elevation %.0f ft; the ground is flat", world.field_elevation_ft),
        printed("wind: from %.0f", w.surface_from_deg) + printed(" at %.0f kt at the surface, turning", w.surface_speed_kt) +
            printed(" linearly to %.0f", w.aloft_from_deg) + printed(" at %.0f kt", w.aloft_speed_kt) +
            printed(" at %.0f ft above ground and above", w.gradient_top_ft),
        "units: airspeed, wind_speed, ap_airspeed knots; ground_speed, vertical_speed feet per second;",
        "  altitude, ap_altitude feet; radio_height, gps_distance metres; dme_distance NM (-1 without",
        "  a DME); ground_track, gps_bearing radians; every other angle degrees true; pitch positive",
        "  nose down, bank positive left wing down; wind_direction where the wind comes from;",
        "  mach_raw Mach times 2048; nav_lateral_deviation and nav_vertical_deviation +-127 at full",
        "  deflection (localizer 2.5 degrees, VOR 10 degrees, glideslope 0.7 degrees), positive while",
        "  the aircraft is left of the course or above the glide path, 0 without a signal;",
        "  slip 1.5 per degree per second of roll rate (adverse yaw); flags 0 or 1; gps_flags 255",
        "  without an active waypoint; marker_beacon 0 none, 1 outer, 2 middle, 3 inner; dme_aux 0",
    };
}

std::vector<std::string> header_names() {
    std::vector<std::string> names;
    for (int i = 0; i < kRowVariableCount; ++i) names.push_back(kRowVariables[i].name);
    return names;
}

std::vector<std::string> cell_texts(const FlightRow& row) {
    std::vector<std::string> cells;
    for (int i = 0; i < kRowVariableCount; ++i) {
        const RowVariable& v = kRowVariables[i];
        cells.push_back(fixed(row.*v.value, v.decimals));
    }
    return cells;
}

void write_flight(std::ostream& out, const Flight& flight) {
    for (const std::string& line : flight.description) out << "#" << (line.empty() ? "" : " ") << line << '\n';
    write_line(out, header_names());
    std::vector<std::string> previous;
    for (const FlightRow& row : flight.rows) {
        std::vector<std::string> cells = cell_texts(row);
        std::vector<std::string> written = cells;
        for (size_t i = 0; i < previous.size(); ++i) {
            if (cells[i] == previous[i]) written[i].clear();
        }
        write_line(out, written);
        previous = cells;
    }
}

}  // namespace flightgen
