// flight.cpp - the flight file reader (lines, cells, header, rows, the
// resampling of time-stamped rows) and the per-frame variable state.
#include "panel/flights/flight.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "panel/flights/text_format.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Turns the bytes of a flight file into a series of frames, and keeps the latest value of each
// variable as those frames are applied. Bytes are gathered into a line, the line is split into
// cells, the header maps cells to variables, and each later row updates one running row, which is
// given out as a frame or used as an end point for interpolation. start() has to succeed before
// next(), because it sets the separator, the column maps and the sizes of the per-column arrays.
// False with an empty error string means a normal end, so both calls clear that string first.
constexpr size_t kBufferSize = 1 << 16;
// A longer line is refused rather than held: no header or row needs it.
constexpr size_t kMaxLine = 16 << 20;
// Two times closer than this are the same instant (a frame on a row).
constexpr double kSameTime = 1e-6;
constexpr double kPi = 3.14159265358979323846;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// True for a line that is empty, holds only blanks or is a comment. Line endings need no test
// here, since read_line() has already removed them.
bool skipped(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i == line.size() || line[i] == '#';
}

// A cell as a message quotes it: printable characters as they are, any
// other byte as \xNN, and of a long cell only its start and its length, so
// that a stray binary or megabyte-long cell still gives a one-line message.
std::string cell_quoted(std::string_view cell) {
    constexpr size_t kShown = 40;
    std::string out = "'";
    for (size_t i = 0; i < cell.size() && i < kShown; ++i) {
        // Without the unsigned type a byte from 0x80 up could be negative, and the shift below
        // would index before the digits. Byte 0xE9 comes out as \xE9.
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

// The separator a header line uses: a comma, else a semicolon, else a tab
// (outside quotes), else a comma (a header of one column).
char separator_of(std::string_view line) {
    // A comma outside quotes decides at once, even after semicolons, so the other two are only
    // remembered until the whole line has been seen. A doubled quote flips the flag twice and so
    // changes nothing.
    bool quoted_part = false, semicolon = false, tab = false;
    for (char c : line) {
        if (c == '"') quoted_part = !quoted_part;
        if (quoted_part) continue;
        if (c == ',') return ',';
        semicolon = semicolon || c == ';';
        tab = tab || c == '\t';
    }
    return semicolon ? ';' : tab ? '\t' : ',';
}

// The value between a (at f = 0) and b (at f = 1) for a direction of `turn`
// units (360 degrees or 2 pi radians): the short way round, kept in 0..turn
// when both ends are.
double between_directions(double a, double b, double f, double turn) {
    // fmod leaves a difference smaller than one turn in size, so one correction is enough to reach
    // the short way. From 350 to 10 degrees the difference is -340, which becomes 20, and half way
    // gives 360, wrapped to 0 below.
    double d = std::fmod(b - a, turn);
    if (d > turn / 2) d -= turn;
    if (d < -turn / 2) d += turn;
    double v = a + d * f;
    // Only ends that both lie in 0..turn have the result wrapped. From 170 to -170 half way is
    // given as 180, and further on the value goes past it.
    if (a >= 0 && a <= turn && b >= 0 && b <= turn) {
        if (v < 0) v += turn;
        // This has to follow the test for negatives: a tiny negative value plus a whole turn can
        // round to exactly the turn, and is brought to 0 here.
        if (v >= turn) v -= turn;
    }
    return v;
}

double between_values(Between how, double a, double b, double f) {
    switch (how) {
        case Between::Linear: return a + (b - a) * f;
        // Here -1 stands for no value, so a blend with it would give numbers that mean nothing.
        // Between 5 and -1 the result stays 5 rather than passing through 2. The comparison is
        // exact and sees values after the unit factor.
        case Between::LinearUntilNone: return a == -1.0 || b == -1.0 ? a : a + (b - a) * f;
        case Between::Degrees: return between_directions(a, b, f, 360.0);
        case Between::Radians: return between_directions(a, b, f, 2 * kPi);
        case Between::Held: return a;
    }
    return a;
}

}  // namespace

// ---- byte sources

bool TextSource::read(char* buffer, size_t size, size_t* got) {
    // At the end of the text the remaining length is 0, so *got becomes 0, which the reader takes
    // as the end of the input. The text is only viewed, so its owner must keep it alive while it
    // is read.
    const size_t n = std::min({size, chunk_, text_.size() - pos_});
    text_.copy(buffer, n, pos_);
    pos_ += n;
    *got = n;
    return true;
}

// owned_ stays false here, so the destructor leaves the caller's stream open.
FileSource::FileSource(std::FILE* stream) : file_(stream) {
#if defined(_WIN32)
    // Bytes as they are: no CRLF translation, and no end at a Ctrl-Z.
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

FileSource::~FileSource() {
    if (owned_ && file_) std::fclose(file_);
}

bool FileSource::open(const std::filesystem::path& path, std::string* error) {
#if defined(_WIN32)
    file_ = _wfopen(path.c_str(), L"rb");
#else
    file_ = std::fopen(path.c_str(), "rb");
#endif
    if (!file_) {
        // With an error code exists() does not throw; if the check itself fails it gives false,
        // and the message is then "no such file".
        std::error_code ec;
        *error = path.u8string() + ": " + (std::filesystem::exists(path, ec) ? "cannot be read" : "no such file");
        return false;
    }
    // From here on the destructor closes the file.
    owned_ = true;
    return true;
}

bool FileSource::read(char* buffer, size_t size, size_t* got) {
    *got = std::fread(buffer, 1, size, file_);
    // A short read is no failure. Bytes that arrive before an error are still passed on, and the
    // stream keeps its error flag, so a later call that gets nothing reports it.
    return *got > 0 || !std::ferror(file_);
}

// ---- lines and cells

FlightReader::FlightReader(ByteSource* source, std::string file_name, FlightOptions options)
    : source_(source), file_name_(std::move(file_name)), options_(options), buffer_(kBufferSize) {}

// Uses the number of the line last counted, so a message about a line has to be built after
// line_number_ has moved on to it.
std::string FlightReader::where(int column) const {
    return file_name_ + ":" + std::to_string(line_number_) + ":" + std::to_string(column) + ": ";
}

// The next line into line_, without its ending; false at the end of the
// input (*error empty) or when it cannot be read.
bool FlightReader::read_line(std::string* error) {
    line_.clear();
    bool any = false;
    while (true) {
        // The buffer is refilled only when used up, so a line may span several reads; line_
        // collects its pieces across the passes of this loop.
        if (buffer_pos_ == buffer_end_) {
            if (input_done_) break;
            size_t got = 0;
            if (!source_->read(buffer_.data(), buffer_.size(), &got)) {
                *error = file_name_ + ": cannot be read after line " + std::to_string(line_number_);
                return false;
            }
            buffer_pos_ = 0;
            buffer_end_ = got;
            if (got == 0) {
                // Remembered so that the source is not read again after its end. A last line
                // without an ending is still returned, because `any` is already set by then.
                input_done_ = true;
                break;
            }
        }
        // The LF of a CRLF pair is dropped when the next line is asked for, since it may lie in
        // the next buffer. After a final CRLF this leaves nothing, `any` stays false and no extra
        // empty line appears.
        if (skip_line_feed_) {
            skip_line_feed_ = false;
            if (buffer_[buffer_pos_] == '\n') {
                ++buffer_pos_;
                continue;
            }
        }
        const char* start = buffer_.data() + buffer_pos_;
        const char* end = buffer_.data() + buffer_end_;
        const char* stop = std::find_if(start, end, [](char c) { return c == '\n' || c == '\r'; });
        line_.append(start, stop);
        // Set even when no characters were added, so that an empty line in the file counts as a
        // line and the numbering stays right.
        any = true;
        buffer_pos_ += static_cast<size_t>(stop - start);
        // Tested after each piece, so line_ can pass the limit by at most one buffer before it is
        // refused. The number is raised first so that the message names this line.
        if (line_.size() > kMaxLine) {
            ++line_number_;
            *error = where(1) + "line longer than " + std::to_string(kMaxLine) + " characters";
            return false;
        }
        if (stop != end) {
            skip_line_feed_ = *stop == '\r';
            ++buffer_pos_;
            break;
        }
    }
    if (!any) return false;
    ++line_number_;
    if (line_number_ == 1) {
        if (line_.compare(0, 2, "\xFF\xFE") == 0 || line_.compare(0, 2, "\xFE\xFF") == 0) {
            *error = where(1) + "the file is UTF-16 text; save it as UTF-8 (\"CSV UTF-8\") or plain text";
            return false;
        }
        // Dropped before any cell is split, so it neither becomes part of the first column name
        // nor shifts the columns in messages.
        if (line_.compare(0, 3, "\xEF\xBB\xBF") == 0) line_.erase(0, 3);
    }
    return true;
}

// Splits line_ into cells_ (cell_count_ of them), quotes removed and blanks
// around each cell trimmed.
bool FlightReader::split_line(std::string* error) {
    cell_count_ = 0;
    const std::string& line = line_;
    size_t i = 0;
    while (true) {
        // Cells are reused from line to line to keep their string storage, so cells_ may be longer
        // than the current line needs and only the first cell_count_ entries are valid. Growing
        // comes before the reference is taken, as growth could move the cells.
        if (static_cast<size_t>(cell_count_) == cells_.size()) cells_.emplace_back();
        Cell& cell = cells_[cell_count_++];
        cell.text.clear();
        while (i < line.size() && is_blank(line[i]) && line[i] != separator_) ++i;
        cell.column = static_cast<int>(i) + 1;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) {
                    *error = where(cell.column) + "a quoted cell without its closing quote (a cell cannot run over lines)";
                    return false;
                }
                if (line[i] == '"') {
                    // Two quotes in a row stand for one quote character and do not end the cell:
                    // "a ""b""" gives a "b".
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cell.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.text += line[i++];
            }
            while (i < line.size() && is_blank(line[i]) && line[i] != separator_) ++i;
            if (i < line.size() && line[i] != separator_) {
                *error = where(static_cast<int>(i) + 1) + "text after the closing quote of a cell";
                return false;
            }
        } else {
            const size_t start = i;
            while (i < line.size() && line[i] != separator_) ++i;
            size_t end = i;
            while (end > start && is_blank(line[end - 1])) --end;
            cell.text.assign(line, start, end - start);
        }
        // The end is tested before the separator is stepped over, so a separator at the end of a
        // line opens one more, empty cell: "1,2," has three cells.
        if (i >= line.size()) return true;
        ++i;  // the separator
    }
}

