// page_exports.cpp - what the page's script calls: the two gauges, the
// flight, the frames, clicks and the inspector, as plain C functions.
//
// One session: the two gauges in one gauge set (engine/gauge_set.h, as the
// panel lays its gauges out), a flight, the display mode the HUD is brought
// to before frame 0 (as `panel render --mode`), and the clicks made so far,
// each with the frame it ran before. Frames run in order; going back
// restarts from a fresh load (the page restores the program's memory, so
// the modules' own state starts over too) and runs every frame up to the
// one asked for with the same clicks, so a frame shown here is the frame
// `panel render` makes from the same flight and clicks. Texts are handed to the page as a list
// (page_texts) for the canvas text functions.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "engine/display_mode.h"
#include "engine/gauge_set.h"
#include "panel/drawing/compositor.h"
#include "panel/live/live_rows.h"
#include "panel/flights/flight.h"
#include "panel/flights/simulation.h"
#include "engine/mouse_dispatch.h"
#include "panel/flights/text_format.h"
#include "panel/flights/track.h"
#include "panel/flights/var_names.h"
#include "web/wasm/page_gauge.h"

// Both modules are linked in; each keeps its records under its own name.
extern "C" ModuleLinkage qelmora_Linkage;
extern "C" ModuleImportTable qelmora_ImportTable;
extern "C" ModuleLinkage tovik_Linkage;
extern "C" ModuleImportTable tovik_ImportTable;

namespace {

struct PageClick {
    int frame;
    int gauge;
    int x, y;
    bool right;
};

struct Session {
    std::unique_ptr<PageGauge> gauges[2];
    GaugeSet set;  // the gauges, the HUD first: its modes follow its clicks
    std::vector<FrameSnapshot> snapshots = std::vector<FrameSnapshot>(2);  // the last frame's, one per gauge
    Flight flight;
    std::unique_ptr<FlightState> state;
    int mode = -1;
    int frame = -1;  // the last frame run, -1 before frame 0
    std::vector<PageClick> clicks;
    std::map<uint32_t, double> overrides;
    std::vector<std::string> track_notes;
    std::string error;
    std::string reply;  // the last JSON or text handed out
    std::vector<uint8_t> buffer;
};

Session g;

PageGauge* gauge(int i) { return i >= 0 && i < 2 ? g.gauges[i].get() : nullptr; }

// A string as a JSON string literal.
std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string number(double v, int digits = 10) {
    if (v != v) return "null";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    return buffer;
}

const char* reply(std::string s) {
    g.reply = std::move(s);
    return g.reply.c_str();
}

int fail(const std::string& why) {
    g.error = why;
    return -1;
}

// The area of gauge `i` under (x, y) for either button, or null.
const MouseArea* area_at(PageGauge& p, int x, int y) {
    return mouse_area_at(p.driver().mouse_lists(), x, y, kMouseLeftSingle | kMouseRightSingle);
}

// The next blank-separated word of `line` from *at on ("" at its end).
std::string next_word(std::string_view line, size_t* at) {
    while (*at < line.size() && line[*at] == ' ') ++*at;
    const size_t start = *at;
    while (*at < line.size() && line[*at] != ' ') ++*at;
    return std::string(line.substr(start, *at - start));
}

// Installs both gauges afresh and brings the HUD to the session's mode.
bool start_run() {
    g.frame = -1;
    g.state = std::make_unique<FlightState>(g.flight);
    return g.set.install(g.mode, &g.error);
}

void run_one_frame() {
    const int frame = g.frame + 1;
    g.state->apply_row(frame);
    for (const auto& o : g.overrides) g.state->set(o.first, o.second);
    std::string said;  // a click no area takes is refused when made (page_click)
    for (const PageClick& c : g.clicks)
        if (c.frame == frame) g.set.click(static_cast<size_t>(c.gauge), c.x, c.y, c.right, &said);
    g.set.run_frame(frame, g.state.get(), &g.snapshots);
    g.frame = frame;
}

const char* call_name(ModuleCall::What what) {
    switch (what) {
        case ModuleCall::VariableCallback: return "variable";
        case ModuleCall::StringCallback: return "string";
        case ModuleCall::ValueCallback: return "value";
        default: return "other";
    }
}

}  // namespace

