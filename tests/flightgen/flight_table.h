// flight_table.h - reads a sample flight file into columns for the checks.
//
// '#' lines are comments; the first other line names the columns; an empty
// cell takes the value of the row above. A malformed file is reported with
// its line number.
#pragma once

#include <map>
#include <string>
#include <vector>

struct FlightTable {
    std::vector<std::string> comments;
    std::vector<std::string> names;
    std::map<std::string, std::vector<double>> columns;
    size_t frames = 0;

    // The column of a variable; an empty one when the file has none.
    const std::vector<double>& operator[](const std::string& name) const;
};

// Reads path into table; returns false with a message naming the line.
bool read_flight_table(const std::string& path, FlightTable& table, std::string& error);

// Reads a file into a string; returns false when it cannot be read.
bool read_file_bytes(const std::string& path, std::string& bytes);
