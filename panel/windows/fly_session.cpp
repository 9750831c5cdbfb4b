// fly_session.cpp - the gauges flown in real time in a window.
#include "panel/windows/fly_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <set>

#include "panel/core/display_mode.h"
#include "panel/core/mouse_dispatch.h"
#include "panel/core/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/flight_input.h"
#include "panel/windows/watchdog.h"

namespace fs = std::filesystem;

namespace {

// Playback speeds, times real time.
const double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
const char* const kSpeedNames[] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x"};
constexpr int kSpeedCount = 6;
constexpr int kHandCursor = 5;
constexpr int kRecordThreads = 2;

const char kPlaybackHelp[] =
    "Space: pause/resume | Left/Right: one frame back/on (paused) or one second (playing) | "
    "Home/End: first/last frame | +/-: speed (1/4x to 8x) | mouse: the gauge's own mouse areas | "
    "F12: save the frame as PNG | F1: hide/show these keys | Esc: quit";
const char kLiveHelp[] =
    "Left/Right: roll | Up/Down: nose down/up | PgUp/PgDn: speed +/-10 kt | "
    "H, S, A: selected heading, speed, altitude from the current ones | Space: pause/resume | "
    "mouse: the gauge's own mouse areas | F12: save the frame as PNG | F1: hide/show these keys | Esc: quit";

std::string stem_of(const std::string& path) { return fs::path(path).stem().string(); }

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

}  // namespace

FlySession::FlySession(const FlyOptions& options, GdiTextRasterizer* texts)
    : options_(options), texts_(texts), window_(this) {}

FlySession::~FlySession() = default;