extern "C" {

// Gauge 0 is the HUD, gauge 1 the GPS dial.
EMSCRIPTEN_KEEPALIVE int page_gauge_count() {
    if (!g.gauges[0]) {
        g.gauges[0] = std::make_unique<PageGauge>(qelmora_Linkage, qelmora_ImportTable);
        g.gauges[1] = std::make_unique<PageGauge>(tovik_Linkage, tovik_ImportTable);
        g.set.add(g.gauges[0].get(), "qelmora: ", "qelmora");
        g.set.add(g.gauges[1].get(), "tovik: ", "tovik");
    }
    return 2;
}

// Room for `size` bytes the page copies a bitmap into, for page_add_picture.
EMSCRIPTEN_KEEPALIVE uint8_t* page_buffer(uint32_t size) {
    g.buffer.resize(size);
    return g.buffer.data();
}

// One bitmap of gauge `i`'s module, from page_buffer; 0, or -1 with page_error().
EMSCRIPTEN_KEEPALIVE int page_add_picture(int i, uint32_t id, const char* name) {
    page_gauge_count();
    if (!gauge(i)) return fail("no gauge " + std::to_string(i));
    return gauge(i)->add_picture(id, name, g.buffer.data(), g.buffer.size(), &g.error) ? 0 : -1;
}

// The memory the pictures' pixels take, "[[address, bytes], ...]": it never
// changes after the load, so the page leaves it out of what it restores.
EMSCRIPTEN_KEEPALIVE const char* page_picture_memory() {
    std::string out = "[";
    for (auto& p : g.gauges)
        for (const auto& range : p->picture_memory())
            out += (out.size() > 1 ? ",[" : "[") + std::to_string(reinterpret_cast<uintptr_t>(range.first)) + "," +
                   std::to_string(range.second) + "]";
    return reply(out + "]");
}

// Loads both modules' records with their pictures; 0, or -1 with page_error().
EMSCRIPTEN_KEEPALIVE int page_start() {
    page_gauge_count();
    std::vector<uint8_t>().swap(g.buffer);
    for (auto& p : g.gauges)
        if (!p->load(&g.error)) return -1;
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* page_error() { return g.error.c_str(); }

// How much of the memory the program uses: what the page keeps to restore a fresh load.
EMSCRIPTEN_KEEPALIVE uint32_t page_memory_used() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sbrk(0))); }

// Reads a flight (CSV text, as `panel render --flight` reads it, with its
// errors); its row count, or -1 with page_error(). Only checks it, unless `use`.
int read_flight(const char* text, const char* file_name, bool use) {
    Flight f;
    if (!parse_flight(text, file_name, &f, &g.error)) return -1;
    if (f.rows == 0) return fail(std::string(file_name) + ": the flight has no rows (no frames to run)");
    const int rows = f.rows;
    if (!use) return rows;
    g.flight = std::move(f);
    g.clicks.clear();
    return rows;
}

EMSCRIPTEN_KEEPALIVE int page_set_flight(const char* text, const char* file_name) {
    return read_flight(text, file_name, true);
}

// The same reading, but the session keeps its flight: whether the page may
// start afresh with this one.
EMSCRIPTEN_KEEPALIVE int page_check_flight(const char* text, const char* file_name) {
    return read_flight(text, file_name, false);
}

// What reading the flight noted (nan cells, a semicolon file), one a line.
EMSCRIPTEN_KEEPALIVE const char* page_flight_notes() {
    std::string out;
    for (const std::string& n : g.flight.notes) out += n + "\n";
    return reply(out);
}

EMSCRIPTEN_KEEPALIVE int page_rows() { return g.flight.rows; }

