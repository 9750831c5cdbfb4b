// live_rows.cpp - live flight rows: parsing, the feed, the source address.
#include "panel/live/live_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

namespace {

// The tokens that folded cells end up in: the three marker cells become one code, and dme_in_range
// can replace the distance.
constexpr uint32_t kMarkerBeacon = 0x162;
constexpr uint32_t kDmeDistance = 0x1F;

// Cells a simulator gives in its own form, folded into a panel variable.
enum class Folded { None, MarkerOuter, MarkerMiddle, MarkerInner, DmeInRange };
struct FoldedCell {
    const char* name;
    Folded kind;
};
// Names here must be in the form normalized_name() returns (lower case, underscores), since
// folded_cell() compares them with its result.
const FoldedCell kFoldedCells[] = {
    {"marker_outer", Folded::MarkerOuter},
    {"marker_middle", Folded::MarkerMiddle},
    {"marker_inner", Folded::MarkerInner},
    {"dme_in_range", Folded::DmeInRange},
};

Folded folded_cell(std::string_view name) {
    const std::string n = normalized_name(name);
    for (const FoldedCell& f : kFoldedCells)
        if (n == f.name) return f.kind;
    return Folded::None;
}

// The result is a view into the caller's text, so it is valid only as long as that text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// A cell as a message quotes it: at most 40 bytes, each control byte as \xNN,
// so that the message stays on one line.
std::string quoted_cell(std::string_view cell) {
    std::string out;
    for (char c : cell.substr(0, 40)) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test below as
        // control bytes and give a negative index into kHex.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Succeeds only when the whole text is one number. strtod gets what from_chars does not read to
// the end: "+5", or "0x10", where from_chars stops after the 0 and strtod gives 16.
bool read_number(std::string_view text, double* value) {
    if (text.empty()) return false;
#ifndef __EMSCRIPTEN__  // its libc++ has no from_chars for doubles
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return true;
#endif
    // A leading '+', which from_chars refuses.
    const std::string copy(text);
    // strtod needs a terminated string, hence the copy; comparing `end` with the copy's end
    // refuses trailing text such as "5ft".
    char* end = nullptr;
    *value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && copy[0] != ' ';
}

}  // namespace

// On false, `cells` may already hold the cells before the bad one, so a caller must use it only on
// true. `error` is written only on failure.
bool parse_live_row(std::string_view text, std::vector<LiveCell>* cells, std::string* error) {
    cells->clear();
    text = trimmed(text);
    if (text.empty()) {
        *error = "an empty row";
        return false;
    }
    // The folded cells' values; -1 where the row does not give one.
    int markers[3] = {-1, -1, -1};
    int dme_in_range = -1;
    int number = 0;
    size_t start = 0;
    // With <=, a comma at the end of the row yields one more, empty cell, which is refused for
    // having no '='.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view cell = text.substr(start, end - start);
        start = end + 1;
        ++number;
        auto fail = [&](const std::string& what) {
            *error = "cell " + std::to_string(number) + " '" + quoted_cell(cell) + "': " + what;
            return false;
        };
        const size_t equals = cell.find('=');
        if (equals == std::string_view::npos) return fail("no '=' (cells are name=value)");
        const std::string_view name = trimmed(cell.substr(0, equals));
        double value = 0;
        if (!read_number(trimmed(cell.substr(equals + 1)), &value)) return fail("the value is not a number");
        // Both number readers accept "inf" and "nan", and strtod turns an overflowing 1e999 into
        // infinity; all are stopped here.
        if (!std::isfinite(value)) return fail("the value is not a finite number");
        uint32_t token = 0;
        const Folded folded = folded_cell(name);
        // Folded cells are taken before the table lookup and skip the duplicate check below: when
        // one is repeated, its last value counts.
        if (folded == Folded::DmeInRange) {
            dme_in_range = value != 0;
            continue;
        }
        if (folded != Folded::None) {
            // Relies on the three marker enumerators being consecutive: outer, middle and inner
            // give indexes 0, 1 and 2.
            markers[static_cast<int>(folded) - static_cast<int>(Folded::MarkerOuter)] = value != 0;
            continue;
        }
        if (is_time_column(name))
            return fail("no time in a live row: a row counts from its arrival");
        if (!token_for_column(name, &token)) {
            const std::string hint = did_you_mean(name);
            return fail("no variable '" + quoted_cell(name) + "'" + (hint.empty() ? "" : " (" + hint + ")"));
        }
        // Tokens are compared, not names, so "pitch=1,0x4E=2" is caught as a duplicate too.
        for (const LiveCell& c : *cells)
            if (c.token == token) return fail(describe_token(token) + " given twice");
        cells->push_back({token, value});
    }
    // One code stands for all three markers, the inner winning over the middle and the middle over
    // the outer: outer=1 with middle=1 gives 2. All given markers off gives 0, while a row without
    // marker cells adds nothing.
    if (markers[0] >= 0 || markers[1] >= 0 || markers[2] >= 0) {
        const double code = markers[2] > 0 ? 3 : markers[1] > 0 ? 2 : markers[0] > 0 ? 1 : 0;
        cells->push_back({kMarkerBeacon, code});
    }
    // Only an explicit 0 counts; -1 means the row did not say. It overrides a distance in the same
    // row wherever that cell stood, which is why this waits until the loop is done.
    if (dme_in_range == 0) {
        auto dme = std::find_if(cells->begin(), cells->end(), [](const LiveCell& c) { return c.token == kDmeDistance; });
        if (dme != cells->end()) dme->value = -1;
        else cells->push_back({kDmeDistance, -1});
    }
    return true;
}

