// fly_session.cpp - the gauges flown in real time in a window.
#include "panel/windows/fly_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <set>

#include "panel/flights/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/flight_input.h"
#include "panel/windows/fly_gauge_row.h"
#include "panel/windows/fly_live.h"
#include "panel/windows/fly_panel_screen.h"
#include "panel/windows/fly_playback.h"
#include "panel/windows/fly_rows.h"
#include "panel/windows/watchdog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecordThreads = 2;

const char kCommonHelp[] =
    "mouse: the gauge's own mouse areas | O: outline them | F11: full screen | F12: save the picture as PNG | "
    "F1: hide/show these keys | Esc: quit";

// Quoted only when it has a space, so that a path such as my panel.cfg stays one argument when the
// command is typed.
std::string argument(const std::string& s) { return s.find(' ') == std::string::npos ? s : '"' + s + '"'; }

// The panel render command that writes a live flight's frames again: every
// option of this run that changes what a frame shows.
std::string render_command(const FlyOptions& o) {
    // MODULE.gau and THIS are left for the user to fill in: the gauge file, and the flight file
    // this command is written into. Options still at their defaults are left out.
    std::string c = "panel render ";
    if (o.panel.panel.empty()) {
        c += "MODULE.gau";
    } else {
        c += "--panel " + argument(o.panel.panel);
        for (const std::string& g : o.panel.gauges) c += " --gauges " + argument(g);
        for (const std::string& w : o.panel.windows) c += " --window " + argument(w);
        if (o.panel.screen.width != ScreenSize{}.width || o.panel.screen.height != ScreenSize{}.height)
            c += " --screen " + std::to_string(o.panel.screen.width) + "x" + std::to_string(o.panel.screen.height);
    }
    c += " --flight THIS --fps " + std::to_string(o.fps);
    if (o.mode >= 0) c += " --mode " + std::to_string(o.mode);
    if (o.scene || o.panel.scene) c += " --scene";
    return c;
}

}  // namespace

// window_ gets this object for its callbacks, while source_ and display_ stay null until prepare()
// makes them; run() may therefore be called only after prepare() has returned 0.
FlySession::FlySession(const FlyOptions& options, GdiTextRasterizer* texts)
    : options_(options), texts_(texts), window_(this) {}

FlySession::~FlySession() = default;

// Returns 0 or the exit code. The order matters: the source is opened first, so a bad flight or
// address ends the run before a module is loaded; the record folders are known only once the
// display has loaded, and they are claimed before the gauges are installed. --live comes before
// --flight, and with neither the flight is flown from the keys of LiveSource.
int FlySession::prepare() {
    std::string error;
    if (!options_.live.empty())
        source_ = std::make_unique<RowsSource>(options_.live, options_.send, options_.fps, render_command(options_),
                                               !options_.record.empty());
    else if (options_.flight.empty())
        source_ = std::make_unique<LiveSource>(options_.fps, render_command(options_), !options_.record.empty());
    else
        source_ = std::make_unique<PlaybackSource>(options_.flight, options_.fps);
    if (!source_->open(&error)) return error_exit(error);

    // Started after the source is open, so the time spent reading a flight from standard input
    // doesn't count, but before any module is loaded.
    start_watchdog(options_.timeout);
    if (options_.panel.panel.empty())
        display_ = std::make_unique<GaugeRow>(options_.modules, options_.scene, texts_);
    else
        display_ = std::make_unique<PanelScreen>(options_.panel, texts_);
    if (!display_->load(&error)) return error_exit(error);

    if (!options_.record.empty()) {
        // The folder and each one below it held as render holds its --out folder.
        std::vector<std::string> notes;
        if (!folders_.claim(options_.record, display_->record_folders(), options_.force, &notes, &error))
            return error_exit(error);
        for (const std::string& n : notes) std::fprintf(stderr, "panel: %s\n", n.c_str());
    }
    if (!display_->install(options_.mode, &error)) return error_exit(error);
    return 0;
}

