// fly_view.h - gauges drawn at the scale panel fly's window shows them, as
// the panel draws the gauge lines of a panel.cfg at the sizes they give:
// pictures and masks sampled bilinearly where a gauge grows, a shrunk gauge
// drawn a whole number of times larger and box-filtered down (so that no
// thin line drops out), and texts rendered afresh for their scaled boxes.
// At the gauge's own size the drawing is render's frame. Also the gauges'
// mouse areas as the window shows them, and what a click there does.
#pragma once

#include <string>
#include <vector>

#include "panel/configs/gauge_layout.h"
#include "panel/drawing/text_style.h"
#include "panel/windows/fly_window.h"
#include "panel/windows/windows_gauge.h"

// A rectangle `scale` times larger, its corners rounded to pixels, so that
// rectangles side by side stay side by side.
GaugeRect scaled_rect(const GaugeRect& rect, double scale);

// What a gauge is drawn over: black or the outside view, as render's frame
// has it, or what the window holds there (a panel window's background).
enum class Behind { Black, OutsideView, Window };

// Draws the gauge's last frame (`snapshot`) into `rect` of `target`.
void draw_gauge_view(const WindowsGauge& host, const FrameSnapshot& snapshot, const GaugeRect& rect, Behind behind,
                     TextRasterizer* texts, Picture* target);

// The gauge's mouse areas as `rect` shows them, each named ("HUD display
// mode (left click)"), `prefix` before the name.
void add_outlines(const WindowsGauge& host, const GaugeRect& rect, const std::string& prefix,
                  std::vector<WindowOutline>* out);

// What a click at gauge point (x, y) does now, the module in `mode`
// ("display mode: a left click goes to approach (mode 2)"); "" over no area.
std::string area_hint_at(const WindowsGauge& host, int x, int y, int mode);

// The name of the mouse area a click reached ("stow"), or "" for none.
std::string area_name(const WindowsGauge& host, const MouseArea* area);
