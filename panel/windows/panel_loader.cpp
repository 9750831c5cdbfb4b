// panel_loader.cpp - reading panel.cfg, loading its backgrounds and gauges,
// running and drawing its windows.
#include "panel/windows/panel_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "panel/drawing/compositor.h"
#include "panel/drawing/dib.h"
#include "panel/drawing/scene.h"
#include "panel/windows/command_line.h"

namespace fs = std::filesystem;

namespace {

// Turns a panel.cfg into a LoadedPanel, then runs, draws and clicks its windows. load_panel
// handles one window at a time: background, gauges, layout, size checks, then scaling. When every
// window has succeeded, the gauges join one GaugeSet in the order their in_set numbers were given,
// and that number is how draw finds a gauge's snapshot and click its place in the set. Loaded
// windows and gauges point into the panel's config, so its window and gauge lists must not change
// afterwards. Failures come back as false with a message, mostly led by the config file and line.
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// A .bmp file; false with *error "PATH: why".
bool read_bmp(const std::string& path, Picture* out, std::string* error) {
    std::string bytes, why;
    if (!read_file(path, kPictureFile, &bytes, error)) return false;
    // The decoder gives only a reason, so the path is put in front of it below; read_file writes
    // its own message straight into *error.
    if (decode_bmp_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, &why)) return true;
    *error = path + ": " + why;
    return false;
}

// A window that names no file succeeds with *out untouched. Otherwise the name is resolved from
// the folder of panel.cfg, not from the current directory.
bool load_background(const PanelConfig& config, const PanelWindow& w, LoadedWindow* out, std::string* error) {
    if (w.file.empty()) return true;
    const std::string path = path_below(utf8_name(file_path(config.path).parent_path()), w.file);
    Picture picture;
    std::string why;
    if (!read_bmp(path, &picture, &why)) {
        *error = where(config.path, w.file_line) + "background " + why;
        return false;
    }
    out->background_file = path;
    // Kept apart from the picture because load_panel later replaces the background with one scaled
    // to the window, while the design size and the info report need the file's own size.
    out->background_size = PictureSize{picture.width, picture.height};
    out->background = std::move(picture);
    return true;
}

bool load_gauge(const LoadedPanel& panel, const GaugeLine& line, TextRasterizer* texts, LoadedGauge* out,
                std::string* error) {
    const std::string at = where(panel.config.path, line.line);
    if (!find_module_file(line.module, panel.folders, at, &out->file, error)) return false;
    out->line = &line;
    // The scale stays 1 until load_panel has laid out the window and calls set_scale. The host
    // gets a bare pointer to this wrapper, so the wrapper must outlive it; LoadedGauge declares
    // texts before host, which destroys them in the right order.
    out->texts = std::make_unique<ScaledTextRasterizer>(texts, 1.0, 1.0);
    out->host = std::make_unique<WindowsGauge>(out->texts.get());
    std::string why;
    if (!out->host->load(out->file, line.gauge, &why)) {
        *error = at + why;
        return false;
    }
    return true;
}

// Every picture drawing the window makes is within the picture limits,
// checked whole before anything is drawn: the window, its outside view
// (drawn at its design size), each gauge's drawing.
bool check_drawing(const PanelConfig& c, const LoadedWindow& w, bool scene, std::string* error) {
    std::string why;
    const std::string window = where(c.path, w.config->line) + "[Window" + two_digits(w.config->number) + "] ";
    if (!picture_size_ok(w.layout.width, w.layout.height, &why)) {
        *error = window + "cannot be drawn: " + why + " (--screen sets the pixels a design unit takes)";
        return false;
    }
    // Clamped before the cast because converting a double too large for int64_t is undefined; 1e12
    // units are tested as 1000000000.
    const auto design = [](double units) { return static_cast<int64_t>(std::min(units, 1e9)); };
    // Matches the choice in draw, where a background takes the place of the outside view.
    if (scene && w.config->file.empty() && !picture_size_ok(design(w.design_width), design(w.design_height), &why)) {
        *error = window + "cannot be drawn: its outside view, drawn at its design size, is " + why;
        return false;
    }
    for (size_t g = 0; g < w.gauges.size(); ++g) {
        // Read from the layout because LoadedGauge::rect is filled in only after this check has
        // passed.
        const GaugePlace& r = w.layout.gauges[g];
        if (!gauge_drawing_fits(w.gauges[g].host->plan(), r.width, r.height, &why)) {
            *error = where(c.path, w.gauges[g].line->line) + "the gauge, " + std::to_string(r.width) + " x " +
                     std::to_string(r.height) + " pixels on the screen, cannot be drawn: " + why;
            return false;
        }
    }
    return true;
}

