// fly_view.h - gauges drawn at the scale panel fly's window shows them, as
// the panel draws the gauge lines of a panel.cfg at the sizes they give:
// pictures and masks sampled bilinearly where a gauge grows, a shrunk gauge
// drawn a whole number of times larger and box-filtered down (so that no
// thin line drops out), and texts rendered afresh for their scaled boxes.
// At the gauge's own size the drawing is render's frame. Also the gauges'
// mouse areas as the window shows them, and what a click there does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/configs/gauge_layout.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/frame_pool.h"
#include "panel/drawing/text_style.h"
#include "panel/windows/fly_window.h"
#include "panel/windows/windows_gauge.h"

// A rectangle `scale` times larger, its corners rounded to pixels, so that
// rectangles side by side stay side by side.
GaugeRect scaled_rect(const GaugeRect& rect, double scale);

// What a gauge is drawn over: black or the outside view, as render's frame
// has it, or what the window holds there (a panel window's background).
enum class Behind { Black, OutsideView, Window };

// Worker threads that draw a scaled gauge in bands of rows, the calling
// thread drawing bands too: a gauge drawn at another scale samples every
// pixel (and a shrunk one twice as many each way), which one thread cannot
// do at the frame rate of a large window. The bands give the same pixels
// as one drawing.
class BandWorkers {
public:
    // Up to `threads` workers beside the calling thread (0: none), started
    // when the first drawing needs them.
    explicit BandWorkers(int threads) : threads_(threads) {}
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Draws every band of `drawing` and returns when all are drawn.
    void draw(GaugeDrawing& drawing);

    // The workers a view is drawn with: the processors but one, at most 7.
    static int default_threads();

private:
    int threads_;
    std::unique_ptr<FramePool> pool_;
};

// Draws the gauge's last frame (`snapshot`) into `rect` of `target`, its
// bands on `workers` (null: on this thread alone).
void draw_gauge_view(const WindowsGauge& host, const FrameSnapshot& snapshot, const GaugeRect& rect, Behind behind,
                     TextRasterizer* texts, BandWorkers* workers, Picture* target);

// The gauge's mouse areas as `rect` shows them, each named ("HUD display
// mode (left click)"), `prefix` before the name.
void add_outlines(const WindowsGauge& host, const GaugeRect& rect, const std::string& prefix,
                  std::vector<WindowOutline>* out);

// What a click at gauge point (x, y) does now, the module in `mode`
// ("display mode: a left click goes to approach (mode 2)"); "" over no area.
std::string area_hint_at(const WindowsGauge& host, int x, int y, int mode);

// The name of the mouse area a click reached ("stow"), or "" for none.
std::string area_name(const WindowsGauge& host, const MouseArea* area);
