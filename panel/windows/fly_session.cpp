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
#include "panel/windows/fly_panel_screen.h"
#include "panel/windows/watchdog.h"

namespace fs = std::filesystem;

namespace {

// Playback speeds, times real time.
const double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
const char* const kSpeedNames[] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x"};
constexpr int kSpeedCount = 6;
constexpr int kRecordThreads = 2;

const char kPlaybackHelp[] =
    "Space: pause/resume | Left/Right: one frame back/on (paused) or one second (playing) | "
    "Home/End: first/last frame | +/-: speed (1/4x to 8x) | mouse: the gauge's own mouse areas | "
    "F12: save the frame as PNG | F1: hide/show these keys | Esc: quit";
const char kLiveHelp[] =
    "Left/Right: roll | Up/Down: nose down/up | PgUp/PgDn: speed +/-10 kt | "
    "H, S, A: selected heading, speed, altitude from the current ones | Space: pause/resume | "
    "mouse: the gauge's own mouse areas | F12: save the frame as PNG | F1: hide/show these keys | Esc: quit";

std::string full_number(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

std::string argument(const std::string& s) { return s.find(' ') == std::string::npos ? s : '"' + s + '"'; }

// The panel render command that writes a live flight's frames again: every
// option of this run that changes what a frame shows.
std::string render_command(const FlyOptions& o) {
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

FlySession::FlySession(const FlyOptions& options, GdiTextRasterizer* texts)
    : options_(options), texts_(texts), window_(this) {}

FlySession::~FlySession() = default;

int FlySession::prepare() {
    std::string error;
    if (playback()) {
        // Held whole, so that the window can seek; read and checked as render reads it.
        std::string text;
        const bool from_stdin = is_standard_input(options_.flight);
        const std::string name = from_stdin ? "standard input" : options_.flight;
        if (from_stdin) {
            char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
        } else {
            int frames = 0;
            bool timed = false;
            if (!check_flight(options_.flight, options_.fps, &frames, &timed, &error)) return error_exit(error);
            if (!read_text(options_.flight, &text, &error)) return error_exit(error);
        }
        if (!parse_flight(text, name, &flight_, &error, FlightOptions{options_.fps})) return error_exit(error);
        if (from_stdin)
            for (const std::string& note : flight_.notes) std::fprintf(stderr, "panel: %s\n", note.c_str());
        if (flight_.rows == 0) return error_exit(name + ": the flight has no rows (no frames to run)");
    } else {
        live_ = std::make_unique<flight_model::LiveFlight>(1.0 / options_.fps);
        for (int i = 0; i < flight_model::kRowVariableCount; ++i) {
            uint32_t token = 0;
            token_for_column(flight_model::kRowVariables[i].name, &token);
            live_tokens_.push_back(token);
        }
    }
    state_ = std::make_unique<FlightState>(flight_);

    start_watchdog(options_.timeout);
    if (options_.panel.panel.empty())
        display_ = std::make_unique<GaugeRow>(options_.modules, options_.scale, options_.scene, texts_);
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
    picture_ = Picture(size.width, size.height);
    start_dir_ = fs::current_path().string();
    if (!window_.open("panel fly", size.width, size.height, help_text(), &error)) {
        display_->uninstall();
        return error_exit(error);
    }
    if (!options_.record.empty()) recorder_ = std::make_unique<Workers>(kRecordThreads);
    if (live_) {
        live_log_ = "# A live flight flown in panel fly (the approach's runway 27, course 274); one row a frame at " +
                    std::to_string(options_.fps) + " frames per second.\n# " + render_command(options_) +
                    " and the clicks listed at the end write the same frames again.\n";
        for (int i = 0; i < flight_model::kRowVariableCount; ++i)
            live_log_ += std::string(i ? "," : "") + flight_model::kRowVariables[i].name;
        live_log_ += "\n";
        run_frame(0);
    } else {
        play_row(0);
    }
    show();

    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const double period = static_cast<double>(frequency.QuadPart) / options_.fps;
    double next = static_cast<double>(now.QuadPart) + period;
    while (!stop_ && window_.pump()) {
        QueryPerformanceCounter(&now);
        const double t = static_cast<double>(now.QuadPart);
        if (t >= next) {
            tick();
            next += period;
            if (t - next > 4 * period) next = t + period;  // far behind (a stall): start the clock again
            continue;
        }
        window_.wait(static_cast<int>(std::ceil((next - t) * 1000.0 / frequency.QuadPart)));
    }
    window_.close();
    return finish();
}

void FlySession::tick() {
    ++ticks_;
    if (playback()) {
        if (!paused_) {
            position_ += kSpeeds[speed_index_];
            const int target = std::min(last_row(), static_cast<int>(std::floor(position_)));
            const bool moved = target > row_;
            while (row_ < target && !stop_) play_row(row_ + 1);
            if (moved) show();
            if (row_ == last_row()) {
                paused_ = true;
                note("the end of the flight");
            }
        }
    } else if (!paused_) {
        flight_model::PilotInput input;
        input.roll = (held_right_ ? 1 : 0) - (held_left_ ? 1 : 0);
        input.pitch = (held_down_ ? 1 : 0) - (held_up_ ? 1 : 0);
        input.speed_steps = speed_steps_;
        speed_steps_ = 0;
        live_->step(input);
        run_frame(frames_run_);
        show();
    }
    update_title();
}

void FlySession::run_frame(int frame) {
    if (live_) {
        const flight_model::FlightRow row = live_->row();
        std::string line;
        for (int i = 0; i < flight_model::kRowVariableCount; ++i) {
            const double v = row.*flight_model::kRowVariables[i].value;
            state_->set(live_tokens_[i], v);
            line += (i ? "," : "") + full_number(v);
        }
        if (!options_.record.empty()) live_log_ += line + "\n";
    }
    display_->run_frame(frame, state_.get());
    if (display_->faulted()) stop_ = true;
    // The simulation carries out the gauge's event: the live flight takes the selected airspeed it set.
    if (live_) live_->set_selected_airspeed(state_->value(var_token::ap_airspeed));
    ++frames_run_;
}

void FlySession::play_row(int row) {
    state_->apply_row(row);
    row_ = row;
    run_frame(row);
}

void FlySession::jump_to_row(int row) {
    row = std::clamp(row, 0, last_row());
    if (row < row_) {
        // Back: the values as the rows up to it leave them.
        state_ = std::make_unique<FlightState>(flight_);
        for (int r = 0; r < row; ++r) state_->apply_row(r);
    } else {
        for (int r = row_ + 1; r < row; ++r) state_->apply_row(r);
    }
    play_row(row);
    position_ = row;
    show();
}

void FlySession::show() {
    display_->draw(&picture_);
    window_.show(picture_);
    if (!recorder_) return;
    const std::vector<std::string> folders = display_->record_folders();
    const std::vector<const Picture*> pictures = display_->recorded_pictures();
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string file = (fs::path(options_.record) / folders[i] / frame_name(frames_recorded_)).string();
        recorder_->push([this, file, picture = *pictures[i]] {
            std::string why;
            if (!batch_.add_png(file, picture, &why)) {
                std::lock_guard<std::mutex> lock(record_mutex_);
                if (record_error_.empty()) record_error_ = why;
            }
        });
    }
    ++frames_recorded_;
    std::lock_guard<std::mutex> lock(record_mutex_);
    if (!record_error_.empty()) stop_ = true;
}

void FlySession::on_key(unsigned key, bool down, bool repeat) {
    if (live_) {
        // The controls the live flight reads while they are held.
        switch (key) {
            case VK_LEFT: held_left_ = down; return;
            case VK_RIGHT: held_right_ = down; return;
            case VK_UP: held_up_ = down; return;
            case VK_DOWN: held_down_ = down; return;
            default: break;
        }
    }
    if (!down) return;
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
        case VK_SPACE:
            if (repeat) return;
            paused_ = !paused_;
            if (!paused_) position_ = row_;
            if (playback() && !paused_ && row_ == last_row()) paused_ = true;
            break;
        default:
            break;
    }
    if (live_) {
        switch (key) {
            case VK_PRIOR: ++speed_steps_; break;
            case VK_NEXT: --speed_steps_; break;
            case 'H': live_->select_heading(); note("selected heading set"); break;
            case 'S': live_->select_airspeed(); note("selected speed set"); break;
            case 'A': live_->select_altitude(); note("selected altitude set"); break;
            default: break;
        }
    } else {
        switch (key) {
            case VK_RIGHT:
                if (!paused_) jump_to_row(row_ + options_.fps);
                else if (row_ < last_row()) {
                    play_row(row_ + 1);
                    position_ = row_;
                    show();
                }
                break;
            case VK_LEFT:
                if (!paused_) jump_to_row(row_ - options_.fps);
                else if (row_ > 0) jump_to_row(row_ - 1);
                break;
            case VK_HOME: jump_to_row(0); break;
            case VK_END: jump_to_row(last_row()); break;
            case VK_ADD:
            case VK_OEM_PLUS: speed_index_ = std::min(kSpeedCount - 1, speed_index_ + 1); break;
            case VK_SUBTRACT:
            case VK_OEM_MINUS: speed_index_ = std::max(0, speed_index_ - 1); break;
            default: break;
        }
    }
    update_title();
}

void FlySession::on_click(int x, int y, bool right_button) {
    // The frame the click comes before, as render's --click names it.
    const int before = live_ ? frames_run_ : (paused_ ? row_ : row_ + 1);
    std::string what, replay;
    if (!display_->click(x, y, right_button, before, &what, &replay)) return;  // no area takes it: nothing happens
    click_log_ += "# " + replay + "\n";
    note(what);
    if (paused_) {
        // Paused, the current frame runs again to show what the click did.
        run_frame(live_ ? frames_run_ : row_);
        show();
    }
    update_title();
}

bool FlySession::hand_cursor_at(int x, int y) { return display_->hand_cursor_at(x, y); }

void FlySession::save_picture() {
    const int frame = live_ ? frames_run_ - 1 : row_;
    char base[96];
    std::snprintf(base, sizeof base, "fly-%s-%05d", display_->picture_stem().c_str(), frame);
    std::string name = std::string(base) + ".png";
    for (int n = 2; fs::exists(fs::path(start_dir_) / name) && n < 1000; ++n)
        name = std::string(base) + "-" + std::to_string(n) + ".png";
    std::string error;
    if (write_png((fs::path(start_dir_) / name).string(), picture_, &error)) {
        note("saved " + name);
        std::fprintf(stderr, "panel: saved %s\n", (fs::path(start_dir_) / name).string().c_str());
    } else {
        note(error);
        std::fprintf(stderr, "panel: %s\n", error.c_str());
    }
    update_title();
}

void FlySession::note(const std::string& text) {
    note_ = text;
    note_until_ = ticks_ + 3 * options_.fps;
}

void FlySession::update_title() {
    std::string title = "panel fly: " + display_->title();
    const int frame = live_ ? frames_run_ - 1 : row_;
    if (live_) {
        const flight_model::Aircraft& a = live_->aircraft();
        title += " | live | frame " + std::to_string(frame) + " | " + printed("%.1f s", frame / double(options_.fps)) +
                 " | " + printed("%.0f kt", a.airspeed_kt) + printed(" %.0f ft", a.altitude_ft) +
                 printed(" heading %03.0f", std::fmod(std::round(a.heading_deg), 360.0)) +
                 printed(" bank %.0f", std::fabs(a.bank_deg)) + (a.bank_deg > 0.5 ? " R" : a.bank_deg < -0.5 ? " L" : "");
    } else {
        title += " | frame " + std::to_string(frame) + " of " + std::to_string(last_row()) + " | " +
                 printed("%.1f s", frame / double(options_.fps)) + " | " + kSpeedNames[speed_index_];
    }
    if (!display_->modes().empty()) title += " | " + display_->modes();
    if (paused_) title += " | paused";
    if (!note_.empty() && ticks_ <= note_until_) title += " | " + note_;
    window_.set_title(title);
}

std::string FlySession::help_text() const { return live_ ? kLiveHelp : kPlaybackHelp; }

int FlySession::finish() {
    display_->uninstall();
    if (recorder_) recorder_->finish();
    if (const int code = display_->report_faults()) {
        if (!options_.record.empty()) std::fprintf(stderr, "panel: nothing recorded: the module misbehaved\n");
        return code;
    }
    std::string error;
    if (!record_error_.empty()) return error_exit(record_error_);
    if (!options_.record.empty()) {
        for (const FlyText& log : display_->event_logs())
            if (!batch_.add_text((fs::path(options_.record) / log.file).string(), log.text, &error))
                return error_exit(error);
        if (live_) {
            if (!click_log_.empty()) live_log_ += "# the clicks, as render options:\n" + click_log_;
            if (!batch_.add_text((fs::path(options_.record) / "flight.csv").string(), live_log_, &error))
                return error_exit(error);
        }
        if (!batch_.place(&error)) return error_exit(error);
        batch_.keep();
        folders_.keep();
        // The folders the frames went to: DIR, or one for each gauge or window below it.
        std::string where;
        for (const std::string& f : display_->record_folders())
            where += (where.empty() ? "" : ", ") + path_below(options_.record, f);
        std::printf("recorded %d frame%s to %s (%s to %s)%s\n", frames_recorded_, frames_recorded_ == 1 ? "" : "s",
                    where.c_str(), frame_name(0).c_str(), frame_name(frames_recorded_ - 1).c_str(),
                    live_ ? ", the live flight in flight.csv" : "");
    }
    display_->note_unknown_variables();
    return 0;
}