// The windows --window names, or every visible one (every one for info).
bool chosen_windows(const PanelOptions& o, const PanelConfig& c, std::vector<const PanelWindow*>* out,
                    std::string* error) {
    // Without --window the file's order is kept; with it, the order of the options.
    if (o.windows.empty()) {
        for (const PanelWindow& w : c.windows)
            if (w.visible || o.all_windows) out->push_back(&w);
        if (out->empty()) {
            *error = c.path + ": no window is visible (visible=1); choose one with --window N";
            return false;
        }
        return true;
    }
    for (const std::string& s : o.windows) {
        const PanelWindow* w = find_window(c, s);
        if (!w) {
            std::string known;
            for (const PanelWindow& k : c.windows)
                known += (known.empty() ? "" : ", ") + two_digits(k.number) + (k.ident.empty() ? "" : " (" + k.ident + ")");
            *error = "--window " + s + ": " + c.path + " has no window of that number or ident (it has " + known + ")";
            return false;
        }
        // A window named twice, say once by number and once by ident, is taken once. Comparing
        // pointers is enough, as each window has a single entry in the config.
        if (std::find(out->begin(), out->end(), w) == out->end()) out->push_back(w);
    }
    return true;
}

}  // namespace

std::string outside_window(const LoadedWindow& w, const LoadedGauge& g) {
    const GaugePlace& r = g.rect;
    // A positive value is the number of pixels past that side. A gauge at x -10, 50 wide, in a
    // window 100 wide gives 10 on the left and -60 on the right, so only the left is reported.
    const struct {
        int64_t pixels;
        const char* side;
    } sides[] = {{-int64_t{r.x}, "on the left"},
                 {int64_t{r.x} + r.width - w.layout.width, "on the right"},
                 {-int64_t{r.y}, "above"},
                 {int64_t{r.y} + r.height - w.layout.height, "below"}};
    std::string by;
    for (const auto& s : sides)
        if (s.pixels > 0) by += (by.empty() ? " by " : ", ") + std::to_string(s.pixels) + " pixels " + s.side;
    if (by.empty()) return by;
    // Right and bottom edges are exclusive: a gauge 50 wide at x -50 ends at 0 and shows nothing.
    const bool unseen = r.x >= w.layout.width || r.y >= w.layout.height || r.x + r.width <= 0 || r.y + r.height <= 0;
    return "sticks out of the window (" + std::to_string(w.layout.width) + " x " + std::to_string(w.layout.height) +
           ")" + by + (unseen ? ": none of it is drawn" : ": the part outside is not drawn");
}

std::string LoadedPanel::folder_name(const PanelWindow& w) { return "window-" + two_digits(w.number); }

std::string LoadedPanel::gauge_label(const LoadedWindow& w, const LoadedGauge& g) {
    return folder_name(*w.config) + " gauge" + two_digits(g.line->number) + " (" + g.line->module + ")";
}