// A recorded track made a flight, as `panel import` makes it with its
// default options: `format` "igc" reads an IGC file's text; "points" takes
// the points of a GPX track the page read with the browser's XML parser, a
// line each: "LINE LATITUDE LONGITUDE ELEVATION_M|- TIME" (TIME as GPX
// writes it; a point without an elevation keeps the one before). The
// flight's CSV text, or null with page_error(); page_track_notes() says
// what the reading assumed.
EMSCRIPTEN_KEEPALIVE const char* page_derive_track(const char* format, const char* text, const char* file_name) {
    Track track;
    const std::string name = file_name;
    g.track_notes.clear();
    if (std::string(format) == "igc") {
        if (!parse_igc(text, name, &track, &g.error)) return nullptr;
    } else {
        track.source = "GPX";
        track.altitude = "GPS elevation";
        const std::string_view all = text;
        double last_elevation_ft = 0;
        int without_elevation = 0;
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string_view::npos) end = all.size();
            const std::string_view line = all.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            size_t at = 0;
            TrackPoint p{};
            p.line = std::atoi(next_word(line, &at).c_str());
            p.latitude_deg = std::strtod(next_word(line, &at).c_str(), nullptr);
            p.longitude_deg = std::strtod(next_word(line, &at).c_str(), nullptr);
            const std::string elevation = next_word(line, &at), time = next_word(line, &at);
            if (time.empty()) {
                fail(name + ": the page could not read a point it took from the file");
                return nullptr;
            }
            if (!parse_iso_time(time, &p.time_s)) {
                fail(name + ":" + std::to_string(p.line) + ": <time> is not an ISO 8601 time (YYYY-MM-DDTHH:MM:SSZ): '" +
                     time + "'");
                return nullptr;
            }
            if (elevation == "-") {
                ++without_elevation;
                p.altitude_ft = last_elevation_ft;
            } else {
                p.altitude_ft = std::strtod(elevation.c_str(), nullptr) / 0.3048;
                last_elevation_ft = p.altitude_ft;
            }
            track.points.push_back(p);
        }
        if (without_elevation)
            track.notes.push_back(std::to_string(without_elevation) + " point" + (without_elevation == 1 ? "" : "s") +
                                  " without <ele> keep the elevation before (0 before the first)");
    }
    if (!check_track(&track, name, &g.error)) return nullptr;
    // Without --split-gaps the track makes one flight.
    ImportSummary summary;
    const std::vector<Track> parts = clean_track(track, ImportOptions{}, &summary);
    summary.flights = 1;
    std::string flight;
    if (derive_flight(parts.at(0), ImportOptions{}, name, track.points[0].time_s, &flight, &summary, &g.error) < 0)
        return nullptr;
    g.track_notes = track.notes;
    g.track_notes.push_back(summary_line(summary));
    return reply(flight);
}

EMSCRIPTEN_KEEPALIVE const char* page_track_notes() {
    std::string out;
    for (const std::string& n : g.track_notes) out += n + "\n";
    return reply(out);
}

// Every variable a flight names, with the units a page control may speak:
// [{name, token, unit, units: [{name, words, to_host}]}], the host's unit first.
EMSCRIPTEN_KEEPALIVE const char* page_variables() {
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        out += std::string(i ? "," : "") + "{\"name\":" + json_string(vars[i].name) +
               ",\"token\":" + std::to_string(vars[i].token) + ",\"unit\":" + json_string(vars[i].unit) + ",\"units\":[";
        bool first = true;
        for (const VarUnit& u : units_of(vars[i].token)) {
            out += std::string(first ? "" : ",") + "{\"name\":" + json_string(u.name) + ",\"words\":" +
                   json_string(u.words) + ",\"to_host\":" + number(u.to_host, 17) + "}";
            first = false;
        }
        out += "]}";
    }
    return reply(out + "]");
}

