// fly_gauge_row.cpp - the gauges given to panel fly, side by side.
#include "panel/windows/fly_gauge_row.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/mouse_dispatch.h"
#include "panel/flights/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/fly_view.h"

namespace fs = std::filesystem;

// Runs several gauge modules as one picture, laid out in a row. load() must come first: it fills
// gauges_, gives each gauge its rectangle and adds its host to set_ in the same order, so one
// index means the same gauge in both. run_frame() then keeps a snapshot and a picture at the
// gauge's own size, and draw() shows that picture at scale 1 or draws anew from the snapshot at
// another scale. Mouse points go the other way, through gauge_at(), from the window to a point of
// one gauge.
GaugeRow::GaugeRow(const std::vector<std::string>& modules, bool scene, TextRasterizer* texts)
    : modules_(modules), scene_(scene), texts_(texts) {}

bool GaugeRow::load(std::string* error) {
    // All paths are compared before the first module is loaded, so a repeated one is refused
    // without any module code having run.
    std::set<std::string> seen;
    for (const std::string& module : modules_) {
        std::error_code ec;
        // Resolving the path makes "a.gau" and "./a.gau" equal. If that fails, the path is
        // compared as it was typed.
        const fs::path canonical = fs::weakly_canonical(file_path(module), ec);
        if (!seen.insert(ec ? module : utf8_name(canonical)).second) {
            *error = module + ": given twice (each module is loaded once)";
            return false;
        }
    }
    std::set<std::string> names;
    for (const std::string& module : modules_) {
        Gauge g;
        g.module = module;
        g.name = utf8_name(file_path(module).stem());
        // Modules from different folders can share a stem. The number added is the place in the
        // row: for x/hud.gau, tovik.gau, y/hud.gau, two gauges are already in gauges_ at the
        // third, which becomes "hud-3".
        if (!names.insert(g.name).second) g.name += "-" + std::to_string(gauges_.size() + 1);
        g.host = std::make_unique<WindowsGauge>(texts_);
        // A gauge enters gauges_ after its module has loaded, so the later code can rely on every
        // host there having a plan.
        if (!g.host->load(module, error)) return false;
        gauges_.push_back(std::move(g));
    }
    std::vector<GaugeSize> sizes;
    // The sizes are known from the loaded plans, so the layout has to wait until the loop above is
    // done.
    for (const Gauge& g : gauges_) sizes.push_back(GaugeSize{g.host->plan().width, g.host->plan().height});
    const std::vector<GaugeRect> rects = lay_out_left_to_right(sizes, 1);
    for (size_t i = 0; i < gauges_.size(); ++i) {
        gauges_[i].rect = gauges_[i].shown = rects[i];
        // The set gets a plain pointer while gauges_ keeps ownership. The host is a separate heap
        // object, so its address does not depend on where the Gauge itself is stored.
        set_.add(gauges_[i].host.get(), gauges_[i].module + ": ", gauges_[i].name);
    }
    return true;
}

PictureSize GaugeRow::size() const {
    std::vector<GaugeRect> rects;
    for (const Gauge& g : gauges_) rects.push_back(g.rect);
    const GaugeSize s = bounding_size(rects);
    return PictureSize{s.width, s.height};
}

void GaugeRow::set_scale(double scale) {
    scale_ = scale;
    // Computed from the rectangle at scale 1 and not from the last one shown, so that rounding
    // does not add up over many resizes.
    for (Gauge& g : gauges_) g.shown = scale == 1 ? g.rect : scaled_rect(g.rect, scale);
}

std::string GaugeRow::title() const {
    std::string title;
    for (size_t i = 0; i < gauges_.size(); ++i) title += (i ? " + " : "") + gauges_[i].name;
    return title;
}

bool GaugeRow::install(int mode, std::string* error) { return set_.install(mode, error); }

void GaugeRow::run_frame(int frame, FlightState* flight) {
    for (Gauge& g : gauges_) {
        g.host->run_frame(frame, flight, &g.snapshot);
        // The picture is made on the first frame and reused afterwards, as the plan's size stays
        // the same.
        if (g.frame.width != g.host->plan().width) g.frame = Picture(g.host->plan().width, g.host->plan().height);
        // Drawn at the gauge's own size whatever the window's scale, because recorded_pictures()
        // hands out this picture.
        render_frame(g.host->plan(), g.snapshot, RenderOptions{scene_}, &g.frame);
    }
}

bool GaugeRow::faulted() const { return set_.faulted(); }

void GaugeRow::draw(Picture* picture) {
    for (const Gauge& g : gauges_) {
        if (scale_ == 1)
            place_scaled(g.frame, g.rect, picture);  // render's frame as it is
        else
            draw_gauge_view(*g.host, g.snapshot, g.shown, scene_ ? Behind::OutsideView : Behind::Black, texts_,
                            &workers_, picture);
    }
}