// Expects a fresh *panel, since in_set numbers start at 0 and gauges are appended to the set.
// After a failure the panel may be partly filled.
bool load_panel(const PanelOptions& o, TextRasterizer* texts, LoadedPanel* panel, std::string* error) {
    std::string text;
    if (!read_text(o.panel, kPanelConfigFile, &text, error)) return false;
    if (!parse_panel_config(text, o.panel, &panel->config, error)) return false;
    const PanelConfig& c = panel->config;
    for (const std::string& w : c.warnings) std::fprintf(stderr, "panel: warning: %s\n", w.c_str());
    if (o.verbose)
        for (const std::string& u : c.unused) std::fprintf(stderr, "panel: note: %s\n", u.c_str());
    panel->folders = gauge_folders(o.panel, o.gauges);
    panel->scene = o.scene;
    std::vector<const PanelWindow*> chosen;
    if (!chosen_windows(o, c, &chosen, error)) return false;

    // The first window listed spans the screen: its design width sets the scale.
    double reference = 0, unused_height = 0;
    {
        // Loaded even when --window leaves this window out, so a bad background here fails the
        // load whatever was chosen. The block drops this copy once the reference width is known.
        LoadedWindow first;
        if (!load_background(c, c.windows[0], &first, error)) return false;
        if (!design_size(c, c.windows[0], first.background_size, o.screen, &reference, &unused_height, error))
            return false;
    }
    panel->windows.resize(chosen.size());
    // Runs on across windows: after a window with three gauges, the next window's first gauge gets
    // 3.
    size_t set_size = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const PanelWindow& w = *chosen[i];
        LoadedWindow& lw = panel->windows[i];
        lw.config = &w;
        if (!load_background(c, w, &lw, error)) return false;
        if (!design_size(c, w, lw.background_size, o.screen, &lw.design_width, &lw.design_height, error)) return false;
        lw.gauges.resize(w.gauges.size());
        std::vector<PictureSize> native;
        for (size_t g = 0; g < w.gauges.size(); ++g) {
            MemoryUse memory("loading gauge " + std::to_string(g + 1) + " of " + std::to_string(w.gauges.size()) +
                             " of [Window" + two_digits(w.number) + "] (" + w.gauges[g].module + ") of " + o.panel);
            if (!load_gauge(*panel, w.gauges[g], texts, &lw.gauges[g], error)) return false;
            lw.gauges[g].in_set = set_size++;
            const GaugePlan& plan = lw.gauges[g].host->plan();
            // One entry for each gauge line, in order, so that layout.gauges[g] belongs to
            // lw.gauges[g].
            native.push_back(PictureSize{plan.width, plan.height});
        }
        // The layout needs the native sizes, so the gauges are loaded first; the check comes
        // before resample, so a window over the limits is refused before a picture of its size is
        // made.
        if (!layout_window(c, w, lw.design_width, lw.design_height, reference, o.screen, native, &lw.layout, error) ||
            !check_drawing(c, lw, o.scene, error))
            return false;
        for (size_t g = 0; g < lw.gauges.size(); ++g) {
            LoadedGauge& lg = lw.gauges[g];
            lg.rect = lw.layout.gauges[g];
            // Needs lg.rect, set just above. Sticking out is only a warning and the load goes on.
            const std::string outside = outside_window(lw, lg);
            if (!outside.empty())
                std::fprintf(stderr, "panel: warning: %sgauge%02d (%s) %s\n", where(c.path, lg.line->line).c_str(),
                             lg.line->number, lg.line->module.c_str(), outside.c_str());
            const GaugeScale s = drawing_scale(lg.host->plan(), lg.rect.width, lg.rect.height);
            lg.texts->set_scale(s.x, s.y);
        }
        // Scaled once here so that draw only has to copy it each frame. A width of 0 means no
        // background.
        if (lw.background.width > 0) lw.background = resample(lw.background, lw.layout.width, lw.layout.height);
    }
    // Must go through windows and gauges in the same order as the loop that gave out in_set. The
    // set is handed bare pointers; the hosts stay owned by their LoadedGauge.
    for (const LoadedWindow& w : panel->windows)
        for (const LoadedGauge& g : w.gauges) panel->gauges.add(g.host.get(), where(c.path, g.line->line), g.line->module);
    return true;
}

void LoadedPanel::run_frame(int frame, FlightState* flight, PanelSnapshots* out) {
    gauges.run_frame(frame, flight, out);
}

