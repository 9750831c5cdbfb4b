// panel_config_fuzz.cpp - fuzz target for the panel.cfg reader and the
// window layout.
//
// Any bytes are a panel.cfg. A refused file must come with "fuzz.cfg:LINE: what"
// (or "fuzz.cfg: what" for the file as a whole) on one line, the line inside
// the file. An accepted one must hold what its readers rely on: windows of
// distinct numbers, each with gauges in increasing distinct numbers from
// lines inside the file, finite places, sizes not below 0, notes naming the
// file. Each window is then laid out with gauges of a few sizes on a few
// screens: a window that lays out has pixel sizes and rectangles within the
// limits, and a click anywhere in a rectangle lands on a point of its gauge.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "panel/configs/panel_config.h"

namespace {

constexpr const char* kFileName = "fuzz.cfg";

void check(bool ok, const char* what, const std::string& detail = "") {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
    std::abort();
}

int lines_in(const std::string& text) {
    int n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

// "fuzz.cfg:LINE: ..." with LINE inside the file, or "fuzz.cfg: ...".
void check_note(const std::string& note, int lines) {
    const std::string head = std::string(kFileName) + ":";
    check(note.compare(0, head.size(), head) == 0, "note without the file name", note);
    check(note.find('\n') == std::string::npos, "note on more than one line", note);
    if (note.size() > head.size() && note[head.size()] != ' ') {
        const int line = std::atoi(note.c_str() + head.size());
        check(line >= 1 && line <= lines, "note line outside the file", note);
    }
}

void check_layouts(const PanelConfig& c) {
    const PictureSize natives[] = {{125, 125}, {1024, 768}, {1, 3000}};
    const ScreenSize screens[] = {{1024, 768}, {16, 16000}};
    for (const ScreenSize& screen : screens) {
        double reference = 0, height = 0;
        std::string error;
        if (!design_size(c, c.windows[0], PictureSize{}, screen, &reference, &height, &error)) {
            check_note(error, 1 << 30);
            continue;
        }
        for (const PanelWindow& w : c.windows) {
            double dw = 0, dh = 0;
            if (!design_size(c, w, PictureSize{640, 480}, screen, &dw, &dh, &error)) continue;
            check(dw > 0 && dh > 0 && std::isfinite(dw) && std::isfinite(dh), "design size not positive");
            for (const PictureSize& n : natives) {
                const std::vector<PictureSize> native(w.gauges.size(), n);
                WindowLayout l;
                if (!layout_window(c, w, dw, dh, reference, screen, native, &l, &error)) {
                    check_note(error, 1 << 30);
                    continue;
                }
                check(l.width >= 1 && l.height >= 1 && l.width <= 16384 && l.height <= 16384, "window size");
                check(l.gauges.size() == w.gauges.size(), "one rectangle per gauge");
                for (const GaugePlace& r : l.gauges) {
                    check(r.width >= 1 && r.height >= 1 && r.width <= 16384 && r.height <= 16384, "gauge size");
                    const int xs[3] = {r.x, r.x + r.width / 2, r.x + r.width - 1};
                    const int ys[3] = {r.y, r.y + r.height / 2, r.y + r.height - 1};
                    for (int x : xs)
                        for (int y : ys) {
                            const std::vector<GaugeHit> hits = gauges_at(l, x, y);
                            check(!hits.empty(), "a point of a rectangle hits no gauge");
                            for (const GaugeHit& h : hits)
                                check(h.x >= 0 && h.y >= 0 && h.x < n.width && h.y < n.height, "click outside its gauge");
                        }
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int lines = lines_in(text);
    PanelConfig c;
    std::string error;
    if (!parse_panel_config(text, kFileName, &c, &error)) {
        check_note(error, lines);
        return 0;
    }
    check(!c.windows.empty(), "accepted without windows");
    std::set<int> numbers;
    for (const PanelWindow& w : c.windows) {
        check(numbers.insert(w.number).second, "two windows of one number");
        check(w.line >= 1 && w.line <= lines, "window line outside the file");
        check(w.size_width >= 0 && w.size_height >= 0 && w.size_ratio > 0, "window sizes");
        check(w.position >= 0 && w.position <= 8, "position");
        int previous = -1;
        for (const GaugeLine& g : w.gauges) {
            check(g.number > previous, "gauges out of number order or repeated");
            previous = g.number;
            check(g.line >= 1 && g.line <= lines, "gauge line outside the file");
            check(!g.module.empty(), "gauge without a module");
            check(std::isfinite(g.x) && std::isfinite(g.y) && std::fabs(g.x) <= 1e6 && std::fabs(g.y) <= 1e6, "place");
            check(g.width >= 0 && g.height >= 0 && g.width <= 1e6 && g.height <= 1e6, "gauge size");
        }
    }
    for (const std::string& n : c.warnings) check_note(n, lines);
    for (const std::string& n : c.unused) check_note(n, lines);
    check_layouts(c);
    return 0;
}
