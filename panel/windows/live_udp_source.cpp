// live_udp_source.cpp - live rows over UDP into the fly window, requests back.
#include "panel/windows/live_udp_source.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

namespace {

constexpr int kProblemsPrinted = 5;  // bad rows printed as they come; the rest are counted

std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

}  // namespace

double steady_seconds() {
    // The counter's frequency is fixed while the system runs, so it is asked for once, on the
    // first call, and kept for the later ones.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

bool LiveUdpSource::open(const std::string& source, const std::string& send_to, std::string* error) {
    std::string address;
    int port = 0;
    if (!parse_udp_source(source, &address, &port, error)) {
        *error = "--live: " + *error;
        return false;
    }
    if (!in_.bind(address, port, error)) return false;
    // Built now because address and port are overwritten below when there is a --send target.
    name_ = "udp:" + address + ":" + std::to_string(port);
    if (!send_to.empty()) {
        if (!parse_udp_source(send_to, &address, &port, error)) {
            *error = "--send: " + *error;
            return false;
        }
        if (!out_.connect(address, port, error)) return false;
        sending_ = true;
    }
    return true;
}

bool LiveUdpSource::take(FlightState* state) {
    // Empties the socket, so a frame never lags behind a queue of older rows. Each datagram is
    // stamped with the moment it is read here, and latency counts from that.
    std::string datagram;
    while (in_.receive(&datagram)) feed_.receive(datagram, steady_seconds());
    double arrival = 0;
    if (!feed_.take(state, &arrival)) return false;
    taken_arrival_ = arrival;
    // Remembered so that after_frame() can tell a value the gauge asked for from one the rows
    // gave.
    given_airspeed_ = state->value(var_token::ap_airspeed, &airspeed_given_);
    return true;
}

void LiveUdpSource::after_frame(const FlightState& state) {
    if (!sending_) return;
    bool known = false;
    const double wanted = state.value(var_token::ap_airspeed, &known);
    // With 250 from the rows and 260 set by the gauge the values differ and 260 is sent; once
    // take() has stored 260 too, nothing more goes out.
    if (!known || (airspeed_given_ && wanted == given_airspeed_)) return;
    // Once, and again each second until the rows give it: a datagram can be lost.
    const double now = steady_seconds();
    // A value sent at 10.0 s is held back at 10.4 s and sent again from 11.0 s on, but a different
    // value goes at once.
    if (wanted == sent_airspeed_ && now - sent_at_ < 1.0) return;
    out_.send("ap_airspeed=" + number_text(wanted) + "\n");
    sent_airspeed_ = wanted;
    sent_at_ = now;
}

void LiveUdpSource::frame_shown() {
    // Negative means no new row since the last sample, so a frame that repeats old rows adds no
    // latency.
    if (taken_arrival_ < 0) return;
    latencies_ms_.push_back((steady_seconds() - taken_arrival_) * 1000.0);
    taken_arrival_ = -1;
}

std::string LiveUdpSource::status() const {
    std::string s = name_ + " | rows " + std::to_string(feed_.rows());
    if (feed_.bad_rows()) s += " | " + std::to_string(feed_.bad_rows()) + " bad";
    const std::string stream = feed_.status(steady_seconds());
    if (!stream.empty()) s += " | " + stream;
    return s;
}

std::vector<std::string> LiveUdpSource::take_new_problems() {
    std::vector<std::string> out;
    if (feed_.bad_rows() == bad_seen_) return out;
    // Moves on even when nothing is printed. Several bad rows between two calls give one line,
    // with the last one's problem.
    bad_seen_ = feed_.bad_rows();
    if (problems_printed_ < kProblemsPrinted) {
        ++problems_printed_;
        out.push_back(name_ + ": bad " + feed_.last_problem() + " (dropped" +
                      (problems_printed_ == kProblemsPrinted ? "; further bad rows are only counted)" : ")"));
    }
    return out;
}

std::string LiveUdpSource::summary(int frames, double seconds) {
    const Percentiles p = percentiles(&latencies_ms_);
    // 600 frames in 10 seconds print as 60.00 a second; a run of zero seconds prints 0 instead of
    // dividing by it.
    std::string s = name_ + ": " + std::to_string(feed_.rows()) + " rows, " + std::to_string(feed_.bad_rows()) +
                    " bad; " + std::to_string(frames) + " frames in " + printed("%.1f s", seconds) + " (" +
                    printed("%.2f", seconds > 0 ? frames / seconds : 0) + " a second)";
    if (!latencies_ms_.empty())
        s += "; from a row's arrival to its frame on the screen: median " + printed("%.1f ms", p.median) + ", p99 " +
             printed("%.1f ms", p.p99) + " (" + std::to_string(latencies_ms_.size()) + " frames)";
    return s;
}
