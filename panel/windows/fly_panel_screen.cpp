// fly_panel_screen.cpp - an aircraft's panel windows on their screen, live.
#include "panel/windows/fly_panel_screen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/mouse_dispatch.h"
#include "panel/drawing/scaling.h"
#include "panel/drawing/scene.h"
#include "panel/windows/command_line.h"
#include "panel/windows/fly_view.h"

namespace fs = std::filesystem;

// Shows the windows of a panel.cfg as they lie on a screen, cut down to the part of the screen
// they cover. load() places the windows, and set_scale() derives from these places what the window
// shows: the rectangles in shown_ and the resampled backgrounds. run_frame() fills snapshots_,
// from which draw() makes both the recorded pictures and the scaled view. For the mouse,
// window_at() and then area_at() lead from a picture point to a gauge's area. The vectors kept per
// window follow the order of panel_.windows, so one index serves them all.
bool PanelScreen::load(std::string* error) {
    if (!load_panel(options_, texts_, &panel_, error)) return false;
    // Each window where the layout puts it on the screen, cut to the screen.
    const GaugeRect screen{0, 0, options_.screen.width, options_.screen.height};
    // on_screen keeps whole windows, even those outside the screen, so that its indexes match
    // panel_.windows. shown holds just the visible parts and decides the picture's size.
    std::vector<GaugeRect> on_screen, shown;
    for (const LoadedWindow& w : panel_.windows) {
        const GaugeRect r{w.layout.screen_x, w.layout.screen_y, w.layout.width, w.layout.height};
        on_screen.push_back(r);
        // Cuts the window to the screen: one at x = -20 that is 300 wide has x0 = 0 and x1 = 280,
        // so 280 pixels count. A window wholly outside gets x1 <= x0 or y1 <= y0 and is left out.
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.width, screen.width), y1 = std::min(r.y + r.height, screen.height);
        if (x1 > x0 && y1 > y0) shown.push_back(GaugeRect{x0, y0, x1 - x0, y1 - y0});
    }
    if (shown.empty()) {
        *error = panel_.config.path + ": no window chosen lies on the " + std::to_string(screen.width) + " x " +
                 std::to_string(screen.height) + " screen";
        return false;
    }
    // The picture spans the visible parts and not the whole screen, so empty screen around the
    // windows takes no room.
    const GaugeRect all = enclosing(shown);
    std::string why;
    if (!picture_size_ok(all.width, all.height, &why)) {
        *error = panel_.config.path + ": the windows shown span " + std::to_string(all.width) + " x " +
                 std::to_string(all.height) + " pixels of the screen, which cannot be drawn: " + why +
                 " (--screen sets the pixels a design unit takes)";
        return false;
    }
    size_ = PictureSize{all.width, all.height};
    // Moves the windows from screen to picture coordinates. If the visible part starts at x = 100,
    // a window at 120 lands at 20. A window reaching past the left or top edge keeps a negative
    // position.
    for (GaugeRect r : on_screen) {
        r.x -= all.x;
        r.y -= all.y;
        windows_.push_back(r);
    }
    pictures_.resize(panel_.windows.size());
    // Fills shown_ and backgrounds_, which draw() and window_at() index by window, so both work
    // even if no other scale is ever set.
    set_scale(1);
    return true;
}

// Rebuilds everything from the places at scale 1, so earlier scales leave no rounding behind. The
// backgrounds are resampled here, once per change of scale, and not in every frame.
void PanelScreen::set_scale(double scale) {
    scale_ = scale;
    shown_.clear();
    backgrounds_.clear();
    for (size_t w = 0; w < windows_.size(); ++w) {
        shown_.push_back(scale == 1 ? windows_[w] : scaled_rect(windows_[w], scale));
        const LoadedWindow& lw = panel_.windows[w];
        // An empty picture tells draw() that there is no scaled background, either because scale 1
        // does not need one or because the window has none.
        backgrounds_.push_back(scale == 1 || lw.background.width == 0
                                   ? Picture()
                                   : resample(lw.background, shown_[w].width, shown_[w].height));
    }
}

