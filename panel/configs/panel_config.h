// panel_config.h - an aircraft's panel.cfg: its windows, their gauges, and
// where each gauge lies on the screen.
//
// The file is read as the simulator's own files are written: [sections]
// and keys in any case, comments from "//" or ";" to the end of the line,
// spaces around commas, gauge lines in any order of their numbers.
// [Window Titles] lists the windows (Window00=Main Panel, ...); each
// [WindowNN] section gives its background file=, design size size_mm=W[,H],
// position=, window_pos=, window_size=, window_size_ratio=, visible=,
// ident= and its gauges, gaugeNN=module!gauge, x, y[, w[, h]] in design
// units. Keys and sections we do not use are listed in `unused` (shown
// with --verbose); things that change what is drawn in `warnings`.
//
//   PanelConfig config;
//   std::string error;
//   if (!parse_panel_config(text, "panel.cfg", &config, &error)) ...error names file:line...
//
// Sizes. A window's design size is size_mm (W, or W,H), its height taken
// from the background's proportions when only W is given (from the
// screen's when there is no background either); without size_mm it is the
// background's size in pixels. The first window listed spans the screen's
// width; every window keeps that window's design-unit scale, times its
// window_size_ratio, unless window_size= gives its size as fractions of
// the screen. A gauge line without a width draws the gauge at its own size
// in design units; with a width only, its height keeps the gauge's
// proportions.
#pragma once

#include <string>
#include <vector>

#include "panel/drawing/picture.h"

struct GaugeLine {
    int number = 0;        // NN of gaugeNN
    int line = 0;          // in the file, from 1
    std::string module;    // before the '!'
    std::string gauge;     // after it; empty: the module's first gauge
    double x = 0, y = 0;   // design units
    double width = 0;      // 0: not given
    double height = 0;     // 0: not given
};

struct PanelWindow {
    int number = 0;        // NN of WindowNN
    int line = 0;          // of its [WindowNN] section
    std::string title;     // from [Window Titles]
    std::string file;      // background bitmap, relative to the panel folder; may be empty
    int file_line = 0;
    double size_width = 0, size_height = 0;  // size_mm; 0: not given
    int size_line = 0;
    int position = 0;      // 0..8: upper left, upper centre, ..., lower right
    bool has_window_pos = false;
    double pos_x = 0, pos_y = 0;  // window_pos, fractions of the screen
    bool has_window_size = false;
    double size_x = 0, size_y = 0;  // window_size, fractions of the screen
    double size_ratio = 1;
    bool visible = true;
    std::string ident;
    std::vector<GaugeLine> gauges;  // in number order
};

struct PanelConfig {
    std::string path;
    std::vector<PanelWindow> windows;  // in the order of [Window Titles]
    std::vector<std::string> warnings;
    std::vector<std::string> unused;
};

bool parse_panel_config(const std::string& text, const std::string& path, PanelConfig* out, std::string* error);

// The window that --window SELECTOR names: its number ("1", "01") or its
// ident (any case); null when none.
const PanelWindow* find_window(const PanelConfig& config, const std::string& selector);

// Where to look for MODULE.gau: --gauges folders when given, else
// PANEL_FOLDER/../../../Gauges (SIM/Gauges for an installed aircraft's
// SIM/Aircraft/NAME/panel), named as the panel is, and the current folder (".").
std::vector<std::string> gauge_folders(const std::string& panel_path, const std::vector<std::string>& given);
// A folder of gauge_folders() as a message says it ("the current folder" for ".").
std::string gauge_folder_text(const std::string& folder);

// The file MODULE.gau (any case) in the first folder holding it; false with
// *error "FILE:LINE: module 'x' not found: no x.gau in A, B".
bool find_module_file(const std::string& module, const std::vector<std::string>& folders, const std::string& where,
                      std::string* path, std::string* error);

struct ScreenSize {
    int width = 1024, height = 768;
};

// A window's design size; false with *error when it has neither size_mm
// nor a background (background.width 0: none).
bool design_size(const PanelConfig& config, const PanelWindow& w, PictureSize background, ScreenSize screen, double* width,
                 double* height, std::string* error);

struct GaugePlace {
    int x = 0, y = 0, width = 0, height = 0;  // window pixels
    double scale_x = 1, scale_y = 1;          // window pixels per gauge pixel
};

struct WindowLayout {
    int width = 0, height = 0;  // pixels
    int screen_x = 0, screen_y = 0;
    double scale = 1;           // pixels per design unit
    std::vector<GaugePlace> gauges;  // one per gauge line
};

// Lays out window `w` on the screen, whose first window has the design
// width `reference_width`; `native` holds each gauge's own size, in the
// order of w.gauges. False with *error for a gauge rectangle out of range.
bool layout_window(const PanelConfig& config, const PanelWindow& w, double design_width, double design_height,
                   double reference_width, ScreenSize screen, const std::vector<PictureSize>& native, WindowLayout* out,
                   std::string* error);

// The gauge a click at window pixel (x, y) lands on, topmost first, and the
// gauge point under it: every gauge whose rectangle holds the point, later
// (drawn over) ones first.
struct GaugeHit {
    int gauge;
    int x, y;
};
std::vector<GaugeHit> gauges_at(const WindowLayout& layout, int x, int y);