int FlySession::run() {
    std::string error;
    const PictureSize size = display_->size();
    // Kept for F12, whose pictures go here even if the current folder changes during the run.
    start_dir_ = utf8_name(fs::current_path());
    // --panel's size is --screen's; the window opens smaller where the screen has no room for it.
    const double scale = options_.panel.panel.empty() ? options_.scale : 1.0;
    if (!window_.open("panel fly", size.width, size.height, scale, source_->keys_help() + " | " + kCommonHelp,
                      &error)) {
        // prepare() has installed the gauges, so they are taken down here too; finish() isn't
        // reached on this path.
        display_->uninstall();
        return error_exit(error);
    }
    // Must exist before the source starts, because start() shows the first frame and show()
    // records it.
    if (!options_.record.empty())
        recorder_ = std::make_unique<FramePool>(kRecordThreads, "a recorded frame of " + std::to_string(size.width) +
                                                                    " x " + std::to_string(size.height) + " pixels");
    source_->start(*this);
    // Until here on_scale() and on_hover() can be called with no frame run yet; they look at this
    // flag and leave the drawing and the title alone.
    started_ = true;

    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    // In counts of the performance counter: at 10,000,000 counts a second and 30 frames per second
    // a period is about 333,333 counts.
    const double period = static_cast<double>(frequency.QuadPart) / options_.fps;
    double next = static_cast<double>(now.QuadPart) + period;
    while (window_.pump() && !stop_) {  // Escape, read by pump(), ends the loop before another tick runs
        QueryPerformanceCounter(&now);
        const double t = static_cast<double>(now.QuadPart);
        if (t >= next) {
            // Counted while paused too, so that a note in the title still runs out.
            ++ticks_;
            if (!paused_) source_->tick(*this);
            update_title();
            // Moves on from the time the tick was due, not from when it ran, so small delays don't
            // add up and the average rate holds.
            next += period;
            // next has already moved on by one period, so this takes a tick more than five periods
            // late, about 167 ms at 30 frames per second. The missed ticks are dropped; after a
            // shorter delay they run one after another without a wait.
            if (t - next > 4 * period) next = t + period;  // far behind (a stall): start the clock again
            continue;
        }
        // Rounded up: with 0.4 ms left, a wait of 0 would keep the loop spinning until the tick is
        // due.
        window_.wait(static_cast<int>(std::ceil((next - t) * 1000.0 / frequency.QuadPart)));
    }
    if (!window_.ended_from_outside().empty())
        std::fprintf(stderr, "panel: %s: the run ends as Escape ends it\n", window_.ended_from_outside().c_str());
    window_.close();
    return finish();
}

void FlySession::run(int frame) {
    // After a module's fault no frame runs (the run is ending); a key that
    // ends it (Escape) lets the tick under way finish its frame.
    if (display_->faulted()) return;
    // The state is asked for at each frame because PlaybackSource makes a new one when it jumps
    // back.
    display_->run_frame(frame, &source_->state());
    // Ends the loop in run() and not the caller, which may still show the picture.
    if (display_->faulted()) stop_ = true;
}

void FlySession::show() {
    display_->draw(&picture_);
    window_.show(picture_);
    if (!recorder_) return;
    // The two lists go together by index: picture i belongs in folder i, so the display must give
    // both in the same order and length.
    const std::vector<std::string> folders = display_->record_folders();
    const std::vector<const Picture*> pictures = display_->recorded_pictures();
    for (size_t i = 0; i < folders.size(); ++i) {
        // Numbered by the pictures recorded so far, starting at 0, so one shown frame has the same
        // file name in each folder.
        const std::string file = path_below(path_below(options_.record, folders[i]), frame_name(frames_recorded_));
        // The job holds its own copy of the picture, since the next frame is drawn while a worker
        // may still be encoding this one. It also uses this session's batch, so finish() ends the
        // recorder before it looks at the batch.
        recorder_->push([this, file, picture = *pictures[i]](Picture*) {
            std::string why;
            if (!batch_.add_png(file, picture, &why)) recorder_->fail(why);
        });
    }
    ++frames_recorded_;
    if (recorder_->failed()) stop_ = true;
}

void FlySession::on_key(unsigned key, bool down, bool repeat) {
    // Only the presses of these keys stop here; their releases go on to the source like any other
    // key.
    if (down) {
        switch (key) {
            case VK_ESCAPE:
                stop_ = true;
                return;
            case VK_F1:
                if (!repeat) window_.toggle_help();
                return;
            case VK_F12:
                if (!repeat) save_picture();
                return;
            case VK_F11:
                if (!repeat) window_.toggle_full_screen();
                return;
            case 'O':
                if (!repeat) window_.toggle_outlines();
                return;
            case VK_SPACE:
                if (repeat) return;
                // Pausing always works, resuming only when the source can play: on the last row of
                // a flight file Space leaves it paused.
                paused_ = !paused_ || !source_->can_play();
                update_title();
                return;
            default:
                break;
        }
    }
    source_->key(key, down, repeat, paused_, *this);
    if (down) update_title();
}

void FlySession::on_click(int x, int y, bool right_button) {
    // The frame the click comes before, as render's --click names it.
    const int before = source_->next_frame(paused_);
    std::string what, replay;
    if (!display_->click(x, y, right_button, before, &what, &replay)) return;  // no area takes it: nothing happens
    // Kept as a comment line, ready for finish_record() to put at the end of the flight file.
    click_log_ += "# " + replay + "\n";
    note(what);
    // The click may have changed the hint of the area under a mouse that hasn't moved.
    refresh_hover();
    if (paused_) {
        // Paused, the shown frame runs again to show what the click did.
        source_->run_again(*this);
        // show() also records the picture, which keeps the pictures in step with the rows that
        // RowsSource logs for frames run again.
        show();
    }
    update_title();
}

