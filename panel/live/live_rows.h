// live_rows.h - flight rows that arrive one at a time while a simulator
// flies (panel fly --live, the web page's relay): their text, and the feed
// that holds the last good row, counts and names the bad ones and says when
// the stream has stopped.
//
// A row is one line of text: cells "name=value" separated by commas, such
// as "pitch=-2.5,bank=0,heading=90.2,airspeed=92". The names are those of a
// flight file's header (var_names.h: `pitch`, `Ground Speed`, `0x4E`, in any
// case), the values numbers in the panel's own units and signs (`panel
// vars`), with a decimal point. A row need not give every variable: one it
// leaves out keeps the value it had. A datagram may hold several rows, each
// ended by a newline (the last newline may be left out).
//
// Four cells are folded into the panel's variables, for simulators that
// have them so: `marker_outer`, `marker_middle` and `marker_inner` (flags)
// become `marker_beacon` (3 for the inner, 2 for the middle, 1 for the
// outer, 0 for none, whichever of the three the row gives), and
// `dme_in_range` 0 makes `dme_distance` -1 (no DME).
//
// A row that does not parse (an unknown name, a value that is no finite
// number, a cell without '=', a name given twice) is dropped whole: nothing
// of it is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/flights/flight.h"

struct LiveCell {
    uint32_t token;
    double value;
};

// Parses one row (without its newline) into its cells, the folded cells
// already turned into the panel's variables. False with *error saying what
// is wrong: "cell 3 'pich=2': no variable 'pich' (did you mean pitch?)".
bool parse_live_row(std::string_view text, std::vector<LiveCell>* cells, std::string* error);

// How long a stream may be silent before the feed says it has stopped.
constexpr double kLiveSilence = 3.0;

class LiveFeed {
public:
    // A datagram that arrived at `arrival` seconds (any steady clock): each
    // of its rows is parsed and either queued or counted as bad.
    void receive(std::string_view datagram, double arrival);

    // Puts every row queued since the last take into `state`, in order (the
    // newest value of each variable wins, one a row leaves out holds). True
    // when there was one; *arrival is then the newest row's arrival time.
    bool take(FlightState* state, double* arrival = nullptr);

    int rows() const { return rows_; }          // good rows received
    int bad_rows() const { return bad_rows_; }  // rows dropped
    // The newest bad row's problem, as "row N: what".
    const std::string& last_problem() const { return last_problem_; }
    bool any_row() const { return rows_ > 0; }
    double last_arrival() const { return last_arrival_; }
    // Whether no good row arrived for kLiveSilence seconds before `now`
    // (false before the first row).
    bool stalled(double now) const { return any_row() && now - last_arrival_ >= kLiveSilence; }
    // What the window says about the stream at `now`: "waiting for data",
    // "no data for 5 s", or "" while rows arrive.
    std::string status(double now) const;

private:
    std::vector<std::vector<LiveCell>> queued_;
    std::vector<double> queued_arrivals_;
    int rows_ = 0, bad_rows_ = 0, datagram_rows_ = 0;
    double last_arrival_ = 0;
    std::string last_problem_;
};

// "udp:5700" or "udp:ADDRESS:5700": the address (default 127.0.0.1) and the
// port of a --live source; false with *error saying what is wrong.
bool parse_udp_source(std::string_view text, std::string* address, int* port, std::string* error);

// The median and the 99th percentile of `values` (sorted in place); 0 for none.
struct Percentiles {
    double median = 0, p99 = 0;
};
Percentiles percentiles(std::vector<double>* values);