bool FlightReader::parse_cell(const Cell& cell, double* value, std::string* error) const {
#ifndef __EMSCRIPTEN__  // its libc++ (LLVM 14) has no from_chars for doubles: strtod below reads them all
    // The common case first, without a copy: a plain decimal number.
    const char* first = cell.text.data();
    const char* last = first + cell.text.size();
    // The whole cell has to be used up, otherwise the slower path decides. "1,5" stops at the
    // comma, and a number out of range gives an error code, so both go on to strtod.
    const std::from_chars_result quick = std::from_chars(first, last, *value);
    if (quick.ec == std::errc() && quick.ptr == last && first != last) return true;
#endif
    // Then what strtod reads besides: a leading '+', hex, beyond the range
    // (an infinity), blanks inside quotes, a decimal comma.
    std::string text = cell.text;
    while (!text.empty() && is_blank(text.back())) text.pop_back();
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
    // Beside semicolons or tabs a comma is the decimal point ("1,5").
    if (separator_ != ',' && std::count(text.begin(), text.end(), ',') == 1 &&
        text.find('.') == std::string::npos)
        text[text.find(',')] = '.';
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod skips leading white space of every kind, while only spaces and tabs were trimmed
    // above, hence the last test. Comparing with the full size also refuses trailing text and a
    // zero byte inside the cell.
    if (text.empty() || end != text.c_str() + text.size() || std::isspace(static_cast<unsigned char>(text[0]))) {
        *error = where(cell.column) + "not a number: " + cell_quoted(cell.text);
        return false;
    }
    *value = v;
    return true;
}