bool FlySession::hand_cursor_at(int x, int y) { return display_->hand_cursor_at(x, y); }

void FlySession::on_hover(int x, int y, bool inside) {
    hover_x_ = x;
    hover_y_ = y;
    hovering_ = inside;
    const std::string was = hover_;
    refresh_hover();
    // Mouse moves come often, so the title is set again only when the hint has changed.
    if (hover_ != was && started_) update_title();
}

void FlySession::refresh_hover() { hover_ = hovering_ ? display_->hint_at(hover_x_, hover_y_) : ""; }

void FlySession::on_scale(double scale) {
    // The scale goes to the display first, because areas() gives its outlines at the display's
    // current scale. picture_ is made anew at the window's new size for the drawing below.
    display_->set_scale(scale);
    picture_ = Picture(window_.picture_size().width, window_.picture_size().height);
    window_.set_outlines(display_->areas());
    if (!started_) return;
    // The frame shown, drawn again at the new scale; nothing runs and nothing more is recorded.
    display_->draw(&picture_);
    window_.show(picture_);
    update_title();
}

void FlySession::save_picture() {
    const int frame = source_->shown_frame();
    char base[96];
    std::snprintf(base, sizeof base, "fly-%s-%05d", display_->picture_stem().c_str(), frame);
    std::string name = std::string(base) + ".png";
    // If fly-panel-00045.png is taken, fly-panel-00045-2.png is tried next, then -3 and so on;
    // saving one paused frame twice gives two files.
    for (int n = 2; name_taken(path_below(start_dir_, name)) && n < 1000; ++n)
        name = std::string(base) + "-" + std::to_string(n) + ".png";
    std::string error;
    if (write_png(path_below(start_dir_, name), picture_, &error)) {
        note("saved " + name);
        std::fprintf(stderr, "panel: saved %s\n", path_below(start_dir_, name).c_str());
    } else {
        note(error);
        std::fprintf(stderr, "panel: %s\n", error.c_str());
    }
    update_title();
}

void FlySession::note(const std::string& text) {
    note_ = text;
    // Three seconds' worth of ticks: 90 at 30 frames per second.
    note_until_ = ticks_ + 3 * options_.fps;
}

void FlySession::update_title() {
    std::string title = "panel fly: " + display_->title() + " | " + source_->title();
    if (!display_->modes().empty()) title += " | " + display_->modes();
    if (paused_) title += " | paused";
    if (window_.scale() != 1) title += " | shown at " + std::to_string(static_cast<int>(std::lround(window_.scale() * 100))) + "%";
    if (!note_.empty() && ticks_ <= note_until_) title += " | " + note_;
    if (!hover_.empty()) title += " | " + hover_;
    window_.set_title(title);
}

// The gauges are taken down and the recorder finished before either is asked how it went. A
// module's fault is looked at first and decides the exit code, even if writing a picture failed as
// well.
int FlySession::finish() {
    display_->uninstall();
    if (recorder_) recorder_->finish();
    if (const int code = display_->report_faults()) {
        if (!options_.record.empty()) std::fprintf(stderr, "panel: nothing recorded: the module misbehaved\n");
        return code;
    }
    std::string error;
    if (recorder_ && recorder_->failed()) return error_exit(recorder_->failure());
    if (!options_.record.empty()) {
        for (const FlyText& log : display_->event_logs())
            if (!batch_.add_text(path_below(options_.record, log.file), log.text, &error))
                return error_exit(error);
        std::string said;
        if (!source_->finish_record(options_.record, click_log_, &batch_, &said, &error)) return error_exit(error);
        // Placed only when the pictures, the event logs and the flight file are all in the batch.
        // An error before this returns without either keep(), so the batch and the claimed folders
        // are not marked to stay.
        if (!batch_.place(&error)) return error_exit(error);
        batch_.keep();
        folders_.keep();
        // The folders the frames went to: DIR, or one for each gauge or window below it.
        std::string where;
        for (const std::string& f : display_->record_folders())
            where += (where.empty() ? "" : ", ") + path_below(options_.record, f);
        // The last name is frames_recorded_ - 1, which counts on start() having shown at least one
        // frame.
        std::printf("recorded %d frame%s to %s (%s to %s)%s\n", frames_recorded_, frames_recorded_ == 1 ? "" : "s",
                    where.c_str(), frame_name(0).c_str(), frame_name(frames_recorded_ - 1).c_str(), said.c_str());
    }
    // Under --live the rows decide what is given, and the first frames run before any came.
    if (options_.live.empty()) display_->note_unknown_variables();
    return 0;
}
