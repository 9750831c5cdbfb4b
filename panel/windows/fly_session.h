// fly_session.h - a flight run live in the window: the gauges, the source
// of the frames (a file played back, or the live flight model flown from
// the keyboard: fly_source.h), the clock, the mouse, and what is kept (F12
// and --record).
//
// What the window shows, the gauges or an aircraft's panel, is a
// FlyDisplay (fly_display.h). Paused, nothing runs, except that a click
// that a mouse area takes runs the shown frame again, so that the window
// shows what the click did.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/options/command_options.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/frame_pool.h"
#include "panel/windows/fly_display.h"
#include "panel/windows/fly_source.h"
#include "panel/windows/fly_window.h"
#include "panel/windows/gdi_text.h"

// The options of panel fly (command_options.h: flight empty for the live
// flight, record empty for no recording) and the modules given.
struct FlyOptions : OptionValues {
    std::vector<std::string> modules;
};

class FlySession : private FlyWindowEvents, private FrameRunner {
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
    void on_hover(int x, int y, bool inside) override;
    void on_scale(double scale) override;
    // FrameRunner
    void run(int frame) override;
    void show() override;
    void note(const std::string& text) override;
    void pause() override { paused_ = true; }

    // Says again what a click under the mouse would do (after a click changed it).
    void refresh_hover();
    void save_picture();
    void update_title();
    // Uninstalls the gauges and completes or drops the recording; the exit code.
    int finish();

    FlyOptions options_;
    GdiTextRasterizer* texts_;
    std::unique_ptr<FrameSource> source_;
    std::unique_ptr<FlyDisplay> display_;
    FlyWindow window_;
    Picture picture_;
    bool stop_ = false;
    bool started_ = false;   // a frame has run: the picture can be drawn
    std::string hover_;      // what a click under the mouse would do
    int hover_x_ = 0, hover_y_ = 0;
    bool hovering_ = false;
    bool paused_ = false;
    std::string click_log_;  // the clicks as render options

    // What is kept.
    OutputFolders folders_;  // declared before the batch: released after it
    OutputBatch batch_;
    std::unique_ptr<FramePool> recorder_;  // writes the recorded frames
    int frames_recorded_ = 0;
    std::string start_dir_;
    std::string note_;
    int note_until_ = 0;  // in ticks
    int ticks_ = 0;
};