// Gives, for example, "panel.cfg: Main + Radios"; a window without a title goes by its folder
// name.
std::string PanelScreen::title() const {
    std::string title = utf8_name(file_path(panel_.config.path).filename()) + ":";
    for (size_t w = 0; w < panel_.windows.size(); ++w) {
        const PanelWindow& c = *panel_.windows[w].config;
        title += (w ? " + " : " ") + (c.title.empty() ? LoadedPanel::folder_name(c) : c.title);
    }
    return title;
}

bool PanelScreen::install(int mode, std::string* error) { return panel_.gauges.install(mode, error); }

void PanelScreen::run_frame(int frame, FlightState* flight) { panel_.run_frame(frame, flight, &snapshots_); }

bool PanelScreen::faulted() const { return panel_.gauges.faulted(); }

void PanelScreen::draw(Picture* picture) {
    // Windows are placed in their order, so a later one covers an earlier one where they overlap.
    for (size_t w = 0; w < panel_.windows.size(); ++w) {
        // Made at the window's own size at every scale, since recorded_pictures() hands these out.
        pictures_[w] = panel_.draw(w, snapshots_);
        if (scale_ == 1) {
            place_scaled(pictures_[w], windows_[w], picture);  // the same size: a copy
            continue;
        }
        // The window at the scale shown: its background (or the outside view), then its gauges.
        const LoadedWindow& lw = panel_.windows[w];
        const GaugeRect& at = shown_[w];
        // A copy, because the gauges are drawn onto it and the kept background has to stay clean
        // for the next frame.
        Picture view = backgrounds_[w].width > 0 ? backgrounds_[w] : Picture(at.width, at.height);
        // The outside view takes its pitch and bank from the snapshot of the window's first gauge,
        // so a window without gauges cannot have one.
        if (backgrounds_[w].width == 0 && panel_.scene && !lw.gauges.empty()) {
            const FrameSnapshot& first = snapshots_[lw.gauges[0].in_set];
            draw_outside_view(first.pitch, first.bank, &view);
        }
        for (const LoadedGauge& g : lw.gauges) {
            // Relative to the window, without its place in the picture: view is the window alone,
            // and place_scaled() below moves it there.
            const GaugeRect own{g.rect.x, g.rect.y, g.rect.width, g.rect.height};
            draw_gauge_view(*g.host, snapshots_[g.in_set], scaled_rect(own, scale_), Behind::Window, texts_, &workers_,
                            &view);
        }
        place_scaled(view, at, picture);
    }
}

// Searches shown_, the rectangles draw() uses, and gives the point in the window's own pixels at
// scale 1. Just one window is returned, so a click does not fall through to a window underneath.
int PanelScreen::window_at(int x, int y, int* wx, int* wy) const {
    const int w = topmost_at(shown_, x, y);
    if (w < 0) return -1;
    const GaugeRect& at = shown_[static_cast<size_t>(w)];
    const GaugeRect& own = windows_[static_cast<size_t>(w)];
    gauge_point(at, GaugeSize{own.width, own.height}, x, y, wx, wy);
    return w;
}

// Takes a point of window w at scale 1. Gauges can overlap, so the hits are tried in turn until
// one has a mouse area there; a gauge without one lets the point through to the next. The outputs
// are set only when an area is returned.
const MouseArea* PanelScreen::area_at(size_t w, int wx, int wy, size_t* gauge, int* gx, int* gy) const {
    const LoadedWindow& lw = panel_.windows[w];
    for (const GaugeHit& hit : gauges_at(lw.layout, wx, wy)) {
        const size_t g = static_cast<size_t>(hit.gauge);
        if (const MouseArea* a = mouse_area_at(lw.gauges[g].host->mouse_lists(), hit.x, hit.y, 0xFFFFFFFFu)) {
            *gauge = g;
            *gx = hit.x;
            *gy = hit.y;
            return a;
        }
    }
    return nullptr;
}

std::vector<WindowOutline> PanelScreen::areas() const {
    std::vector<WindowOutline> out;
    for (size_t w = 0; w < panel_.windows.size(); ++w) {
        const LoadedWindow& lw = panel_.windows[w];
        for (const LoadedGauge& g : lw.gauges) {
            // Here the window's place is added before scaling, unlike in draw(), because outlines
            // are given in coordinates of the whole picture.
            const GaugeRect own{windows_[w].x + g.rect.x, windows_[w].y + g.rect.y, g.rect.width, g.rect.height};
            add_outlines(*g.host, scale_ == 1 ? own : scaled_rect(own, scale_), "", &out);
        }
    }
    return out;
}

