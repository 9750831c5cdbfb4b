// flight.cpp - the flight file parser and the per-frame variable state.
#include "panel/core/flight.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "panel/core/var_names.h"

namespace {

// Turns flight text into a table of numbers and replays that table as current variable values.
// parse_flight() takes the first line that is neither blank nor a comment as the header and
// appends each later row to flat arrays; the first fault ends parsing with a message that gives
// its position. FlightState then copies the present cells of a row over a map, so a value lasts
// until something replaces it. It refers to the Flight instead of copying it, so the Flight must
// outlive it.
struct LineReader {
    std::string_view text;
    size_t pos = 0;
    int number = 0;

    bool next(std::string_view* line) {
        if (pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        *line = text.substr(pos, end - pos);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        // Past the newline, or past the end for a last line without one. A final newline therefore
        // yields no extra empty line.
        pos = end + 1;
        ++number;
        return true;
    }
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A cell and the column (from 1) where it starts, blanks trimmed.
struct Cell {
    std::string_view text;
    int column;
};

// A line with n commas gives n + 1 cells, so a trailing comma adds an empty cell. The cells are
// views into the line's text and own nothing.
std::vector<Cell> split_cells(std::string_view line) {
    std::vector<Cell> cells;
    size_t start = 0;
    while (true) {
        size_t end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        size_t a = start, b = end;
        while (a < b && is_blank(line[a])) ++a;
        while (b > a && is_blank(line[b - 1])) --b;
        cells.push_back(Cell{line.substr(a, b - a), static_cast<int>(a) + 1});
        if (end == line.size()) break;
        start = end + 1;
    }
    return cells;
}

bool skipped(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i == line.size() || line[i] == '#';
}

// strtod needs a terminated string, which a view does not promise, hence the copy and the limit of
// 64 characters. The whole cell must be consumed: "12x" fails, and *value is then left as it was.
bool parse_number(std::string_view cell, double* value) {
    if (cell.size() > 64) return false;
    char buffer[65];
    cell.copy(buffer, cell.size());
    buffer[cell.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(buffer, &end);
    if (end != buffer + cell.size() || end == buffer) return false;
    *value = v;
    return true;
}

std::string where(const std::string& file, int line, int column) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// A cell as a message quotes it: printable characters as they are, any
// other byte as \xNN, and of a long cell only its start and its length, so
// that a stray binary or megabyte-long cell still gives a one-line message.
std::string quoted(std::string_view cell) {
    constexpr size_t kShown = 40;
    std::string out = "'";
    for (size_t i = 0; i < cell.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(cell[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
        }
    }
    if (cell.size() > kShown) return out + "...' (" + std::to_string(cell.size()) + " characters)";
    return out + "'";
}

}  // namespace

bool parse_flight(std::string_view text, const std::string& file_name, Flight* out, std::string* error) {
    *out = Flight{};
    LineReader reader{text};
    std::string_view line;
    bool have_header = false;
    std::unordered_set<uint32_t> header_tokens;  // a header may be very long: no search per column
    while (reader.next(&line)) {
        // In a flight of one column, an empty cell makes a blank line, so it is skipped here and
        // gives no frame.
        if (skipped(line)) continue;
        const std::vector<Cell> cells = split_cells(line);
        if (!have_header) {
            for (const Cell& c : cells) {
                uint32_t token = 0;
                if (c.text.empty()) {
                    *error = where(file_name, reader.number, c.column) + "empty column name in the header";
                    return false;
                }
                if (!token_for_column(c.text, &token)) {
                    *error = where(file_name, reader.number, c.column) + "unknown variable " + quoted(c.text) +
                             " (a variable name or a token such as 0x4E)";
                    return false;
                }
                // Tokens are compared, not spellings: `pitch` and `0x4E` in one header count as a
                // duplicate.
                if (!header_tokens.insert(token).second) {
                    *error = where(file_name, reader.number, c.column) + "variable " + quoted(c.text) +
                             " appears twice in the header";
                    return false;
                }
                out->tokens.push_back(token);
            }
            have_header = true;
            continue;
        }
        if (cells.size() != out->tokens.size()) {
            // Points at the first surplus cell, or just past the end of the line when cells are
            // lacking.
            const int column = cells.size() > out->tokens.size() ? cells[out->tokens.size()].column
                                                                  : static_cast<int>(line.size()) + 1;
            *error = where(file_name, reader.number, column) + "row has " + std::to_string(cells.size()) +
                     " cells, the header " + std::to_string(out->tokens.size());
            return false;
        }
        for (const Cell& c : cells) {
            double v = 0.0;
            const bool present = !c.text.empty();
            if (present && !parse_number(c.text, &v)) {
                *error = where(file_name, reader.number, c.column) + "not a number: " + quoted(c.text);
                return false;
            }
            // An empty cell still takes a slot, as 0 with its present flag at 0, so that column c
            // of row r stays at r * columns + c.
            out->cells.push_back(v);
            out->present.push_back(present ? 1 : 0);
        }
        out->lines.push_back(reader.number);
        ++out->rows;
    }
    if (!have_header) {
        *error = where(file_name, reader.number + 1, 1) + "no header line (the file has no variable names)";
        return false;
    }
    return true;
}

// Rows must be applied in order for an empty cell to keep the value of the frame before: a column
// holding 5, empty, 7 reads 5, 5, 7. `row` must lie from 0 to rows - 1.
void FlightState::apply_row(int row) {
    const int columns = flight_.columns();
    const size_t base = static_cast<size_t>(row) * static_cast<size_t>(columns);
    for (int c = 0; c < columns; ++c)
        if (flight_.present[base + c]) values_[flight_.tokens[c]] = flight_.cells[base + c];
}

// A token that has a column counts as known even before its first value, while the result is still
// 0. The columns are searched only when `known` is asked for and no value was found.
double FlightState::value(uint32_t token, bool* known) const {
    auto it = values_.find(token);
    const bool found = it != values_.end();
    if (known) *known = found || has_column(token);
    return found ? it->second : 0.0;
}

bool FlightState::has_column(uint32_t token) const {
    for (uint32_t t : flight_.tokens)
        if (t == token) return true;
    return false;
}