// Returns the first gauge whose shown rectangle holds the point. gauge_point() turns the point
// back into the gauge's own pixels, so the callers need not know the scale.
int GaugeRow::gauge_at(int x, int y, int* gx, int* gy) const {
    for (size_t i = 0; i < gauges_.size(); ++i) {
        const Gauge& g = gauges_[i];
        if (gauge_point(g.shown, GaugeSize{g.host->plan().width, g.host->plan().height}, x, y, gx, gy))
            return static_cast<int>(i);
    }
    return -1;
}

// *what and *replay are written when an area takes the click and left alone otherwise. The point
// in them is the gauge's own, so the replay holds at any window scale: a right click at (30, 45)
// of tovik, one of two gauges, before frame 120 gives "tovik: --click 120:30,45:right".
bool GaugeRow::click(int x, int y, bool right_button, int frame, std::string* what, std::string* replay) {
    int gx = 0, gy = 0;
    const int i = gauge_at(x, y, &gx, &gy);
    if (i < 0) return false;
    Gauge& g = gauges_[static_cast<size_t>(i)];
    std::string said;
    const MouseArea* area = nullptr;
    if (!set_.click(static_cast<size_t>(i), gx, gy, right_button, &said, &area))
        return false;  // no area takes it: nothing happens
    *what = g.name + " " + area_name(*g.host, area) + " at (" + std::to_string(gx) + ", " + std::to_string(gy) + ")";
    *replay = (gauges_.size() > 1 ? g.name + ": " : "") + std::string("--click ") + std::to_string(frame) + ":" +
              std::to_string(gx) + "," + std::to_string(gy) + (right_button ? ":right" : "");
    return true;
}

bool GaugeRow::hand_cursor_at(int x, int y) const {
    int gx = 0, gy = 0;
    const int i = gauge_at(x, y, &gx, &gy);
    const MouseArea* a =
        i < 0 ? nullptr : mouse_area_at(gauges_[static_cast<size_t>(i)].host->mouse_lists(), gx, gy, 0xFFFFFFFFu);
    return a && a->cursor == kCursorHand;
}

std::vector<WindowOutline> GaugeRow::areas() const {
    std::vector<WindowOutline> out;
    // With several gauges their names go before those of the areas, to tell apart areas named
    // alike.
    for (const Gauge& g : gauges_) add_outlines(*g.host, g.shown, gauges_.size() > 1 ? g.name + " " : "", &out);
    return out;
}

std::string GaugeRow::hint_at(int x, int y) const {
    int gx = 0, gy = 0;
    const int i = gauge_at(x, y, &gx, &gy);
    if (i < 0) return "";
    const Gauge& g = gauges_[static_cast<size_t>(i)];
    const std::string hint = area_hint_at(*g.host, gx, gy, set_.mode(static_cast<size_t>(i)));
    // An empty hint stays empty: a gauge name put before it would look like a hint where there is
    // no area.
    return hint.empty() || gauges_.size() == 1 ? hint : g.name + " " + hint;
}

std::string GaugeRow::modes() const { return set_.modes_text(); }

void GaugeRow::uninstall() { set_.uninstall(); }

std::vector<std::string> GaugeRow::record_folders() const {
    std::vector<std::string> folders;
    // A single gauge records into the folder itself, several into one folder each, so their frames
    // do not overwrite one another.
    for (const Gauge& g : gauges_) folders.push_back(gauges_.size() == 1 ? "" : g.name);
    return folders;
}

// In the order of record_folders(). The pointers lead into gauges_, and the next run_frame() draws
// over the pictures.
std::vector<const Picture*> GaugeRow::recorded_pictures() const {
    std::vector<const Picture*> pictures;
    for (const Gauge& g : gauges_) pictures.push_back(&g.frame);
    return pictures;
}

std::vector<FlyText> GaugeRow::event_logs() const {
    std::vector<FlyText> logs;
    const std::vector<std::string> folders = record_folders();
    for (size_t i = 0; i < gauges_.size(); ++i) {
        std::string log;
        for (const std::string& e : gauges_[i].host->log()) log += e + "\n";
        logs.push_back(FlyText{path_below(folders[i], "events.log"), log});
    }
    return logs;
}

int GaugeRow::report_faults() const {
    int code = 0;
    // Goes on after a fault so that every gauge is reported; with several, the last code that is
    // not 0 is returned.
    for (const Gauge& g : gauges_)
        if (const int c = report_module_faults(*g.host)) code = c;
    return code;
}

void GaugeRow::note_unknown_variables() const {
    // The leading :: calls the free function; without it the name would mean this member, which
    // takes no arguments.
    for (const Gauge& g : gauges_) ::note_unknown_variables(g.name, *g.host);
}