std::string PanelScreen::hint_at(int x, int y) const {
    int wx = 0, wy = 0, gx = 0, gy = 0;
    size_t g = 0;
    const int w = window_at(x, y, &wx, &wy);
    // g, gx and gy can be used after this line, as area_at() has set them.
    if (w < 0 || !area_at(static_cast<size_t>(w), wx, wy, &g, &gx, &gy)) return "";
    const LoadedWindow& lw = panel_.windows[static_cast<size_t>(w)];
    // Two indexes are at work: g counts within the window, while in_set is the gauge's place in
    // the set of the whole panel, which knows the modes.
    return lw.gauges[g].line->module + " " +
           area_hint_at(*lw.gauges[g].host, gx, gy, panel_.gauges.mode(lw.gauges[g].in_set));
}

// *replay uses the window's point at scale 1, so it holds whatever size the window has. A left
// click at (12, 30) of a second window whose folder is "radios", before frame 40, gives "radios:
// --click 40:12,30".
bool PanelScreen::click(int x, int y, bool right_button, int frame, std::string* what, std::string* replay) {
    int wx = 0, wy = 0;
    const int w = window_at(x, y, &wx, &wy);
    if (w < 0) return false;
    const size_t wi = static_cast<size_t>(w);
    PanelClick taken;
    if (!panel_.click(wi, wx, wy, right_button, what, &taken)) return false;
    *what = LoadedPanel::folder_name(*panel_.windows[wi].config) + " " + *what;
    // render --panel's --click takes a point of the first window chosen.
    *replay = (wi == 0 ? "" : LoadedPanel::folder_name(*panel_.windows[wi].config) + ": ") + "--click " +
              std::to_string(frame) + ":" + std::to_string(wx) + "," + std::to_string(wy) +
              (right_button ? ":right" : "");
    return true;
}

bool PanelScreen::hand_cursor_at(int x, int y) const {
    int wx = 0, wy = 0, gx = 0, gy = 0;
    size_t g = 0;
    const int w = window_at(x, y, &wx, &wy);
    const MouseArea* a = w < 0 ? nullptr : area_at(static_cast<size_t>(w), wx, wy, &g, &gx, &gy);
    return a && a->cursor == kCursorHand;
}

std::string PanelScreen::modes() const { return panel_.gauges.modes_text(); }

void PanelScreen::uninstall() { panel_.gauges.uninstall(); }

// In the order of pictures_, so that each picture finds its folder.
std::vector<std::string> PanelScreen::record_folders() const {
    std::vector<std::string> folders;
    for (const LoadedWindow& w : panel_.windows) folders.push_back(LoadedPanel::folder_name(*w.config));
    return folders;
}

// The pictures are filled by draw(), so a frame has to be drawn before it is recorded. The
// pointers lead into pictures_, which the next draw() overwrites.
std::vector<const Picture*> PanelScreen::recorded_pictures() const {
    std::vector<const Picture*> pictures;
    for (const Picture& p : pictures_) pictures.push_back(&p);
    return pictures;
}

// One log for the whole panel, where GaugeRow keeps one per gauge.
std::vector<FlyText> PanelScreen::event_logs() const {
    std::string log;
    for (const std::string& e : panel_.events()) log += e + "\n";
    return {FlyText{"events.log", log}};
}

int PanelScreen::report_faults() const {
    const std::vector<std::string> faults = panel_.faults();
    for (const std::string& f : faults) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
    // However many faults were printed, the exit code is the same one.
    return faults.empty() ? 0 : kExitModuleFault;
}

void PanelScreen::note_unknown_variables() const {
    // The label is built from window and gauge together, so a note shows which window the gauge is
    // in.
    for (const LoadedWindow& w : panel_.windows)
        for (const LoadedGauge& g : w.gauges) ::note_unknown_variables(LoadedPanel::gauge_label(w, g), *g.host);
}
