// flight_fuzz.cpp - fuzz target for the panel's flight file reader.
//
// Any bytes are a flight file. It is read twice, whole and in chunks of a
// few bytes (so that a line ending, a byte-order mark or a quote split
// between two reads is met), and both reads must agree frame for frame and
// on the error. A file the reader accepts must come out whole: one token
// per column, none of them 0 or twice, every frame with a value and a
// presence mark per column, on a line of the file that never goes back
// (forward on every frame without a time column), and every value a frame
// gives the one the flight state then holds. A refused file must come with
// "NAME:LINE:COLUMN: what", the line and column inside the file (or the line
// after its last, for a file without a header), on one printable line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/host_model.h"
#include "panel/flights/flight.h"

namespace {

constexpr const char* kFileName = "fuzz.csv";
// A few time-stamped rows can ask for very many frames; the checks stop here.
constexpr int kMaxFrames = 5000;

// Lines as the reader counts them: ended by LF, CRLF or CR.
int lines_in(std::string_view text) {
    int n = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++n;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++n;
    }
    return n;
}

struct Read {
    bool started = false;
    std::vector<uint32_t> tokens;
    bool timed = false;
    std::vector<FlightRow> frames;
    std::string error;
};

Read read_flight(std::string_view text, size_t chunk) {
    Read r;
    TextSource source(text, chunk);
    FlightReader reader(&source, kFileName);
    r.started = reader.start(&r.error);
    if (!r.started) return r;
    r.tokens = reader.tokens();
    r.timed = reader.timed();
    FlightRow row;
    while (static_cast<int>(r.frames.size()) < kMaxFrames && reader.next(&row, &r.error)) r.frames.push_back(row);
    return r;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_same(const Read& whole, const Read& chunked) {
    FUZZ_CHECK(whole.error == chunked.error, "whole: '%s', in chunks: '%s'", whole.error.c_str(),
               chunked.error.c_str());
    FUZZ_CHECK(whole.tokens == chunked.tokens && whole.frames.size() == chunked.frames.size(),
               "whole and chunked reads differ in columns or frames (%zu, %zu)", whole.frames.size(),
               chunked.frames.size());
    for (size_t f = 0; f < whole.frames.size(); ++f) {
        const FlightRow& a = whole.frames[f];
        const FlightRow& b = chunked.frames[f];
        FUZZ_CHECK(a.line == b.line && a.present == b.present && a.values.size() == b.values.size(),
                   "frame %zu differs between whole and chunked reads", f);
        for (size_t c = 0; c < a.values.size(); ++c)
            FUZZ_CHECK(same_bits(a.values[c], b.values[c]), "frame %zu column %zu differs", f, c);
    }
}

void check_accepted(const Read& r, std::string_view text) {
    const size_t columns = r.tokens.size();
    for (size_t i = 0; i < columns; ++i) {
        FUZZ_CHECK(r.tokens[i] != 0, "column %zu has token 0", i);
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(r.tokens[i] != r.tokens[j], "columns %zu and %zu share a token", j, i);
    }
    FUZZ_CHECK(columns > 0 || r.timed, "accepted a flight without columns");
    const int last_line = lines_in(text);
    FlightState state(r.tokens);
    for (size_t f = 0; f < r.frames.size(); ++f) {
        const FlightRow& row = r.frames[f];
        FUZZ_CHECK(row.frame == static_cast<int>(f), "frame %zu numbered %d", f, row.frame);
        FUZZ_CHECK(row.values.size() == columns && row.present.size() == columns, "frame %zu has %zu values, %zu marks",
                   f, row.values.size(), row.present.size());
        FUZZ_CHECK(row.line >= 2 && row.line <= last_line, "frame %zu on line %d of %d", f, row.line, last_line);
        if (f > 0) {
            const int before = r.frames[f - 1].line;
            FUZZ_CHECK(r.timed ? row.line >= before : row.line > before, "frame %zu on line %d after line %d", f,
                       row.line, before);
        }
        state.apply(row);
        for (size_t c = 0; c < columns; ++c) {
            if (!row.present[c]) continue;
            const double held = state.value(r.tokens[c]);
            FUZZ_CHECK(same_bits(held, row.values[c]), "frame %zu column %zu not held", f, c);
        }
    }
    for (uint32_t t : r.tokens) {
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
    const Read whole = read_flight(text, static_cast<size_t>(-1));
    check_same(whole, read_flight(text, 1 + size % 5));
    if (whole.error.empty())
        check_accepted(whole, text);
    else
        check_refused(whole.error, text);
    return 0;
}