// The display mode the HUD is brought to before frame 0 (-1: as loaded); the run restarts.
EMSCRIPTEN_KEEPALIVE int page_set_mode(int mode) {
    g.mode = mode;
    return start_run() ? 0 : -1;
}

// Installs afresh and runs no frame yet: called after the page restored a fresh load.
EMSCRIPTEN_KEEPALIVE int page_restart() { return start_run() ? 0 : -1; }

// Runs frames up to `frame` (only forwards: going back needs page_restart
// first); the frame run last, or -1 with page_error().
EMSCRIPTEN_KEEPALIVE int page_run_to(int frame) {
    if (!g.state) return fail("no flight");
    if (frame >= g.flight.rows) frame = g.flight.rows - 1;
    while (g.frame < frame) run_one_frame();
    return g.frame;
}

EMSCRIPTEN_KEEPALIVE int page_frame() { return g.frame; }

// Composes gauge `i`'s last frame (without texts); its RGBA pixels.
EMSCRIPTEN_KEEPALIVE const uint8_t* page_compose(int i, int outside_view) {
    PageGauge* p = gauge(i);
    if (!p) return nullptr;
    p->compose(g.snapshots[i], outside_view != 0);
    return p->rgba().data();
}

EMSCRIPTEN_KEEPALIVE int page_width(int i) { return gauge(i) ? gauge(i)->plan().width : 0; }
EMSCRIPTEN_KEEPALIVE int page_height(int i) { return gauge(i) ? gauge(i)->plan().height : 0; }

// A click before the next frame; the index of the area that takes it in its list, or -1.
EMSCRIPTEN_KEEPALIVE int page_click(int i, int x, int y, int right) {
    PageGauge* p = gauge(i);
    if (!p) return -1;
    const uint32_t button = right ? kMouseRightSingle : kMouseLeftSingle;
    std::string problem;
    for (const MouseArea* list : p->driver().mouse_lists())
        if (const MouseArea* a = find_mouse_target(list, x, y, button, &problem)) {
            g.clicks.push_back(PageClick{g.frame + 1, i, x, y, right != 0});
            return static_cast<int>(a - list);
        }
    return -1;
}

// A click made before, again before frame `frame` (the page replays its clicks after a restart).
EMSCRIPTEN_KEEPALIVE void page_add_click(int frame, int i, int x, int y, int right) {
    if (gauge(i)) g.clicks.push_back(PageClick{frame, i, x, y, right != 0});
}

// The cursor the area under (x, y) asks for (left or right button), or kCursorNone.
EMSCRIPTEN_KEEPALIVE int page_cursor_at(int i, int x, int y) {
    PageGauge* p = gauge(i);
    if (!p) return kCursorNone;
    std::string problem;
    for (uint32_t button : {kMouseLeftSingle, kMouseRightSingle})
        for (const MouseArea* list : p->driver().mouse_lists())
            if (const MouseArea* a = find_mouse_target(list, x, y, button, &problem)) return a->cursor;
    return kCursorNone;
}

// The clicks made so far, "FRAME:X,Y[:right]" as `panel render --click` takes them.
EMSCRIPTEN_KEEPALIVE const char* page_clicks(int i) {
    std::string out;
    for (const PageClick& c : g.clicks)
        if (c.gauge == i)
            out += (out.empty() ? "" : " ") + std::to_string(c.frame) + ":" + std::to_string(c.x) + "," +
                   std::to_string(c.y) + (c.right ? ":right" : "");
    return reply(out);
}

// The HUD's display mode as its clicks left it, "HUD: approach (mode 2)"; "" without modes.
EMSCRIPTEN_KEEPALIVE const char* page_mode_title() { return reply(g.set.modes_text()); }