// Lays the ground first, which is the background, the outside view or zeroed pixels, and then
// draws the gauges over it.
void LoadedPanel::draw(size_t w, const PanelSnapshots& snapshots, Picture* picture) const {
    const LoadedWindow& lw = windows[w];
    if (lw.background.width > 0) {
        *picture = lw.background;  // copied into the pixels it has
    } else if (scene && !lw.gauges.empty()) {
        // The outside view, drawn for the window's design size.
        Picture view(std::max(1, static_cast<int>(lw.design_width)), std::max(1, static_cast<int>(lw.design_height)));
        // Pitch and bank come from the window's first gauge, which is why a window without gauges
        // gets no outside view.
        const FrameSnapshot& first = snapshots[lw.gauges[0].in_set];
        draw_outside_view(first.pitch, first.bank, &view);
        *picture = resample(view, lw.layout.width, lw.layout.height);
    } else if (picture->width == lw.layout.width && picture->height == lw.layout.height) {
        // A reused picture still holds the previous frame, which would show wherever no gauge
        // draws.
        std::fill(picture->pixels.begin(), picture->pixels.end(), 0u);
    } else {
        *picture = Picture(lw.layout.width, lw.layout.height);
    }
    // Drawn in list order, so where gauges overlap the later one covers the earlier.
    for (const LoadedGauge& g : lw.gauges) {
        const GaugePlace& r = g.rect;
        // Indexed by in_set and not by place in this window, since the snapshots cover the gauges
        // of every window.
        draw_gauge(g.host->plan(), snapshots[g.in_set], GaugeRectangle{r.x, r.y, r.width, r.height}, picture);
    }
}

// Tries the gauges under the pixel in the order gauges_at gives and stops at the first that takes
// the click. *taken is written only on success.
bool LoadedPanel::click(size_t w, int x, int y, bool right_button, std::string* what, PanelClick* taken) {
    const LoadedWindow& lw = windows[w];
    const std::vector<GaugeHit> hits = gauges_at(lw.layout, x, y);
    std::string missed;
    for (const GaugeHit& hit : hits) {
        const LoadedGauge& g = lw.gauges[static_cast<size_t>(hit.gauge)];
        std::string said;
        const std::string name = "gauge" + two_digits(g.line->number) + " (" + g.line->module + "!" + g.host->gauge().name + ")";
        const MouseArea* area = nullptr;
        // The hit carries the point in the gauge's own coordinates. The set wants in_set, while
        // PanelClick below reports the index within the window.
        if (gauges.click(g.in_set, hit.x, hit.y, right_button, &said, &area)) {
            if (taken) *taken = PanelClick{static_cast<size_t>(hit.gauge), hit.x, hit.y, area};
            *what = name + " at its point (" + std::to_string(hit.x) + ", " + std::to_string(hit.y) + "): " + said;
            return true;
        }
        // Every refusal is kept, so with overlapping gauges *what gives each one's reason, parted
        // by "; ".
        missed += (missed.empty() ? "" : "; ") + name + ": " + said;
    }
    *what = hits.empty() ? "no gauge of " + folder_name(*lw.config) + " lies at (" + std::to_string(x) + ", " +
                               std::to_string(y) + ")"
                         : missed;
    return false;
}

// Returns copies, each led by the config line of its gauge, so the list stays usable after the
// panel is gone.
std::vector<std::string> LoadedPanel::faults() const {
    std::vector<std::string> out;
    for (const LoadedWindow& w : windows)
        for (const LoadedGauge& g : w.gauges)
            for (const std::string& f : g.host->faults())
                out.push_back(where(config.path, g.line->line) + g.line->module + ": " + f);
    return out;
}

// Grouped by gauge and not by time: all events of one gauge come before those of the next.
std::vector<std::string> LoadedPanel::events() const {
    std::vector<std::string> out;
    for (const LoadedWindow& w : windows)
        for (const LoadedGauge& g : w.gauges)
            for (const std::string& e : g.host->events()) out.push_back(gauge_label(w, g) + ": " + e);
    return out;
}
