// fly_rows.cpp - a simulator's rows over UDP in panel fly, its requests back.
#include "panel/windows/fly_rows.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

namespace {

constexpr int kProblemsPrinted = 5;  // bad rows printed as they come; the rest are counted

std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// 17 significant digits let a double read back as exactly the same value, so a replay gets what
// the frame had; 0.1 is written as 0.10000000000000001.
std::string full_number(double v) { return printed("%.17g", v); }

// Seconds on the system's steady clock.
double steady_seconds() {
    // Asked for once, as the counter's frequency doesn't change while the system runs. The
    // counter's zero means nothing, so only differences between two of these times are of use.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

}  // namespace

RowsSource::~RowsSource() {
    // open() sets name_ only after its sockets are ready, so a source that failed to open reports
    // nothing.
    if (name_.empty()) return;
    // What the stream did, once the window has closed.
    // The frames' rate from the first frame to the last: loading the modules, opening the window and
    // writing a recording at the end are not frames.
    const double seconds = frames_run_ > 1 ? last_frame_at_ - started_ : 0;
    const Percentiles p = percentiles(&latencies_ms_);
    // The rate counts the gaps between frames, not the frames: 301 frames with 10 s from first to
    // last are 300 gaps, 30.00 a second.
    std::string s = name_ + ": " + std::to_string(feed_.rows()) + " rows, " + std::to_string(feed_.bad_rows()) +
                    " bad; " + std::to_string(frames_run_) + " frames in " + printed("%.1f s", seconds) + " (" +
                    printed("%.2f", seconds > 0 ? (frames_run_ - 1) / seconds : 0) + " a second)";
    if (!latencies_ms_.empty())
        s += "; from a row's arrival to its frame on the screen: median " + printed("%.1f ms", p.median) + ", p99 " +
             printed("%.1f ms", p.p99) + " (" + std::to_string(latencies_ms_.size()) + " frames)";
    std::fprintf(stderr, "panel: %s\n", s.c_str());
}

bool RowsSource::open(std::string* error) {
    std::string address;
    int port = 0;
    if (!parse_udp_source(source_, &address, &port, error)) {
        *error = "--live: " + *error;
        return false;
    }
    if (!in_.bind(address, port, error)) return false;
    // Made now because address and port are used again for the --send target; name_ itself waits
    // until nothing more can fail.
    const std::string name = "udp:" + address + ":" + std::to_string(port);
    if (!send_to_.empty()) {
        if (!parse_udp_source(send_to_, &address, &port, error)) {
            *error = "--send: " + *error;
            return false;
        }
        if (!out_.connect(address, port, error)) return false;
        sending_ = true;
    }
    name_ = name;
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    // columns_ fixes the order of both the header and every row of flight.csv; entries with token
    // 0 get no column.
    for (int i = 0; i < count; ++i)
        if (vars[i].token != 0) columns_.push_back(vars[i].token);
    if (record_) {
        log_ = "# Flown in panel fly by the rows arriving on " + name_ + "; one row a frame at " + std::to_string(fps_) +
               " frames per second (an empty cell: no row had given it yet).\n# " + render_command_ +
               " and the clicks listed at the end write the same frames again.\n";
        for (size_t i = 0; i < columns_.size(); ++i) log_ += std::string(i ? "," : "") + name_of_token(columns_[i]);
        log_ += "\n";
    }
    std::fprintf(stderr, "panel: listening for live rows on %s\n", name_.c_str());
    return true;
}

// The log row is written before the gauges run, so it holds what they read and not what they set
// in this frame. run_again() comes here too: a click while paused makes a new frame with its own
// number and its own row.
void RowsSource::run_frame(FrameRunner& frames) {
    if (record_) {
        // The values as the frame reads them; empty while no row has given one (it stays unknown, as here).
        std::string line;
        for (size_t i = 0; i < columns_.size(); ++i) {
            bool known = false;
            const double v = state_.value(columns_[i], &known);
            if (i) line += ',';
            if (known) line += full_number(v);
        }
        log_ += line + "\n";
    }
    last_frame_at_ = steady_seconds();
    // frames_run_ has already gone up when the frame runs, so shown_frame() gives this frame's
    // number during it.
    frames.run(frames_run_++);
    // After the run, so that a value the gauge set in this frame goes out in the same tick.
    send_requests();
}

void RowsSource::start(FrameRunner& frames) {
    started_ = steady_seconds();
    run_frame(frames);
    frames.show();
}

void RowsSource::tick(FrameRunner& frames) {
    // Everything waiting is taken in before the frame runs, so a fast sender doesn't build up a
    // backlog of one datagram a tick.
    std::string datagram;
    while (in_.receive(&datagram)) feed_.receive(datagram, steady_seconds());
    double arrival = 0;
    if (feed_.take(&state_, &arrival)) {
        taken_arrival_ = arrival;
        // Read between taking the rows and running the gauges, because a gauge's event changes the
        // same variable in state_. send_requests() tells the gauge's wish from the simulator's
        // value by this copy.
        given_airspeed_ = state_.value(var_token::ap_airspeed, &airspeed_given_);
    }
    run_frame(frames);
    frames.show();
    // Measured once the picture is shown, then reset to -1, so a frame that only holds older rows
    // adds no latency.
    if (taken_arrival_ >= 0) {
        latencies_ms_.push_back((steady_seconds() - taken_arrival_) * 1000.0);
        taken_arrival_ = -1;
    }
    print_new_problems();
}

// The simulation carries out the gauge's event: the value it set goes back
// to the simulator, once, and again each second until the rows give it (a
// datagram can be lost).
void RowsSource::send_requests() {
    if (!sending_) return;
    bool known = false;
    const double wanted = state_.value(var_token::ap_airspeed, &known);
    // With 120 last given by the rows and 121 set by the gauge, 121 is sent; once the rows give
    // 121 the two agree and sending stops.
    if (!known || (airspeed_given_ && wanted == given_airspeed_)) return;
    const double now = steady_seconds();
    // Only a repeat of the same value waits out the second; a new value goes at once. The starting
    // sent_at_ of -1e9 lets the first request through.
    if (wanted == sent_airspeed_ && now - sent_at_ < 1.0) return;
    out_.send("ap_airspeed=" + number_text(wanted) + "\n");
    sent_airspeed_ = wanted;
    sent_at_ = now;
}

// Called once a tick, so several bad rows in one tick print a single line, with the last problem.
// bad_seen_ moves on even when the printing limit is reached.
void RowsSource::print_new_problems() {
    if (feed_.bad_rows() == bad_seen_) return;
    bad_seen_ = feed_.bad_rows();
    if (problems_printed_ >= kProblemsPrinted) return;
    ++problems_printed_;
    std::fprintf(stderr, "panel: %s: bad %s (dropped%s)\n", name_.c_str(), feed_.last_problem().c_str(),
                 problems_printed_ == kProblemsPrinted ? "; further bad rows are only counted" : "");
}

std::string RowsSource::title() const {
    std::string s = "live " + name_ + " | rows " + std::to_string(feed_.rows());
    if (feed_.bad_rows()) s += " | " + std::to_string(feed_.bad_rows()) + " bad";
    const std::string stream = feed_.status(steady_seconds());
    if (!stream.empty()) s += " | " + stream;
    return s + " | frame " + std::to_string(shown_frame());
}

std::string RowsSource::keys_help() const { return "Flown by the rows arriving on --live | Space: pause/resume"; }

bool RowsSource::finish_record(const std::string& dir, const std::string& clicks, OutputBatch* batch,
                               std::string* said, std::string* error) {
    // The clicks come as whole lines already starting with "# ", so they stand in flight.csv as
    // comments after the rows.
    if (!clicks.empty()) log_ += "# the clicks, as render options:\n" + clicks;
    *said = ", the live flight in flight.csv";
    return batch->add_text((std::filesystem::path(dir) / "flight.csv").string(), log_, error);
}