int FlySession::prepare() {
    std::string error;
    if (playback()) {
        // Held whole, so that the window can seek; read and checked as render reads it.
        std::string text;
        const bool from_stdin = is_standard_input(options_.flight_file);
        const std::string name = from_stdin ? "standard input" : options_.flight_file;
        if (from_stdin) {
            char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
        } else {
            int frames = 0;
            bool timed = false;
            if (!check_flight(options_.flight_file, options_.fps, &frames, &timed, &error)) return error_exit(error);
            if (!read_text(options_.flight_file, &text, &error)) return error_exit(error);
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

    std::set<std::string> seen;
    for (const std::string& module : options_.modules) {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(module, ec);
        if (!seen.insert(ec ? module : canonical.string()).second)
            return error_exit(module + ": given twice (each module is loaded once)");
    }
    start_watchdog(options_.timeout);
    std::set<std::string> names;
    for (const std::string& module : options_.modules) {
        FlyGauge g;
        g.module = module;
        g.name = stem_of(module);
        if (!names.insert(g.name).second) g.name += "-" + std::to_string(gauges_.size() + 1);
        g.host = std::make_unique<ModuleHost>(texts_);
        if (!g.host->load(module, &error)) return error_exit(error);
        gauges_.push_back(std::move(g));
    }

    if (!options_.record_dir.empty()) {
        // Each gauge's folder held as render holds its --out folder.
        for (FlyGauge& g : gauges_) {
            g.record_dir = gauges_.size() == 1 ? options_.record_dir
                                               : (fs::path(options_.record_dir) / g.name).string();
            folders_.push_back(std::make_unique<OutputFolder>());
            std::string note;
            if (!folders_.back()->claim(g.record_dir, options_.force, &error, &note)) return error_exit(error);
            if (!note.empty()) std::fprintf(stderr, "panel: %s\n", note.c_str());
        }
    }

    std::vector<GaugeSize> sizes;
    for (const FlyGauge& g : gauges_) sizes.push_back(GaugeSize{g.host->plan().width, g.host->plan().height});
    const std::vector<GaugeRect> rects = lay_out_left_to_right(sizes, options_.scale);
    for (size_t i = 0; i < gauges_.size(); ++i) gauges_[i].rect = rects[i];

    int with_modes = 0;
    for (FlyGauge& g : gauges_) {
        g.host->install();
        const char* name = g.host->gauge().name;
        g.gauge_name = name ? std::string(name, strnlen(name, 64)) : "";
        std::vector<ModeClick> none;
        std::string why;
        if (!plan_mode_clicks(g.gauge_name, g.host->mouse_lists(), 0, &none, &why)) continue;
        g.mode = 0;  // every load starts in mode 0
        ++with_modes;
        if (options_.mode < 0) continue;
        // Right after its install, its host still serves the module's calls.
        if (!reach_display_mode(g.host->driver(), options_.mode, &why)) {
            for (FlyGauge& u : gauges_) u.host->uninstall();
            return error_exit(g.module + ": --mode " + std::to_string(options_.mode) + ": " + why);
        }
        g.mode = options_.mode;
    }
    if (options_.mode >= 0 && with_modes == 0) {
        for (FlyGauge& g : gauges_) g.host->uninstall();
        return error_exit("--mode " + std::to_string(options_.mode) + ": no gauge given has display modes");
    }
    return 0;
}

int FlySession::run() {
    std::string error;
    std::vector<GaugeRect> rects;
    for (const FlyGauge& g : gauges_) rects.push_back(g.rect);
    const GaugeSize size = bounding_size(rects);
    picture_ = Picture(size.width, size.height);
    start_dir_ = fs::current_path().string();
    if (!window_.open("panel fly", size.width, size.height, help_text(), &error)) {
        for (FlyGauge& g : gauges_) g.host->uninstall();
        return error_exit(error);
    }
    for (FlyGauge& g : gauges_) {
        if (g.record_dir.empty()) continue;
        const std::string dir = g.record_dir;
        g.recorder = std::make_unique<RenderQueue>(
            g.host->plan(), RenderOptions{options_.scene}, kRecordThreads,
            [this, dir](const FrameSnapshot& s, const Picture& picture) {
                std::string why;
                if (!batch_.add_png((fs::path(dir) / frame_name(s.frame)).string(), picture, &why)) {
                    std::lock_guard<std::mutex> lock(record_mutex_);
                    if (record_error_.empty()) record_error_ = why;
                }
            });
    }
    if (live_) {
        live_log_ = "# A live flight flown in panel fly (the approach's runway 27, course 274); one row a frame at " +
                    std::to_string(options_.fps) + " frames per second.\n# panel render MODULE.gau --flight THIS --fps " +
                    std::to_string(options_.fps) + " and the clicks listed at the end write the same frames again.\n";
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
        if (!options_.record_dir.empty()) live_log_ += line + "\n";
    }
    for (FlyGauge& g : gauges_) {
        g.host->run_frame(frame, state_.get(), &g.snapshot);
        if (!g.host->faults().empty()) stop_ = true;
        if (g.frame.width != g.host->plan().width) g.frame = Picture(g.host->plan().width, g.host->plan().height);
        render_frame(g.host->plan(), g.snapshot, RenderOptions{options_.scene}, &g.frame);
    }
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
    for (const FlyGauge& g : gauges_) place_scaled(g.frame, g.rect, &picture_);
    window_.show(picture_);
    if (options_.record_dir.empty()) return;
    for (FlyGauge& g : gauges_) {
        FrameSnapshot s = g.snapshot;
        s.frame = frames_recorded_;
        g.recorder->push(std::move(s));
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

const MouseArea* FlySession::area_at(const FlyGauge& g, int gx, int gy, bool right_button) const {
    std::string problem;
    for (const MouseArea* list : g.host->mouse_lists())
        if (const MouseArea* a = find_mouse_target(list, gx, gy, right_button ? kMouseRightSingle : kMouseLeftSingle, &problem))
            return a;
    return nullptr;
}

void FlySession::on_click(int x, int y, bool right_button) {
    for (FlyGauge& g : gauges_) {
        int gx = 0, gy = 0;
        if (!gauge_point(g.rect, GaugeSize{g.host->plan().width, g.host->plan().height}, x, y, &gx, &gy)) continue;
        const MouseArea* area = area_at(g, gx, gy, right_button);
        std::string what;
        if (!g.host->click(gx, gy, right_button, &what)) return;  // no area takes it: nothing happens
        if (g.mode >= 0) g.mode = mode_after_click(g.gauge_name, g.host->mouse_lists(), area, g.mode);
        // The frame the click comes before, as render's --click names it.
        const int before = live_ ? frames_run_ : (paused_ ? row_ : row_ + 1);
        click_log_ += (gauges_.size() > 1 ? "# " + g.name + ": " : "# ") + std::string("--click ") +
                      std::to_string(before) + ":" + std::to_string(gx) + "," + std::to_string(gy) +
                      (right_button ? ":right" : "") + "\n";
        note(g.name + " " + what);
        if (paused_) {
            // Paused, the current frame runs again to show what the click did.
            run_frame(live_ ? frames_run_ : row_);
            show();
        }
        update_title();
        return;
    }
}

bool FlySession::hand_cursor_at(int x, int y) {
    for (const FlyGauge& g : gauges_) {
        int gx = 0, gy = 0;
        if (!gauge_point(g.rect, GaugeSize{g.host->plan().width, g.host->plan().height}, x, y, &gx, &gy)) continue;
        std::string problem;
        for (const MouseArea* list : g.host->mouse_lists())
            if (const MouseArea* a = find_mouse_target(list, gx, gy, 0xFFFFFFFFu, &problem))
                return a->cursor == kHandCursor;
        return false;
    }
    return false;
}

void FlySession::save_picture() {
    const int frame = live_ ? frames_run_ - 1 : row_;
    char base[96];
    std::snprintf(base, sizeof base, "fly-%s-%05d", gauges_[0].name.c_str(), frame);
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
    std::string title = "panel fly: ";
    for (size_t i = 0; i < gauges_.size(); ++i) title += (i ? " + " : "") + gauges_[i].name;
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
    for (const FlyGauge& g : gauges_)
        if (g.mode >= 0) {
            title += " | mode " + std::to_string(g.mode);
            break;
        }
    if (paused_) title += " | paused";
    if (!note_.empty() && ticks_ <= note_until_) title += " | " + note_;
    window_.set_title(title);
}

std::string FlySession::help_text() const { return live_ ? kLiveHelp : kPlaybackHelp; }

int FlySession::finish() {
    for (FlyGauge& g : gauges_) g.host->uninstall();
    for (FlyGauge& g : gauges_)
        if (g.recorder) g.recorder->finish();
    int code = 0;
    for (const FlyGauge& g : gauges_)
        if (const int c = report_module_faults(*g.host)) code = c;
    if (code) {
        if (!options_.record_dir.empty()) std::fprintf(stderr, "panel: nothing recorded: the module misbehaved\n");
        return code;
    }
    std::string error;
    if (!record_error_.empty()) return error_exit(record_error_);
    if (!options_.record_dir.empty()) {
        for (const FlyGauge& g : gauges_) {
            std::string log;
            for (const std::string& e : g.host->log()) log += e + "\n";
            if (!batch_.add_text((fs::path(g.record_dir) / "events.log").string(), log, &error)) return error_exit(error);
        }
        if (live_) {
            if (!click_log_.empty()) live_log_ += "# the clicks, as render options:\n" + click_log_;
            if (!batch_.add_text((fs::path(options_.record_dir) / "flight.csv").string(), live_log_, &error))
                return error_exit(error);
        }
        if (!batch_.place(&error)) return error_exit(error);
        batch_.keep();
        for (auto& folder : folders_) folder->keep();
        std::printf("recorded %d frame%s to %s (%s to %s)%s\n", frames_recorded_, frames_recorded_ == 1 ? "" : "s",
                    options_.record_dir.c_str(), frame_name(0).c_str(), frame_name(frames_recorded_ - 1).c_str(),
                    live_ ? ", the live flight in flight.csv" : "");
    }
    for (const FlyGauge& g : gauges_) {
        if (g.host->unknown_tokens().empty()) continue;
        std::string names;
        for (uint32_t t : g.host->unknown_tokens()) {
            const char* n = name_of_token(t);
            names += " " + (n ? std::string(n) + " (" + hex(t) + ")" : hex(t));
        }
        std::fprintf(stderr, "panel: note: %s read variables the flight does not give, read as 0:%s\n", g.name.c_str(),
                     names.c_str());
    }
    return 0;
}
