// live_rows_fuzz.cpp - fuzz target for the live rows a simulator sends.
//
// Any bytes are a datagram. The feed must count every line of it as a good
// row or a bad one; a good row's cells name known variables, each once,
// with finite values, and are what the flight state then holds; a bad one
// is named on one printable line starting with its cell (or "an empty
// row"), and nothing of it reaches the state.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "panel/flights/var_names.h"
#include "panel/live/live_rows.h"

namespace {

void fail(const char* what, std::string_view row) {
    std::fprintf(stderr, "fuzz check failed: %s: '%.*s'\n", what, static_cast<int>(row.size()), row.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    size_t start = 0;
    while (start < datagram.size()) {
        size_t end = datagram.find('\n', start);
        if (end == std::string_view::npos) end = datagram.size();
        const std::string_view line = datagram.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line == "\r") continue;
        ++lines;
        std::vector<LiveCell> cells;
        std::string error;
        FlightState state;
        LiveFeed feed;
        feed.receive(line, 1.0);
        const bool good = parse_live_row(line, &cells, &error);
        if (good != (feed.rows() == 1) || good == (feed.bad_rows() == 1)) fail("the feed and the parser disagree", line);
        if (feed.take(&state) != good) fail("a bad row was taken, or a good one was not", line);
        if (!good) {
            if (error.rfind("cell ", 0) != 0 && error != "an empty row") fail("a problem that names no cell", line);
            for (char c : error)
                if (c == '\n' || c == '\r') fail("a problem on more than one line", line);
            continue;
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            if (!std::isfinite(cells[i].value)) fail("a value that is not finite", line);
            if (cells[i].token == 0) fail("token 0", line);
            for (size_t j = 0; j < i; ++j)
                if (cells[j].token == cells[i].token) fail("a variable given twice", line);
            bool known = false;
            if (state.value(cells[i].token, &known) != cells[i].value || !known)
                fail("the state does not hold the row's value", line);
        }
    }
    LiveFeed whole;
    whole.receive(datagram, 1.0);
    if (whole.rows() + whole.bad_rows() != lines) fail("a line counted neither good nor bad", datagram.substr(0, 80));
    return 0;
}
