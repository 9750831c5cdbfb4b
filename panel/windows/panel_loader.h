// panel_loader.h - an aircraft's panel loaded from its panel.cfg: every
// chosen window with its background and its gauges, one loaded module per
// gauge line (as the simulator loads each gauge), each drawn into the
// rectangle its line gives.
//
//   LoadedPanel panel;
//   if (!load_panel(options, &texts, &panel, &error)) ...
//   panel.run_frame(frame, &flight_state);        // every gauge, in order
//   Picture picture = panel.draw(0, snapshots);   // one window
//
// A module named by several gauge lines is loaded once by Windows: its
// gauges then share the module's data, as in the simulator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/options/command_options.h"
#include "panel/configs/panel_config.h"
#include "panel/drawing/scaling.h"
#include "engine/gauge_set.h"
#include "panel/windows/windows_gauge.h"

struct LoadedGauge {
    const GaugeLine* line = nullptr;
    std::string file;  // the module file it came from
    std::unique_ptr<ScaledTextRasterizer> texts;
    std::unique_ptr<WindowsGauge> host;
    GaugePlace rect;
    size_t in_set = 0;  // its index in LoadedPanel::gauges
};

struct LoadedWindow {
    const PanelWindow* config = nullptr;
    std::string background_file;  // empty: none
    PictureSize background_size;         // its own size
    Picture background;           // at the window's size
    double design_width = 0, design_height = 0;
    WindowLayout layout;
    std::vector<LoadedGauge> gauges;
};

// The gauge of a window that took a click: its index in the window's
// gauges, the gauge point clicked and the mouse area that took it.
struct PanelClick {
    size_t gauge = 0;
    int x = 0, y = 0;
    const MouseArea* area = nullptr;
};

// One frame's snapshots, one per gauge in the order of LoadedPanel::gauges
// (LoadedGauge::in_set).
using PanelSnapshots = std::vector<FrameSnapshot>;

// "sticks out of the window (W x H) by N pixels on the right, M below: the
// part outside is not drawn", or "" for a gauge inside its window.
std::string outside_window(const LoadedWindow& w, const LoadedGauge& g);

class LoadedPanel {
public:
    PanelConfig config;
    std::vector<std::string> folders;  // searched for modules
    std::vector<LoadedWindow> windows;
    // Every gauge of every window, in order: installed, run and clicked
    // through it, one display mode per module.
    GaugeSet gauges{"of the chosen windows"};
    bool scene = false;

    // Runs every gauge of every window one frame.
    void run_frame(int frame, FlightState* flight, PanelSnapshots* out);
    // Window `w` as the frame shows it, into *picture: its pixels are drawn
    // over where it has the window's size, so that a worker drawing frame
    // after frame allocates nothing.
    void draw(size_t w, const PanelSnapshots& snapshots, Picture* picture) const;
    Picture draw(size_t w, const PanelSnapshots& snapshots) const {
        Picture picture;
        draw(w, snapshots, &picture);
        return picture;
    }
    // A click at pixel (x, y) of window `w`, to the topmost gauge whose
    // mouse area takes it; false with *what saying why none did. *taken,
    // when asked for, tells which gauge and area took it.
    bool click(size_t w, int x, int y, bool right_button, std::string* what, PanelClick* taken = nullptr);
    // The faults of every gauge's module, each naming its gauge line.
    std::vector<std::string> faults() const;
    std::vector<std::string> events() const;
    // "window-00"
    static std::string folder_name(const PanelWindow& w);
    // "window-00 gauge01 (qelmora)"
    static std::string gauge_label(const LoadedWindow& w, const LoadedGauge& g);
};

bool load_panel(const PanelOptions& options, TextRasterizer* texts, LoadedPanel* panel, std::string* error);

// The --panel branches of render and info.
int render_panel(const std::vector<std::string>& args);
int info_panel(const std::vector<std::string>& args);