// Gauge `i`'s mouse areas as a pilot sees them: [{x, y, w, h, name, left, right}].
EMSCRIPTEN_KEEPALIVE const char* page_areas(int i) {
    PageGauge* p = gauge(i);
    if (!p) return reply("[]");
    std::string out = "[";
    for (const LabelledArea& a : labelled_areas(descriptor_name(*p), p->mouse_lists())) {
        if (out.size() > 1) out += ",";
        out += "{\"x\":" + std::to_string(a.box.x) + ",\"y\":" + std::to_string(a.box.y) + ",\"w\":" +
               std::to_string(a.box.width) + ",\"h\":" + std::to_string(a.box.height) + ",\"name\":" +
               json_string(a.name) + ",\"left\":" + (a.left ? "true" : "false") + ",\"right\":" +
               (a.right ? "true" : "false") + "}";
    }
    return reply(out + "]");
}

// What a click at gauge point (x, y) does now ("display mode: a left click goes to approach (mode 2)"), or "".
EMSCRIPTEN_KEEPALIVE const char* page_area_hint(int i, int x, int y) {
    PageGauge* p = gauge(i);
    if (!p) return reply("");
    return reply(area_hint(descriptor_name(*p), p->mouse_lists(), area_at(*p, x, y), g.set.mode(static_cast<size_t>(i))));
}

// A value the page sets in place of the flight's, from the next frame on.
EMSCRIPTEN_KEEPALIVE void page_override(uint32_t token, double value) { g.overrides[token] = value; }
EMSCRIPTEN_KEEPALIVE void page_clear_override(uint32_t token) { g.overrides.erase(token); }
// The value a variable is held at (page_override, page_live_row), or NaN.
EMSCRIPTEN_KEEPALIVE double page_override_value(uint32_t token) {
    const auto o = g.overrides.find(token);
    return o == g.overrides.end() ? std::nan("") : o->second;
}
// A live row (panel/live/live_rows.h): its values hold over the flight's
// from the next frame on, as set with page_override. The number of values,
// or -1 with page_error() saying what is wrong (nothing of the row is taken).
EMSCRIPTEN_KEEPALIVE int page_live_row(const char* text) {
    std::vector<LiveCell> cells;
    if (!parse_live_row(text, &cells, &g.error)) return -1;
    for (const LiveCell& c : cells) g.overrides[c.token] = c.value;
    return static_cast<int>(cells.size());
}
EMSCRIPTEN_KEEPALIVE double page_value(uint32_t token) { return g.state ? g.state->value(token) : 0.0; }

// The visible texts of the last frame: [{x, y, w, h, font, weight, colour, format, capacity, text}].
EMSCRIPTEN_KEEPALIVE const char* page_texts(int i) {
    PageGauge* p = gauge(i);
    if (!p) return reply("[]");
    std::string out = "[";
    for (size_t k = 0; k < p->driver().size(); ++k) {
        const char* text = p->driver().text(k);
        if (!text || p->driver().hidden(k)) continue;
        const ElementPlan& e = p->plan().elements[k];
        const TextStyle& s = p->text_style(k);
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", e.text_colour);
        if (out.size() > 1) out += ",";
        out += "{\"element\":" + std::to_string(k) + ",\"x\":" + std::to_string(e.position.x) +
               ",\"y\":" + std::to_string(e.position.y) + ",\"w\":" + std::to_string(s.box_width) +
               ",\"h\":" + std::to_string(s.box_height) + ",\"font\":" + json_string(s.font_name) +
               ",\"weight\":" + std::to_string(s.weight) + ",\"colour\":\"" + colour +
               "\",\"format\":" + std::to_string(s.format) + ",\"capacity\":" + std::to_string(s.capacity) +
               ",\"text\":" + json_string(std::string(text, strnlen(text, p->driver().text_capacity(k)))) + "}";
    }
    return reply(out + "]");
}

// Every element: [{element, kind, picture}], for the inspector's list.
EMSCRIPTEN_KEEPALIVE const char* page_elements(int i) {
    PageGauge* p = gauge(i);
    if (!p) return reply("[]");
    std::string out = "[";
    for (size_t k = 0; k < p->driver().size(); ++k) {
        if (k) out += ",";
        out += "{\"element\":" + std::to_string(k) + ",\"kind\":" + json_string(kind_name(p->driver().chain()[k]->kind)) +
               ",\"picture\":" + json_string(p->picture_name(k)) + "}";
    }
    return reply(out + "]");
}

