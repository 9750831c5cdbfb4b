// flight_file.cpp - the column table and the CSV writer of the sample flights.
#include "flight_file.h"

#include <cstdio>
#include <ostream>

namespace flightgen {
namespace {

struct Column {
    const char* name;
    double FlightRow::*value;
    int decimals;
};

// Every column, in header order, with the decimals it is written with.
const Column kColumns[] = {
    {"nav_course", &FlightRow::nav_course, 1},
    {"pitch", &FlightRow::pitch, 3},
    {"bank", &FlightRow::bank, 3},
    {"heading", &FlightRow::heading, 3},
    {"vor_nav_flag", &FlightRow::vor_nav_flag, 0},
    {"ils_nav_flag", &FlightRow::ils_nav_flag, 0},
    {"mach_raw", &FlightRow::mach_raw, 1},
    {"wind_speed", &FlightRow::wind_speed, 2},
    {"ground_flag", &FlightRow::ground_flag, 0},
    {"bearing_pointer_flag", &FlightRow::bearing_pointer_flag, 0},
    {"airspeed", &FlightRow::airspeed, 2},
    {"ground_speed", &FlightRow::ground_speed, 2},
    {"vertical_speed", &FlightRow::vertical_speed, 2},
    {"altitude", &FlightRow::altitude, 3},
    {"glideslope_flag", &FlightRow::glideslope_flag, 0},
    {"ap_heading_hold", &FlightRow::ap_heading_hold, 0},
    {"nav_lateral_deviation", &FlightRow::nav_lateral_deviation, 2},
    {"ap_heading", &FlightRow::ap_heading, 0},
    {"nav_vertical_deviation", &FlightRow::nav_vertical_deviation, 2},
    {"gps_nav_flag", &FlightRow::gps_nav_flag, 0},
    {"approach_warning_flag", &FlightRow::approach_warning_flag, 0},
    {"slip", &FlightRow::slip, 1},
    {"wind_direction", &FlightRow::wind_direction, 1},
    {"bearing_pointer_angle", &FlightRow::bearing_pointer_angle, 2},
    {"ground_track", &FlightRow::ground_track, 6},
    {"gps_bearing", &FlightRow::gps_bearing, 6},
    {"gps_distance", &FlightRow::gps_distance, 1},
    {"gps_flags", &FlightRow::gps_flags, 0},
    {"dme_distance", &FlightRow::dme_distance, 3},
    {"dme_aux", &FlightRow::dme_aux, 0},
    {"radio_height", &FlightRow::radio_height, 3},
    {"marker_beacon", &FlightRow::marker_beacon, 0},
    {"ap_airspeed", &FlightRow::ap_airspeed, 0},
    {"ap_altitude", &FlightRow::ap_altitude, 0},
    {"waypoint_bearing", &FlightRow::waypoint_bearing, 3},
    {"reference_heading", &FlightRow::reference_heading, 3},
};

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

}  // namespace

std::vector<std::string> header_names() {
    std::vector<std::string> names;
    for (const Column& c : kColumns) names.push_back(c.name);
    return names;
}

std::vector<std::string> cell_texts(const FlightRow& row) {
    std::vector<std::string> cells;
    for (const Column& c : kColumns) cells.push_back(fixed(row.*c.value, c.decimals));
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
