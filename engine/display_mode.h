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

// Plans the clicks and sends them through the driver; false with *error
// also when a click does not reach its area. Call after install, before
// the first frame.
bool reach_display_mode(GaugeDriver& driver, int mode, std::string* error);
