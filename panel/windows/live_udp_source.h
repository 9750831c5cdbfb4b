// live_udp_source.h - panel fly --live: the flight rows a simulator sends
// over UDP (live_rows.h), taken once a frame, and the gauges' requests sent
// back.
//
// Each frame takes every row that arrived since the frame before (a frame
// without one holds the last); the gauge's selected-airspeed event goes back
// to the simulator as the row "ap_airspeed=VALUE" (--send). It keeps what a
// user wants to know about the stream: rows, bad rows and the last one's
// problem, "no data for 3 s", and the time from a row's arrival to the frame
// that shows it.
#pragma once

#include <string>
#include <vector>

#include "panel/flights/flight.h"
#include "panel/live/live_rows.h"
#include "panel/live/udp_socket.h"

class LiveUdpSource {
public:
    // Listens on `source` ("udp:PORT" or "udp:ADDRESS:PORT") and, when
    // `send_to` is not empty, aims the gauges' requests at it; false with
    // *error.
    bool open(const std::string& source, const std::string& send_to, std::string* error);
    // "udp:127.0.0.1:5700"
    const std::string& name() const { return name_; }

    // Receives what arrived and puts the rows into `state`; true when a new
    // row came.
    bool take(FlightState* state);
    // After a frame ran on `state`: sends the value the gauge asked for, if
    // it asked for one the rows do not give yet.
    void after_frame(const FlightState& state);
    // The frame that took the last rows is on the screen: one latency sample.
    void frame_shown();

    // For the title bar: "rows 1234 | 2 bad | no data for 3 s".
    std::string status() const;
    // The problems of the first bad rows, to print as they come.
    std::vector<std::string> take_new_problems();
    // The end of the run: rows, bad rows, latency median and 99th percentile, frame rate.
    std::string summary(int frames, double seconds);

private:
    UdpSocket in_, out_;
    bool sending_ = false;
    std::string name_;
    LiveFeed feed_;
    double taken_arrival_ = -1;   // arrival of the newest row taken, until its frame is shown
    double given_airspeed_ = 0;   // ap_airspeed as the rows last gave it
    bool airspeed_given_ = false;
    double sent_airspeed_ = -1, sent_at_ = -1e9;
    std::vector<double> latencies_ms_;
    int problems_printed_ = 0, bad_seen_ = 0;
};

// Seconds on the system's steady clock.
double steady_seconds();