// `column` counts variable columns, not file columns. The value is the one written in the cell,
// before its unit factor is applied.
void FlightReader::note_unusual(size_t column, const Cell& cell, double value) {
    if (std::isfinite(value) || noted_[column]) return;
    noted_[column] = 1;
    notes_.push_back(where(cell.column) + "note: " + names_[column] + " is " +
                     (std::isnan(value) ? "nan" : "infinite") +
                     " (the first in its column; the modules get such values as they are)");
}

// ---- the header

bool FlightReader::start(std::string* error) {
    error->clear();
    while (read_line(error)) {
        if (skipped(line_)) continue;
        return read_header(error);
    }
    // An error already set by read_line() or by nothing more than the end of input is told apart
    // here, so a read failure is not replaced by the message about a missing header.
    if (error->empty())
        *error = file_name_ + ":" + std::to_string(line_number_ + 1) +
                 ":1: no header line (the file has no variable names)";
    return false;
}

bool FlightReader::read_header(std::string* error) {
    // Has to be set before the header is split, because split_line() and parse_cell() work with it
    // for the rest of the file.
    separator_ = separator_of(line_);
    if (!split_line(error)) return false;
    std::unordered_set<uint32_t> seen;  // a header may be very long: no search per column
    for (int i = 0; i < cell_count_; ++i) {
        const Cell& c = cells_[i];
        if (c.text.empty()) {
            *error = where(c.column) + "empty column name in the header";
            return false;
        }
        std::string_view name, unit;
        if (!split_unit(c.text, &name, &unit)) {
            *error = where(c.column) + "column name " + cell_quoted(c.text) +
                     " has brackets but no unit at its end (a unit is written as in vertical_speed[fpm])";
            return false;
        }
        const bool time = is_time_column(name);
        uint32_t token = 0;
        if (!time && !token_for_column(name, &token)) {
            const std::string hint = did_you_mean(name);
            *error = where(c.column) + "unknown variable " + cell_quoted(name) +
                     (hint.empty() ? " (a name that panel vars lists, a token such as 0x4E, or time)"
                                   : "; " + hint + " (panel vars lists every name)");
            return false;
        }
        double to_host = 1;
        if (!unit.empty()) {
            std::string why;
            const VarUnit* u = find_unit(token, unit, &why);
            if (!u) {
                *error = where(c.column) + why;
                return false;
            }
            to_host = u->to_host;
        }
        if (time) {
            if (time_column_ >= 0) {
                *error = where(c.column) + "the time column appears twice in the header";
                return false;
            }
            time_column_ = i;
            // column_var_ gets an entry for every file column, while the arrays filled further
            // down get one per variable only. For the header time,pitch,roll it holds -1, 0, 1.
            column_var_.push_back(-1);
            continue;
        }
        // Compares tokens and not spellings, so the same variable given once by name and once by
        // token is refused too.
        if (!seen.insert(token).second) {
            *error = where(c.column) + "variable " + cell_quoted(c.text) + " appears twice in the header";
            return false;
        }
        to_host_.push_back(to_host);
        column_var_.push_back(static_cast<int>(tokens_.size()));
        tokens_.push_back(token);
        names_.push_back(c.text);
        // A token without a named variable has no rule of its own and is interpolated on a
        // straight line.
        const NamedVar* v = var_of_token(token);
        between_.push_back(v ? v->between : Between::Linear);
    }
    const size_t n = tokens_.size();
    current_.values.assign(n, 0.0);
    current_.present.assign(n, 0);
    current_.known.assign(n, 0);
    noted_.assign(n, 0);
    pending_.assign(n, 0);
    if (separator_ != ',')
        notes_.push_back(where(1) + "note: read as " + (separator_ == ';' ? "semicolon" : "tab") +
                         "-separated, with decimal commas allowed");
    return true;
}

