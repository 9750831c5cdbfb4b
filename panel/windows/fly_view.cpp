// fly_view.cpp - gauges at the window's scale, their areas and hints.
#include "panel/windows/fly_view.h"

#include <cmath>

#include "engine/display_mode.h"
#include "engine/mouse_dispatch.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/scaling.h"
#include "panel/drawing/scene.h"
#include "engine/gauge_set.h"

namespace {

int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

GaugeRect scaled_rect(const GaugeRect& r, double scale) {
    const int x0 = rounded(r.x * scale), y0 = rounded(r.y * scale);
    const int x1 = rounded((r.x + r.width) * scale), y1 = rounded((r.y + r.height) * scale);
    return GaugeRect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

void draw_gauge_view(const WindowsGauge& host, const FrameSnapshot& snapshot, const GaugeRect& rect, Behind behind,
                     TextRasterizer* texts, Picture* target) {
    const GaugePlan& plan = host.plan();
    if (behind != Behind::Window) {
        Picture under(rect.width, rect.height);  // black, as render's frame without the outside view
        if (behind == Behind::OutsideView) draw_outside_view(snapshot.pitch, snapshot.bank, &under);
        place_scaled(under, rect, target);  // the same size: a copy
    }
    const GaugeScale s = drawing_scale(plan, rect.width, rect.height);
    const GaugeRectangle at{rect.x, rect.y, rect.width, rect.height};
    if (s.x == 1 && s.y == 1) {
        draw_gauge(plan, snapshot, at, target);
        return;
    }
    // The texts as the panel renders them for a gauge line of this size.
    ScaledTextRasterizer scaled(texts, s.x, s.y);
    FrameSnapshot shown = snapshot;
    host.render_texts(&scaled, &shown);
    draw_gauge(plan, shown, at, target);
}

void add_outlines(const WindowsGauge& host, const GaugeRect& rect, const std::string& prefix,
                  std::vector<WindowOutline>* out) {
    const double sx = static_cast<double>(rect.width) / host.plan().width;
    const double sy = static_cast<double>(rect.height) / host.plan().height;
    for (const LabelledArea& a : labelled_areas(descriptor_name(host), host.mouse_lists())) {
        const int x0 = rect.x + rounded(a.box.x * sx), y0 = rect.y + rounded(a.box.y * sy);
        const int x1 = rect.x + rounded((a.box.x + a.box.width) * sx);
        const int y1 = rect.y + rounded((a.box.y + a.box.height) * sy);
        const char* buttons = a.left && a.right ? "left or right click" : a.right ? "right click" : "left click";
        out->push_back(WindowOutline{x0, y0, x1 - x0, y1 - y0, prefix + a.name + " (" + buttons + ")"});
    }
}

std::string area_hint_at(const WindowsGauge& host, int x, int y, int mode) {
    const MouseArea* area = mouse_area_at(host.mouse_lists(), x, y, kMouseLeftSingle | kMouseRightSingle);
    return area_hint(descriptor_name(host), host.mouse_lists(), area, mode);
}

std::string area_name(const WindowsGauge& host, const MouseArea* area) {
    for (const LabelledArea& a : labelled_areas(descriptor_name(host), host.mouse_lists()))
        if (a.area == area) return a.name;
    return "";
}