// Each line is parsed by itself, so a bad row is counted and skipped while the others in the
// datagram are still queued, all with the same arrival time.
void LiveFeed::receive(std::string_view datagram, double arrival) {
    size_t start = 0;
    while (start < datagram.size()) {
        size_t end = datagram.find('\n', start);
        if (end == std::string_view::npos) end = datagram.size();
        const std::string_view line = datagram.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line == "\r") continue;
        // Counted before parsing, so that the number in last_problem_ includes bad rows; blank
        // lines are not counted.
        ++datagram_rows_;
        std::vector<LiveCell> cells;
        std::string error;
        if (!parse_live_row(line, &cells, &error)) {
            ++bad_rows_;
            last_problem_ = "row " + std::to_string(datagram_rows_) + ": " + error;
            continue;
        }
        ++rows_;
        last_arrival_ = arrival;
        // queued_ and queued_arrivals_ grow and are cleared together; take() relies on the last
        // arrival belonging to the last row.
        queued_.push_back(std::move(cells));
        queued_arrivals_.push_back(arrival);
    }
}

bool LiveFeed::take(FlightState* state, double* arrival) {
    if (queued_.empty()) return false;
    // Rows are applied oldest first, so a later row wins, yet a variable it leaves out still gets
    // its value from an earlier queued row.
    for (const std::vector<LiveCell>& row : queued_)
        for (const LiveCell& c : row) state->set(c.token, c.value);
    if (arrival) *arrival = queued_arrivals_.back();
    queued_.clear();
    queued_arrivals_.clear();
    return true;
}

std::string LiveFeed::status(double now) const {
    // Tested first, because last_arrival_ is set only once a good row has come. The seconds below
    // are cut, not rounded: 4.9 shows as 4.
    if (!any_row()) return "waiting for data";
    if (!stalled(now)) return "";
    return "no data for " + std::to_string(static_cast<int>(now - last_arrival_)) + " s";
}

bool parse_udp_source(std::string_view text, std::string* address, int* port, std::string* error) {
    *address = "127.0.0.1";
    if (text.substr(0, 4) != "udp:") {
        *error = "expected udp:PORT or udp:ADDRESS:PORT, got '" + std::string(text) + "'";
        return false;
    }
    std::string_view rest = text.substr(4);
    // The last colon splits off the port, so an address may contain colons itself; "udp:5000" has
    // none left after the prefix and keeps the loopback default.
    const size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos) {
        *address = std::string(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    int p = 0;
    const std::from_chars_result r = std::from_chars(rest.data(), rest.data() + rest.size(), p);
    // The port must be digits to the very end: "80x" stops early and is refused, as is the empty
    // address of "udp::5000". `port` is written only on success, `address` even on failure.
    if (address->empty() || rest.empty() || r.ec != std::errc() || r.ptr != rest.data() + rest.size() || p < 1 ||
        p > 65535) {
        *error = "expected udp:PORT or udp:ADDRESS:PORT with a port from 1 to 65535, got '" + std::string(text) + "'";
        return false;
    }
    *port = p;
    return true;
}

// Sorts the caller's vector in place; an empty one gives a default Percentiles.
Percentiles percentiles(std::vector<double>* values) {
    Percentiles p;
    if (values->empty()) return p;
    std::sort(values->begin(), values->end());
    const size_t n = values->size();
    // An even count averages the two middle values: 1, 2, 3, 10 gives 2.5.
    p.median = n % 2 ? (*values)[n / 2] : ((*values)[n / 2 - 1] + (*values)[n / 2]) / 2;
    // The nearest rank, turned into an index: 200 values give rank 198 and index 197, 10 values
    // give rank 10 and so the largest.
    p.p99 = (*values)[std::min(n - 1, static_cast<size_t>(std::ceil(0.99 * n)) - 1)];
    return p;
}