// ---- rows

// The next row of the file into current_ (values kept from the rows
// before); false at the end (*error empty) or on an error.
bool FlightReader::read_row(std::string* error) {
    while (read_line(error)) {
        if (skipped(line_)) continue;
        if (!split_line(error)) return false;
        const size_t columns = column_var_.size();
        if (static_cast<size_t>(cell_count_) != columns) {
            // Points at the first surplus cell, or just past the end of a row that is too short:
            // for "1,2" under three columns that is column 4.
            const int column = static_cast<size_t>(cell_count_) > columns ? cells_[columns].column
                                                                          : static_cast<int>(line_.size()) + 1;
            *error = where(column) + "row has " + std::to_string(cell_count_) + " cells, the header " +
                     std::to_string(columns);
            return false;
        }
        // Only the marks of what this row gives are cleared; values and known carry over, which is
        // how an empty cell keeps the earlier value.
        std::fill(current_.present.begin(), current_.present.end(), 0);
        for (size_t i = 0; i < columns; ++i) {
            const Cell& c = cells_[i];
            const int var = column_var_[i];
            if (var < 0) {
                double t = 0;
                if (c.text.empty()) {
                    *error = where(c.column) + "empty time cell (every row of a time-stamped flight needs its time)";
                    return false;
                }
                if (!parse_cell(c, &t, error)) return false;
                if (!std::isfinite(t)) {
                    *error = where(c.column) + "time " + cell_quoted(c.text) + " is not a finite number of seconds";
                    return false;
                }
                // current_.time still holds the time of the row above at this point. Equal times
                // pass.
                if (any_row_ && t < current_.time) {
                    *error = where(c.column) + "time " + number_text(t) + " is before the time of the row above (" +
                             number_text(current_.time) + ", line " + std::to_string(current_.line) +
                             "): rows must be in time order";
                    return false;
                }
                // Keeps the frame number within an int. At 18 frames a second, a row 119304647 s
                // after the first is refused, as that times 18 is 2147483646.
                if (any_row_ && (t - first_time_) * options_.fps >= static_cast<double>(INT_MAX - 1)) {
                    *error = where(c.column) + "time " + number_text(t) + " is " + number_text(t - first_time_) +
                             " s after the first row: too many frames at " + std::to_string(options_.fps) +
                             " a second";
                    return false;
                }
                current_.time = t;
                continue;
            }
            if (c.text.empty()) continue;
            double v = 0;
            if (!parse_cell(c, &v, error)) return false;
            note_unusual(static_cast<size_t>(var), c, v);
            current_.values[var] = v * to_host_[var];
            current_.present[var] = 1;
            current_.known[var] = 1;
        }
        current_.line = line_number_;
        // Has to come before any_row_ is set, so that only the first row fixes the origin from
        // which frame times are counted.
        if (!any_row_) first_time_ = current_.time;
        last_time_ = current_.time;
        any_row_ = true;
        return true;
    }
    return false;
}

