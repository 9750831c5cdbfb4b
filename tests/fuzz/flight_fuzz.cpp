// flight_fuzz.cpp - fuzz target for the panel's flight file parser.
//
// Any bytes are a flight file. A file the parser accepts must come out
// whole: one token per column, none of them 0 or twice, rows * columns
// cells with a presence mark each, the file line of every row increasing,
// and every present cell the value that the flight state then holds. A
// refused file must come with "NAME:LINE:COLUMN: what", the line and
// column inside the file (or the line after its last, for a file without
// a header).
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/host_model.h"
#include "panel/core/flight.h"

namespace {

constexpr const char* kFileName = "fuzz.csv";

int lines_in(std::string_view text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n + 1;
}

void check_accepted(const Flight& f, std::string_view text) {
    const size_t columns = f.tokens.size();
    FUZZ_CHECK(columns > 0, "accepted a flight without columns");
    for (size_t i = 0; i < columns; ++i) {
        FUZZ_CHECK(f.tokens[i] != 0, "column %zu has token 0", i);
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(f.tokens[i] != f.tokens[j], "columns %zu and %zu share a token", j, i);
    }
    FUZZ_CHECK(f.rows >= 0 && f.cells.size() == static_cast<size_t>(f.rows) * columns &&
                   f.present.size() == f.cells.size() && f.lines.size() == static_cast<size_t>(f.rows),
               "%d rows of %zu columns in %zu cells, %zu marks, %zu lines", f.rows, columns, f.cells.size(),
               f.present.size(), f.lines.size());
    const int last_line = lines_in(text);
    for (int r = 0; r < f.rows; ++r) {
        FUZZ_CHECK(f.lines[r] >= 2 && f.lines[r] <= last_line, "row %d on line %d of %d", r, f.lines[r], last_line);
        if (r > 0) FUZZ_CHECK(f.lines[r] > f.lines[r - 1], "row %d on line %d after line %d", r, f.lines[r], f.lines[r - 1]);
    }
    FlightState state(f);
    for (int r = 0; r < f.rows; ++r) {
        state.apply_row(r);
        for (size_t c = 0; c < columns; ++c) {
            const size_t i = static_cast<size_t>(r) * columns + c;
            if (!f.present[i]) continue;
            const double held = state.value(f.tokens[c]);
            FUZZ_CHECK(std::memcmp(&held, &f.cells[i], sizeof held) == 0, "row %d column %zu not held", r, c);
        }
    }
    for (uint32_t t : f.tokens) {
        bool known = false;
        state.value(t, &known);
        FUZZ_CHECK(known, "token 0x%x of a column is not known", t);
    }
}

void check_refused(const std::string& error, std::string_view text) {
    const std::string prefix = std::string(kFileName) + ":";
    FUZZ_CHECK(error.compare(0, prefix.size(), prefix) == 0, "error without the file name: %s", error.c_str());
    int line = 0, column = 0, used = 0;
    FUZZ_CHECK(std::sscanf(error.c_str() + prefix.size(), "%d:%d: %n", &line, &column, &used) == 2 && used > 0,
               "error without line and column: %s", error.c_str());
    FUZZ_CHECK(line >= 1 && line <= lines_in(text) + 1, "error on line %d of %d: %s", line, lines_in(text),
               error.c_str());
    FUZZ_CHECK(column >= 1, "error in column %d: %s", column, error.c_str());
    FUZZ_CHECK(error.size() > prefix.size() + static_cast<size_t>(used), "error says nothing: %s", error.c_str());
    // One printable line, whatever bytes or lengths the file holds.
    FUZZ_CHECK(error.size() < 300, "error of %zu characters", error.size());
    for (char c : error) FUZZ_CHECK(c >= 0x20 && c < 0x7F, "error with byte 0x%02x: %s", static_cast<uint8_t>(c), error.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Flight f;
    std::string error;
    if (parse_flight(text, kFileName, &f, &error))
        check_accepted(f, text);
    else
        check_refused(error, text);
    return 0;
}
