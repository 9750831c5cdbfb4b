// flight_file.h - one frame of a sample flight and the CSV it is written as.
//
// A flight file starts with '#' comment lines, then a header of host
// variable names, then one row a frame. A cell is left empty when its text
// equals the one in the row above, which keeps the value.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "flight_model/host_row.h"

namespace flightgen {

using namespace flight_model;

constexpr double kFramesPerSecond = 18.0;
constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

struct Flight {
    std::string file_name;
    std::vector<std::string> description;  // the comment lines, without '#'
    std::vector<FlightRow> rows;
};

// The cell text of every variable of a row, in header order.
std::vector<std::string> header_names();
std::vector<std::string> cell_texts(const FlightRow& row);

void write_flight(std::ostream& out, const Flight& flight);

}  // namespace flightgen
