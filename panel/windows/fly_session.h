// fly_session.h - a flight run live in the window: the gauges, the flight
// that drives them (a file played back, or the live flight model flown from
// the keyboard), the clock, the mouse, and what is kept (F12 and --record).
//
// What the window shows, the gauges or an aircraft's panel, is a
// FlyDisplay (fly_display.h).
//
// Played back, each flight row is run once, in order, while playing (at a
// higher speed every row in between too, so that the gauge sees what render
// shows it); a seek jumps to its row. Paused, nothing runs, except that a
// click that a mouse area takes runs the current row again, so that the
// window shows what the click did.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "flight_model/live_flight.h"
#include "panel/flights/flight.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/workers.h"
#include "panel/windows/fly_display.h"
#include "panel/windows/fly_window.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/panel_loader.h"
#include "panel/windows/watchdog.h"

// The options of panel fly (command_options.h: flight empty for the live
// flight, record empty for no recording) and the modules given.
struct FlyOptions : OptionValues {
    std::vector<std::string> modules;
};

class FlySession : private FlyWindowEvents {
public:
    FlySession(const FlyOptions& options, GdiTextRasterizer* texts);
    ~FlySession();

    // Loads the modules and the flight and prepares the output folder;
    // the exit code (kExitError, kExitUsage) with a message on failure, 0 when ready.
    int prepare();
    // Opens the window and runs until Escape, the window's close box, the
    // module's fault or an output error; the exit code.
    int run();

private:
    // FlyWindowEvents
    void on_key(unsigned key, bool down, bool repeat) override;
    void on_click(int x, int y, bool right_button) override;
    bool hand_cursor_at(int x, int y) override;

    bool playback() const { return !options_.flight.empty(); }
    int last_row() const { return flight_.rows - 1; }
    void tick();
    // Runs one frame of every gauge on the flight's current values.
    void run_frame(int frame);
    void play_row(int row);
    void jump_to_row(int row);
    void show();
    void save_picture();
    void update_title();
    std::string help_text() const;
    void note(const std::string& text);
    // Uninstalls the gauges and completes or drops the recording; the exit code.
    int finish();

    FlyOptions options_;
    GdiTextRasterizer* texts_;
    std::unique_ptr<FlyDisplay> display_;
    FlyWindow window_;
    Picture picture_;
    bool stop_ = false;

    // The flight file, or an empty one under the live flight.
    Flight flight_;
    std::unique_ptr<FlightState> state_;
    int row_ = 0;            // the row shown
    double position_ = 0.0;  // in rows, moves by speed_ a tick while playing
    int speed_index_ = 2;    // into kSpeeds
    bool paused_ = false;
    int frames_run_ = 0;

    // The live flight and what the keyboard holds.
    std::unique_ptr<flight_model::LiveFlight> live_;
    std::vector<uint32_t> live_tokens_;  // of flight_model::kRowVariables
    bool held_left_ = false, held_right_ = false, held_up_ = false, held_down_ = false;
    int speed_steps_ = 0;
    std::string live_log_;   // the live flight as a flight file, for --record
    std::string click_log_;  // the clicks as render options

    // What is kept.
    OutputFolders folders_;  // declared before the batch: released after it
    OutputBatch batch_;
    std::unique_ptr<Workers> recorder_;  // writes the recorded frames
    std::mutex record_mutex_;
    std::string record_error_;  // a recorder thread's first failure
    int frames_recorded_ = 0;
    std::string start_dir_;
    std::string note_;
    int note_until_ = 0;  // in ticks
    int ticks_ = 0;
};
