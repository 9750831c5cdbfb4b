// flight.h - flight files, read as a stream: one frame of host variable
// values at a time, so that memory stays the same whatever the length.
//
// The file. CSV text (UTF-8, a byte-order mark allowed; lines may end in
// LF, CRLF or CR). Lines whose first non-blank character is '#' are comments
// and blank lines are skipped. The first other line is the header: one
// column per variable, by name (in any case: `pitch`, `Ground Speed`) or by
// token (`0x4E`), see var_names.h, and optionally a `time` column; a name
// may end in its unit, `vertical_speed[fpm]` (var_names.h), and the values
// of that column are turned into the host's unit as they are read. Cells are
// separated by commas; a header without a comma but with semicolons (or
// tabs) makes the file semicolon- (or tab-) separated, and its numbers may
// then use a decimal comma. A cell may be quoted ("1.5", "a ""b"""), but not
// run over a line. Each following line is one row; each cell is a number or
// empty, and an empty cell keeps the value the variable had before. `nan`
// and `inf` are numbers too: they are passed on and reported once per
// column (notes()).
//
// Rows and frames. Without a time column every row is one frame. With one
// (seconds, in any unit of origin), rows are time-stamped and need not be
// evenly spaced: frame N is the flight at time T0 + N / fps (T0 the first
// row's time) up to the last row's time, each value found between the two
// rows around that time as its variable's `Between` says (var_names.h):
// interpolated on a straight line, directions the short way round, flags,
// states and selections held from the earlier row. Rows must be in time
// order (equal times are allowed: the later row wins).
//
// Reading, as a render does:
//
//   FileSource file;
//   if (!file.open(path, &error)) ...           // or FileSource file(stdin) for "-"
//   FlightReader reader(&file, "approach.csv", FlightOptions{18});
//   if (!reader.start(&error)) ...              // the header
//   FlightState state(reader.tokens());
//   FlightRow row;
//   while (reader.next(&row, &error)) {
//       state.apply(row);                        // the values of frame row.frame
//       double pitch = state.value(0x4E);
//   }
//   if (!error.empty()) ...                     // "FILE:LINE:COLUMN: what"
//   for (const std::string& note : reader.notes()) ...
//
// A whole flight in memory (tests, benchmarks): parse_flight() into a
// Flight, then FlightState(flight) and apply_row(frame).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "panel/flights/simulation.h"
#include "panel/flights/var_names.h"

// Where the reader's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`, *got 0 at the end; false when reading failed.
    virtual bool read(char* buffer, size_t size, size_t* got) = 0;
};

// Bytes in memory; `chunk` limits how many one read gives (to test chunk edges).
class TextSource : public ByteSource {
public:
    explicit TextSource(std::string_view text, size_t chunk = static_cast<size_t>(-1)) : text_(text), chunk_(chunk) {}
    bool read(char* buffer, size_t size, size_t* got) override;

private:
    std::string_view text_;
    size_t chunk_;
    size_t pos_ = 0;
};

// A file by path, or an open stream such as stdin (read as binary, not closed).
class FileSource : public ByteSource {
public:
    FileSource() = default;
    explicit FileSource(std::FILE* stream);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    // False with "PATH: no such file" or "PATH: cannot be read".
    bool open(const std::filesystem::path& path, std::string* error);
    bool read(char* buffer, size_t size, size_t* got) override;

private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

struct FlightOptions {
    int fps = 18;  // frames per second of a time-stamped flight
};

// One frame of a flight: the value of every column (a kept value where the
// frame brings none) and whether the frame brings it.
struct FlightRow {
    int frame = 0;
    int line = 0;       // the file line of the row (for a time-stamped flight, the row at or before the frame)
    double time = 0;    // seconds: the file's time, or frame / fps without a time column
    std::vector<double> values;   // one per column of tokens()
    std::vector<uint8_t> present; // 1 where the frame gives the column a value
};

class FlightReader {
public:
    FlightReader(ByteSource* source, std::string file_name, FlightOptions options = {});

    // Reads up to the header; false with "FILE:LINE:COLUMN: what" in *error.
    bool start(std::string* error);
    // The variable columns, in file order (the time column is not one).
    const std::vector<uint32_t>& tokens() const { return tokens_; }
    // Whether the flight has a time column.
    bool timed() const { return time_column_ >= 0; }
    // The cell separator: ',', ';' or '\t'.
    char separator() const { return separator_; }