bool FlightReader::next(FlightRow* row, std::string* error) {
    error->clear();
    if (timed()) return next_timed(row, error);
    if (frame_ >= INT_MAX - 1) {
        *error = file_name_ + ":" + std::to_string(line_number_) + ": more rows than the " +
                 std::to_string(INT_MAX - 1) + " frames a flight may have";
        return false;
    }
    if (!read_row(error)) return false;
    row->frame = frame_;
    row->line = current_.line;
    // Without a time column the rows are taken as evenly spaced, one per frame, starting at 0.
    row->time = static_cast<double>(frame_) / options_.fps;
    row->values = current_.values;
    row->present = current_.present;
    ++frame_;
    return true;
}

// Frame N at first_time + N / fps, from the rows a_ at or before it and b_
// after it. Times are compared as seconds after the first row: near 1e300
// an added 1 / fps is lost, and the frame's time would never move on.
bool FlightReader::next_timed(FlightRow* row, std::string* error) {
    // b_ is always read one row ahead, and the very first call loads it. Frame 0 then moves it
    // into a_ at once, because its time after the first row is 0.
    if (!have_b_ && !rows_done_) {
        if (!read_row(error)) return false;  // no rows: no frames
        b_ = current_;
        have_b_ = true;
    }
    const double t = static_cast<double>(frame_) / options_.fps;
    const auto after_first = [this](const SourceRow& r) { return r.time - first_time_; };
    bool have_a = frame_ > 0;
    // Moves past every row at or before the frame, so of rows with equal times the last one wins.
    // With 10 frames a second and rows at 0 and 0.25 s going from 0 to 5, frames 1 and 2 give 2
    // and 4; frame 3 lies after the last row and ends the flight.
    while (!rows_done_ && after_first(b_) <= t + kSameTime) {
        a_ = b_;
        have_a = true;
        // Several rows may fall between two frames. Their marks are gathered so that a value given
        // by a skipped row is still reported; the value itself is already carried forward in a_.
        for (size_t c = 0; c < pending_.size(); ++c) pending_[c] |= a_.present[c];
        if (read_row(error))
            b_ = current_;
        else if (!error->empty())
            return false;
        else
            rows_done_ = true;
    }
    if (!have_a || (rows_done_ && t > after_first(a_) + kSameTime)) return false;
    const size_t n = tokens_.size();
    row->values.resize(n);
    row->present.resize(n);
    const double span = rows_done_ ? 0.0 : after_first(b_) - after_first(a_);
    // a_ may lie up to kSameTime after the frame, which would make the fraction slightly negative
    // without the clamp.
    const double f = span > 0 ? std::clamp((t - after_first(a_)) / span, 0.0, 1.0) : 0.0;
    for (size_t c = 0; c < n; ++c) {
        // The next row must really give a value, or its carried one would be taken for a new one.
        // The earlier row must have known one, or the column would climb from the 0 it was filled
        // with.
        const bool moving = !rows_done_ && b_.present[c] && a_.known[c] && between_[c] != Between::Held;
        if (moving) {
            row->values[c] = between_values(between_[c], a_.values[c], b_.values[c], f);
            row->present[c] = 1;
        } else {
            row->values[c] = a_.values[c];
            row->present[c] = pending_[c];
        }
    }
    // Cleared only once a frame has been given, so the next frame reports just what newer rows
    // bring.
    std::fill(pending_.begin(), pending_.end(), 0);
    row->frame = frame_;
    row->line = a_.line;
    row->time = first_time_ + t;
    ++frame_;
    return true;
}