// The element under gauge point (x, y) this frame: the smallest visible one there, or -1.
EMSCRIPTEN_KEEPALIVE int page_element_at(int i, int x, int y) {
    PageGauge* p = gauge(i);
    if (!p || g.snapshots[i].elements.size() != p->driver().size()) return -1;
    int best = -1;
    long best_area = 0;
    for (size_t k = 0; k < p->driver().size(); ++k) {
        GaugeRectangle box;
        if (p->driver().hidden(k) || !element_bounds(p->plan().elements[k], g.snapshots[i].elements[k], &box)) continue;
        if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) continue;
        const long area = static_cast<long>(box.width) * box.height;
        if (best < 0 || area <= best_area) {
            best = static_cast<int>(k);
            best_area = area;
        }
    }
    return best;
}

// One element as the last frame left it: kind, flags, variables, what its callbacks returned.
EMSCRIPTEN_KEEPALIVE const char* page_inspect(int i, int k) {
    PageGauge* p = gauge(i);
    if (!p || k < 0 || static_cast<size_t>(k) >= p->driver().size()) return reply("null");
    const GaugeDriver& d = p->driver();
    const ElementView v = d.view(k);
    const Element* e = v.element();
    std::string out = "{\"element\":" + std::to_string(k) + ",\"kind\":" + json_string(kind_name(e->kind)) +
                      ",\"picture\":" + json_string(p->picture_name(k)) + ",\"bitmap\":" + json_string(hex(e->bitmap_id)) +
                      ",\"position\":[" + std::to_string(e->position.x) + "," + std::to_string(e->position.y) +
                      "],\"image_flags\":" + json_string(hex(e->image_flags)) + ",\"special_flags\":" +
                      json_string(hex(e->special_flags)) + ",\"hidden\":" + (d.hidden(k) ? "true" : "false");
    out += ",\"variables\":[";
    for (int s = 0; s < v.slot_count(); ++s) {
        const VarSlot& slot = v.slot(s);
        const char* name = name_of_token(slot.token);
        const double value = stored_value(slot);
        if (s) out += ",";
        out += "{\"slot\":" + std::to_string(s) + ",\"axis\":" + json_string(v.kind().slots[s].axis_name) +
               ",\"token\":" + json_string(hex(slot.token)) + ",\"name\":" + json_string(name ? name : "") +
               ",\"value\":" + number(value) + "}";
    }
    out += "],\"axes\":[";
    for (int a = 0; a < v.axis_count(); ++a) out += (a ? "," : "") + number(d.axis(k, a));
    out += "],\"callbacks\":[";
    bool first = true;
    for (const CallbackResult& c : p->callbacks(k)) {
        std::string name = call_name(c.what);
        if (c.what == ModuleCall::ValueCallback) name = v.kind().value_callbacks[c.number].name;
        if (c.what == ModuleCall::VariableCallback) name = std::string("variable ") + std::to_string(c.number);
        out += std::string(first ? "" : ",") + "{\"callback\":" + json_string(name) + ",\"result\":" + number(c.result) + "}";
        first = false;
    }
    out += "]";
    if (const char* text = d.text(k))
        out += ",\"text\":" + json_string(std::string(text, strnlen(text, d.text_capacity(k))));
    return reply(out + "}");
}

// Problems found in the modules' behaviour and the events they sent, one a line.
EMSCRIPTEN_KEEPALIVE const char* page_log() {
    std::string out;
    for (auto& p : g.gauges) {
        if (!p) continue;
        for (const std::string& f : p->driver().faults()) out += "fault: " + f + "\n";
        for (const std::string& e : p->events()) out += e + "\n";
    }
    return reply(out);
}

}  // extern "C"
