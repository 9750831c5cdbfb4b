// flight.h - flight files: one row of host variable values per frame.
//
// A flight file is CSV. Lines whose first non-blank character is '#' are
// comments and blank lines are skipped. The first other line is the header:
// one variable per column, by name or token (var_names.h). Every following
// line is one frame; each cell is a number or empty, and an empty cell keeps
// the value the variable had in the frame before (0 before the first value).
//
//   Flight f;
//   std::string error;
//   if (!parse_flight(text, "approach.csv", &f, &error)) { ...error names file:line:column... }
//   FlightState state(f);
//   state.apply_row(0);
//   double pitch = state.value(0x4E);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Flight {
    std::vector<uint32_t> tokens;  // one per column
    int rows = 0;
    std::vector<double> cells;     // rows * columns, row after row
    std::vector<uint8_t> present;  // 1 where the cell was not empty
    std::vector<int> lines;        // the file line of each row, from 1

    int columns() const { return static_cast<int>(tokens.size()); }
};

// Parses `text`; on failure returns false with "FILE:LINE:COLUMN: what" in
// *error (COLUMN counts characters from 1).
bool parse_flight(std::string_view text, const std::string& file_name, Flight* out, std::string* error);

// The simulation as the flight drives it: the current value of every token.
class FlightState {
public:
    explicit FlightState(const Flight& flight) : flight_(flight) {}

    // Takes the non-empty cells of `row` as the new values.
    void apply_row(int row);
    // Sets a value as the simulation itself would (an event's effect); it
    // holds until a later row has a value for the token.
    void set(uint32_t token, double value) { values_[token] = value; }
    // The current value; false in *known when neither the flight nor an
    // event has ever given the token a value (the value is then 0).
    double value(uint32_t token, bool* known = nullptr) const;
    bool has_column(uint32_t token) const;

private:
    const Flight& flight_;
    std::unordered_map<uint32_t, double> values_;
};
