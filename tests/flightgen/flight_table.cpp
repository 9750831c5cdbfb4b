// flight_table.cpp - the flight file reader of the sample flight checks.
#include "flight_table.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Reads a comma-separated flight file into columns of doubles for the sample flight checks, and
// whole files as raw bytes. read_flight_table goes line by line: lines starting with # are kept as
// comments, the first other line with any cells gives the names, and each later line is cut by
// split_cells, converted and appended to the columns. An empty cell takes the value of the row
// above.
std::vector<std::string> split_cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline yields nothing after a final comma: "1," gives one cell in the loop and its empty
    // second one here.
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

}  // namespace

const std::vector<double>& FlightTable::operator[](const std::string& name) const {
    // Static, so that the reference returned for an unknown name outlives the call.
    static const std::vector<double> none;
    auto it = columns.find(name);
    return it == columns.end() ? none : it->second;
}

bool read_flight_table(const std::string& path, FlightTable& table, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    table = FlightTable{};
    std::vector<double> previous;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (!line.empty() && line[0] == '#') {
            table.comments.push_back(line);
            continue;
        }
        std::vector<std::string> cells = split_cells(line);
        if (table.names.empty()) {
            table.names = cells;
            continue;
        }
        if (cells.size() != table.names.size()) {
            error = where + std::to_string(cells.size()) + " cells, the header has " + std::to_string(table.names.size());
            return false;
        }
        std::vector<double> values(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].empty()) {
                // No row has been stored yet, so there is no value to repeat.
                if (previous.empty()) {
                    error = where + "the first row leaves " + table.names[i] + " empty";
                    return false;
                }
                values[i] = previous[i];
                continue;
            }
            char* end = nullptr;
            values[i] = std::strtod(cells[i].c_str(), &end);
            // The first test catches text with no number at its start, the second a number with
            // more after it, such as 1.5x.
            if (end == cells[i].c_str() || *end != '\0') {
                error = where + "'" + cells[i] + "' is not a number (" + table.names[i] + ")";
                return false;
            }
        }
        // Appending waits until the whole row has converted, so a bad cell leaves no part of its
        // row in the columns.
        for (size_t i = 0; i < values.size(); ++i) table.columns[table.names[i]].push_back(values[i]);
        previous = values;
        ++table.frames;
    }
    if (table.names.empty()) {
        error = path + ": no header";
        return false;
    }
    return true;
}

bool read_file_bytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}
