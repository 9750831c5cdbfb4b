// display_mode.h - bringing a gauge to a display mode before its first
// frame, by clicking its own mode and stow areas as a pilot would.
//
// Every load starts in mode 0 (on the HUD: only the combiner frame). The
// gauges with display modes are listed by their descriptor name, with where
// their mode-cycle and stow areas stand in the mouse-area list, which button
// each takes and what a click does to the mode. The clicks go through the
// mouse-area lists like any other click, at the middle of each area.
//
// Every command that runs a gauge uses it the same way, after install and
// before the first frame:
//
//   int mode = -1;                                  // --mode N, parsed with parse_int
//   ...
//   host.install();
//   if (mode >= 0 && !reach_display_mode(host.driver(), mode, &error)) ...error
#pragma once

#include <string>
#include <vector>

#include "engine/gauge_driver.h"

struct ModeClick {
    int x = 0, y = 0;
    bool right = false;
    int area = -1;  // the entry of the mouse-area list it must reach
};

// The clicks that take gauge `gauge_name`, with these mouse-area lists
// (GaugeDriver::mouse_lists), from its mode at load (0) to `mode`, the
// fewest that do. False with *error when the gauge has no mode controls
// the panel knows, its first list does not carry them where they belong,
// or no sequence of its controls reaches the mode.
bool plan_mode_clicks(const std::string& gauge_name, const std::vector<const MouseArea*>& lists, int mode,
                      std::vector<ModeClick>* clicks, std::string* error);

// The display mode after a click that reached `area` (an entry of one of
// `lists`) from `mode`: the control's next mode, `mode` itself when the area
// is no mode control. -1 for a gauge without display modes.
int mode_after_click(const std::string& gauge_name, const std::vector<const MouseArea*>& lists,
                     const MouseArea* area, int mode);

// "HUD: approach": the gauge and its mode by name, for titles; "" for a
// gauge without display modes the panel knows.
std::string mode_title(const std::string& gauge_name, int mode);

// A mouse area as a pilot sees it: where it lies on the gauge, the buttons
// it takes and its name ("display mode", "stow", "guidance cue" on the HUD,
// from the table of gauges with modes; "area N", its entry in the list, on
// any other gauge).
struct LabelledArea {
    const MouseArea* area;
    MouseBox box;
    bool left, right;
    std::string name;
};

// Every area with a handler of the gauge's mouse-area lists, in list order.
std::vector<LabelledArea> labelled_areas(const std::string& gauge_name, const std::vector<const MouseArea*>& lists);

// What a click on `area` does now, in mode `mode`: "display mode: a left
// click goes to approach (mode 2)", "guidance cue: a left click switches
// the guidance cue on or off"; "" when `area` is none of the lists' areas.
std::string area_hint(const std::string& gauge_name, const std::vector<const MouseArea*>& lists,
                      const MouseArea* area, int mode);

// Plans the clicks and sends them through the driver; false with *error
// also when a click does not reach its area. Call after install, before
// the first frame.
bool reach_display_mode(GaugeDriver& driver, int mode, std::string* error);