    // The next frame; false at the end (*error empty) or on an error in
    // the file ("FILE:LINE:COLUMN: what").
    bool next(FlightRow* row, std::string* error);

    // Frames given so far; the first and last row time read (time-stamped).
    int frames() const { return frame_; }
    double first_time() const { return first_time_; }
    double last_time() const { return last_time_; }
    // What was read but should be known: a nan or infinite cell, once per
    // column ("FILE:LINE:COLUMN: note: ..."), and a semicolon-separated file.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    struct Cell {
        std::string text;
        int column = 0;  // from 1, where the cell starts
    };
    // A row of the file: every column's value so far and what it gave.
    struct SourceRow {
        int line = 0;
        double time = 0;
        std::vector<double> values;
        std::vector<uint8_t> present;
        std::vector<uint8_t> known;  // the column has had a value in this row or before
    };

    bool read_line(std::string* error);
    bool split_line(std::string* error);
    bool read_header(std::string* error);
    bool read_row(std::string* error);
    bool parse_cell(const Cell& cell, double* value, std::string* error) const;
    void note_unusual(size_t column, const Cell& cell, double value);
    bool next_timed(FlightRow* row, std::string* error);
    std::string where(int column) const;

    ByteSource* source_;
    std::string file_name_;
    FlightOptions options_;

    // Lines.
    std::vector<char> buffer_;
    size_t buffer_pos_ = 0, buffer_end_ = 0;
    bool input_done_ = false;
    bool skip_line_feed_ = false;  // the last line ended in CR: a LF right after belongs to it
    std::string line_;
    int line_number_ = 0;
    std::vector<Cell> cells_;
    int cell_count_ = 0;

    // Columns.
    char separator_ = ',';
    int time_column_ = -1;            // the file column of the time, or -1
    std::vector<int> column_var_;     // per file column: its index in tokens_, or -1 for the time
    std::vector<uint32_t> tokens_;
    std::vector<std::string> names_;  // each variable column's header cell, for notes
    std::vector<Between> between_;
    std::vector<double> to_host_;     // per variable column: its unit's factor to the host's
    std::vector<uint8_t> noted_;

    // Rows and frames.
    SourceRow current_;  // the last row read (values kept across rows)
    int frame_ = 0;
    double first_time_ = 0, last_time_ = 0;
    bool any_row_ = false;
    // Time-stamped: the rows before (a) and after (b) the next frame's time.
    SourceRow a_, b_;
    bool have_b_ = false, rows_done_ = false;
    std::vector<uint8_t> pending_;  // columns given by rows since the last frame
    std::vector<std::string> notes_;
};

// A whole flight in memory, frame after frame.
struct Flight {
    std::vector<uint32_t> tokens;  // one per column
    int rows = 0;                  // frames
    std::vector<double> cells;     // rows * columns, row after row: each column's value in that frame
    std::vector<uint8_t> present;  // 1 where the frame gives the column a value
    std::vector<int> lines;        // the file line of each frame, from 1
    bool timed = false;
    std::vector<std::string> notes;

    int columns() const { return static_cast<int>(tokens.size()); }
};

// Reads all of `text`; on failure returns false with "FILE:LINE:COLUMN:
// what" in *error (COLUMN counts characters from 1).
bool parse_flight(std::string_view text, const std::string& file_name, Flight* out, std::string* error,
                  FlightOptions options = {});

// The simulation as the flight drives it: the current value of every token.
class FlightState final : public SimulatedValues {
public:
    FlightState() = default;
    // For the frames of a FlightReader with these columns.
    explicit FlightState(const std::vector<uint32_t>& columns);
    // For the frames of a flight in memory.
    explicit FlightState(const Flight& flight);

    // Takes the values the frame gives as the new values.
    void apply(const FlightRow& row);
    // The same for frame `row` of the flight in memory.
    void apply_row(int row);
    // Sets a value as the simulation itself would (an event's effect); it
    // holds until a later frame gives the token a value.
    void set(uint32_t token, double value) override { values_[token] = value; }
    // The current value; false in *known when neither the flight nor an
    // event has ever given the token a value (the value is then 0).
    double value(uint32_t token, bool* known = nullptr) const override;
    bool has_column(uint32_t token) const;

private:
    std::vector<uint32_t> columns_;
    std::unordered_set<uint32_t> column_set_;
    const Flight* flight_ = nullptr;
    std::unordered_map<uint32_t, double> values_;
};
