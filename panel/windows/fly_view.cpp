// fly_view.cpp - gauges at the window's scale, their areas and hints.
#include "panel/windows/fly_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "engine/display_mode.h"
#include "engine/mouse_dispatch.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/scaling.h"
#include "panel/drawing/scene.h"
#include "engine/gauge_set.h"

namespace {

// Halves round away from zero: 4.5 gives 5, and -4.5 gives -5.
int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// Both edges are rounded and the width is their difference, so an edge shared by two rectangles
// lands on one pixel. At scale 1.5, x 0 width 3 becomes 0 to 5, and x 3 width 3 becomes 5 to 9. A
// rectangle that would vanish keeps one pixel each way.
GaugeRect scaled_rect(const GaugeRect& r, double scale) {
    const int x0 = rounded(r.x * scale), y0 = rounded(r.y * scale);
    const int x1 = rounded((r.x + r.width) * scale), y1 = rounded((r.y + r.height) * scale);
    return GaugeRect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

BandWorkers::~BandWorkers() = default;

// hardware_concurrency() may return 0 when the count is unknown; the clamp turns the resulting -1
// into 0, which leaves the drawing to the calling thread.
int BandWorkers::default_threads() {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 0, 7);
}

void BandWorkers::draw(GaugeDrawing& drawing) {
    const int first = drawing.first_row(), end = drawing.end_row();
    // Bands of at least kBandRows rows, a few for each thread so that a
    // thread that finishes early takes another.
    constexpr int kBandRows = 16;
    // With 7 workers, 100 rows make 6 bands, and 1000 rows make 32 rather than 62. Fewer than 32
    // rows make one band, drawn without the pool.
    const int bands = std::clamp((end - first) / kBandRows, 1, 4 * (threads_ + 1));
    if (bands == 1 || threads_ == 0) {
        drawing.draw_rows(first, end);
        return;
    }
    // Whoever draws takes the next band not taken; the state is shared, so
    // that a worker that starts after the last band was taken touches
    // nothing else.
    struct Bands {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable all_drawn;
        int drawn = 0;
        bool out_of_memory = false;
    };
    if (!pool_) pool_ = std::make_unique<FramePool>(threads_, "a band of a gauge drawn in the window");
    const int threads = pool_->threads() + 1;
    auto state = std::make_shared<Bands>();
    // A band ends where the next one starts, by the same formula, so no row is missed or drawn
    // twice: 100 rows in 6 bands split at 16, 33, 50, 66 and 83. The product is taken in 64 bits
    // so that it cannot overflow.
    const auto band_rows = [first, end, bands](int b, int* a, int* z) {
        *a = first + static_cast<int>(int64_t{end - first} * b / bands);
        *z = first + static_cast<int>(int64_t{end - first} * (b + 1) / bands);
    };
    // `drawing` is held by reference and belongs to the caller, so draw() must not return before
    // every band is counted as drawn.
    const auto take_bands = [state, bands, band_rows, &drawing] {
        for (int b; (b = state->next++) < bands;) {
            int a, z;
            band_rows(b, &a, &z);
            bool failed = false;
            try {
                drawing.draw_rows(a, z);
            } catch (const std::bad_alloc&) {
                // A failed band is still counted below, or the wait would never end; the calling
                // thread throws the error again afterwards.
                failed = true;
            }
            std::lock_guard<std::mutex> lock(state->mutex);
            state->out_of_memory = state->out_of_memory || failed;
            if (++state->drawn == bands) state->all_drawn.notify_all();
        }
    };
    // One task for each worker; the calling thread runs the same loop, so the bands get drawn even
    // if no worker starts in time.
    for (int i = 1; i < threads; ++i) pool_->push([take_bands](Picture*) { take_bands(); });
    take_bands();
    std::unique_lock<std::mutex> lock(state->mutex);
    // The count is checked under the lock, so a notification sent before this wait began is not
    // lost.
    state->all_drawn.wait(lock, [&] { return state->drawn == bands; });
    if (state->out_of_memory) throw std::bad_alloc();
}

void draw_gauge_view(const WindowsGauge& host, const FrameSnapshot& snapshot, const GaugeRect& rect, Behind behind,
                     TextRasterizer* texts, BandWorkers* workers, Picture* target) {
    const GaugePlan& plan = host.plan();
    // For Behind::Window the target's pixels stay as they are and the gauge is drawn over them.
    if (behind != Behind::Window) {
        Picture under(rect.width, rect.height);  // black, as render's frame without the outside view
        if (behind == Behind::OutsideView) draw_outside_view(snapshot.pitch, snapshot.bank, &under);
        place_scaled(under, rect, target);  // the same size: a copy
    }
    const GaugeScale s = drawing_scale(plan, rect.width, rect.height);
    const GaugeRectangle at{rect.x, rect.y, rect.width, rect.height};
    const auto draw = [&](const FrameSnapshot& shown) {
        GaugeDrawing drawing(plan, shown, at, target);
        if (workers)
            workers->draw(drawing);
        else
            drawing.draw_rows(drawing.first_row(), drawing.end_row());
    };
    if (s.x == 1 && s.y == 1) {
        draw(snapshot);
        return;
    }
    // The texts as the panel renders them for a gauge line of this size.
    ScaledTextRasterizer scaled(texts, s.x, s.y);
    // A copy, so that the caller's snapshot keeps its own texts.
    FrameSnapshot shown = snapshot;
    host.render_texts(&scaled, &shown);
    draw(shown);
}

void add_outlines(const WindowsGauge& host, const GaugeRect& rect, const std::string& prefix,
                  std::vector<WindowOutline>* out) {
    // Each axis has its own scale, since the rectangle need not keep the gauge's proportions. A
    // plan 200 wide shown 300 wide gives 1.5.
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

// The point is in the gauge's own pixels, not the window's. Both button flags are passed, so an
// area that takes either click is found.
std::string area_hint_at(const WindowsGauge& host, int x, int y, int mode) {
    const MouseArea* area = mouse_area_at(host.mouse_lists(), x, y, kMouseLeftSingle | kMouseRightSingle);
    return area_hint(descriptor_name(host), host.mouse_lists(), area, mode);
}

// Areas are matched by address, so `area` must point into this host's own mouse lists; an equal
// copy finds no name.
std::string area_name(const WindowsGauge& host, const MouseArea* area) {
    for (const LabelledArea& a : labelled_areas(descriptor_name(host), host.mouse_lists()))
        if (a.area == area) return a.name;
    return "";
}
