// fly_rows.h - panel fly's frames from the rows a simulator sends over UDP
// (--live udp:PORT; panel/live/live_rows.h): one frame a tick, each taking
// the rows that arrived since the frame before (a frame without one holds
// the last). The gauge's selected-airspeed event goes back to the simulator
// as the row "ap_airspeed=VALUE" (--send). The title counts the rows and the
// bad ones and says "no data for N s" when they stop; the first bad rows are
// printed. With --record the frames' values are kept as flight.csv, one row
// a frame, which render turns into the same frames. At the end it prints the
// time from a row's arrival to the frame that shows it.
#pragma once

#include <string>
#include <vector>

#include "panel/flights/flight.h"
#include "panel/live/live_rows.h"
#include "panel/live/udp_socket.h"
#include "panel/windows/fly_source.h"

class RowsSource : public FrameSource {
public:
    // `source`: "udp:PORT" or "udp:ADDRESS:PORT"; `send_to` the same or
    // empty; `render_command` and `record` as for LiveSource.
    RowsSource(std::string source, std::string send_to, int fps, std::string render_command, bool record)
        : source_(std::move(source)), send_to_(std::move(send_to)), fps_(fps),
          render_command_(std::move(render_command)), record_(record) {}
    ~RowsSource() override;

    bool open(std::string* error) override;
    FlightState& state() override { return state_; }
    void start(FrameRunner& frames) override;
    void tick(FrameRunner& frames) override;
    void run_again(FrameRunner& frames) override { run_frame(frames); }
    void key(unsigned, bool, bool, bool, FrameRunner&) override {}
    int shown_frame() const override { return frames_run_ - 1; }
    int next_frame(bool) const override { return frames_run_; }
    std::string title() const override;
    std::string keys_help() const override;
    bool finish_record(const std::string& dir, const std::string& clicks, OutputBatch* batch, std::string* said,
                       std::string* error) override;

private:
    // Runs the next frame on the values the rows left, then sends what the gauge asked for.
    void run_frame(FrameRunner& frames);
    void send_requests();
    void print_new_problems();

    std::string source_, send_to_;
    int fps_;
    std::string render_command_;
    bool record_;
    UdpSocket in_, out_;
    bool sending_ = false;
    std::string name_;  // "udp:127.0.0.1:5700"
    LiveFeed feed_;
    FlightState state_;
    int frames_run_ = 0;
    double started_ = 0, last_frame_at_ = 0;  // when the first and the last frame ran
    double taken_arrival_ = -1;  // arrival of the newest row taken, until its frame is shown
    double given_airspeed_ = 0;  // ap_airspeed as the rows last gave it
    bool airspeed_given_ = false;
    double sent_airspeed_ = -1, sent_at_ = -1e9;
    std::vector<double> latencies_ms_;
    int problems_printed_ = 0, bad_seen_ = 0;
    std::vector<uint32_t> columns_;  // of flight.csv: every flight variable
    std::string log_;                // flight.csv, for --record
};