// ---- a whole flight

bool parse_flight(std::string_view text, const std::string& file_name, Flight* out, std::string* error,
                  FlightOptions options) {
    *out = Flight{};
    // The reader keeps a pointer to this source, so it has to be declared first and outlive the
    // reader.
    TextSource source(text);
    FlightReader reader(&source, file_name, options);
    if (!reader.start(error)) return false;
    out->tokens = reader.tokens();
    out->timed = reader.timed();
    FlightRow row;
    while (reader.next(&row, error)) {
        out->cells.insert(out->cells.end(), row.values.begin(), row.values.end());
        out->present.insert(out->present.end(), row.present.begin(), row.present.end());
        out->lines.push_back(row.line);
        ++out->rows;
    }
    out->notes = reader.notes();
    // next() returns false both at the end and on an error; only the string tells them apart.
    // After an error in a row, the frames before it remain in *out.
    return error->empty();
}

// ---- the state

FlightState::FlightState(const std::vector<uint32_t>& columns)
    : columns_(columns), column_set_(columns.begin(), columns.end()) {}

// Keeps the address only, so the flight must outlive this state. columns_ stays empty, so such a
// state is driven by apply_row() and apply() changes nothing.
FlightState::FlightState(const Flight& flight) : flight_(&flight) {}

void FlightState::apply(const FlightRow& row) {
    // Columns the frame does not give are left alone, so a value put there by set() lasts until
    // the flight gives a new one. The row must have the same column order as the constructor was
    // given.
    for (size_t c = 0; c < columns_.size(); ++c)
        if (row.present[c]) values_[columns_[c]] = row.values[c];
}

// Takes only what this one frame gives, so frames have to be applied in order from 0 for kept
// values to be right. It needs a state built from a flight, and a row below its count.
void FlightState::apply_row(int row) {
    const int columns = flight_->columns();
    const size_t base = static_cast<size_t>(row) * static_cast<size_t>(columns);
    for (int c = 0; c < columns; ++c)
        if (flight_->present[base + c]) values_[flight_->tokens[c]] = flight_->cells[base + c];
}

double FlightState::value(uint32_t token, bool* known) const {
    auto it = values_.find(token);
    const bool found = it != values_.end();
    // A token with a column counts as known even before its first value arrives; the result is
    // then 0 with *known true.
    if (known) *known = found || has_column(token);
    return found ? it->second : 0.0;
}

bool FlightState::has_column(uint32_t token) const {
    if (flight_) return std::find(flight_->tokens.begin(), flight_->tokens.end(), token) != flight_->tokens.end();
    return column_set_.count(token) != 0;
}
