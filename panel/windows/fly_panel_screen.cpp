// fly_panel_screen.cpp - an aircraft's panel windows on their screen, live.
#include "panel/windows/fly_panel_screen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/mouse_dispatch.h"
#include "panel/windows/command_line.h"

namespace fs = std::filesystem;

bool PanelScreen::load(std::string* error) {
    if (!load_panel(options_, texts_, &panel_, error)) return false;
    // Each window where the layout puts it on the screen, cut to the screen.
    const GaugeRect screen{0, 0, options_.screen.width, options_.screen.height};
    std::vector<GaugeRect> on_screen, shown;
    for (const LoadedWindow& w : panel_.windows) {
        const GaugeRect r{w.layout.screen_x, w.layout.screen_y, w.layout.width, w.layout.height};
        on_screen.push_back(r);
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.width, screen.width), y1 = std::min(r.y + r.height, screen.height);
        if (x1 > x0 && y1 > y0) shown.push_back(GaugeRect{x0, y0, x1 - x0, y1 - y0});
    }
    if (shown.empty()) {
        *error = panel_.config.path + ": no window chosen lies on the " + std::to_string(screen.width) + " x " +
                 std::to_string(screen.height) + " screen";
        return false;
    }
    const GaugeRect all = enclosing(shown);
    size_ = PictureSize{all.width, all.height};
    for (GaugeRect r : on_screen) {
        r.x -= all.x;
        r.y -= all.y;
        windows_.push_back(r);
    }
    pictures_.resize(panel_.windows.size());
    return true;
}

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
    for (size_t w = 0; w < panel_.windows.size(); ++w) {
        pictures_[w] = panel_.draw(w, snapshots_);
        place_scaled(pictures_[w], windows_[w], picture);  // the same size: a copy
    }
}

bool PanelScreen::click(int x, int y, bool right_button, int frame, std::string* what, std::string* replay) {
    const int w = topmost_at(windows_, x, y);
    if (w < 0) return false;
    const size_t wi = static_cast<size_t>(w);
    const int wx = x - windows_[wi].x, wy = y - windows_[wi].y;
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
    const int w = topmost_at(windows_, x, y);
    if (w < 0) return false;
    const LoadedWindow& lw = panel_.windows[static_cast<size_t>(w)];
    for (const GaugeHit& hit : gauges_at(lw.layout, x - windows_[static_cast<size_t>(w)].x, y - windows_[static_cast<size_t>(w)].y))
        if (const MouseArea* a = mouse_area_at(lw.gauges[static_cast<size_t>(hit.gauge)].host->mouse_lists(), hit.x, hit.y, 0xFFFFFFFFu))
            return a->cursor == kCursorHand;
    return false;
}

std::string PanelScreen::modes() const { return panel_.gauges.modes_text(); }

void PanelScreen::uninstall() { panel_.gauges.uninstall(); }

std::vector<std::string> PanelScreen::record_folders() const {
    std::vector<std::string> folders;
    for (const LoadedWindow& w : panel_.windows) folders.push_back(LoadedPanel::folder_name(*w.config));
    return folders;
}

std::vector<const Picture*> PanelScreen::recorded_pictures() const {
    std::vector<const Picture*> pictures;
    for (const Picture& p : pictures_) pictures.push_back(&p);
    return pictures;
}

std::vector<FlyText> PanelScreen::event_logs() const {
    std::string log;
    for (const std::string& e : panel_.events()) log += e + "\n";
    return {FlyText{"events.log", log}};
}

int PanelScreen::report_faults() const {
    const std::vector<std::string> faults = panel_.faults();
    for (const std::string& f : faults) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
    return faults.empty() ? 0 : kExitModuleFault;
}

void PanelScreen::note_unknown_variables() const {
    for (const LoadedWindow& w : panel_.windows)
        for (const LoadedGauge& g : w.gauges) ::note_unknown_variables(LoadedPanel::gauge_label(w, g), *g.host);
}
