// panel_config.cpp - reading panel.cfg, finding its modules, laying out its windows.
#include "panel/configs/panel_config.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "panel/drawing/file_io.h"

namespace fs = std::filesystem;

namespace {

// Turns the text of a panel.cfg into windows and gauge lines, finds the module files they name,
// and works out pixel positions for a given screen. Parsing first gathers raw sections, then
// WindowReader checks the ones that are listed. A caller gets a design size from design_size,
// hands it to layout_window with the gauges' own sizes, and passes the resulting layout to
// gauges_at for clicks. Functions that can fail return false with a message in *error, and results
// go to the caller's objects, with no state kept between calls.
constexpr int kMaxPixels = 16384;  // the widest window or gauge rectangle drawn

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The "path:line: " form is more than wording: parse_panel_config reads the line number back out
// of it to sort its notes.
std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// A value as a message quotes it, cut short when long.
std::string shown(const std::string& s) { return "'" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "'"; }

// "name" followed by one to four digits: the number, else -1.
int numbered(const std::string& key, const char* name) {
    const size_t n = std::char_traits<char>::length(name);
    // Four digits at most keep atoi well inside int. A bare "window" gives -1, and "window1" and
    // "window01" are the same number.
    if (key.size() <= n || key.size() > n + 4 || key.compare(0, n, name) != 0) return -1;
    for (size_t i = n; i < key.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return -1;
    return std::atoi(key.c_str() + n);
}

// A decimal number as panel files write them: digits with an optional sign
// and fraction (no exponents, hex, infinities).
bool parse_number(const std::string& s, double* v) {
    // The form is checked before strtod runs, since strtod by itself would also take exponents,
    // hex and infinities. "5." and ".5" pass, while "." fails for lack of a digit.
    if (s.empty() || s.size() > 24) return false;
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            digits = true;
        else if (s[i] == '.' && !dot)
            dot = true;
        else
            return false;
    }
    if (!digits) return false;
    *v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(*v);
}

// There is always at least one field, empty for an empty value. "1,,2" keeps its empty middle
// field so that later fields hold their positions, while "1,2," gives two.
std::vector<std::string> split_fields(const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        fields.push_back(trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    while (fields.size() > 1 && fields.back().empty()) fields.pop_back();  // a trailing comma
    return fields;
}

// The lower-case key is what gets compared; the name as written is kept for messages.
struct Entry {
    std::string key;  // lower case
    std::string name; // as written
    std::string value;
    int line;
};

struct RawSection {
    int line = 0;
    std::vector<Entry> entries;
};

// Checks one raw section and fills a PanelWindow from it. One reader serves all windows of a file:
// read() sets error_ for its window and at_ for each entry, and the helpers rely on both to place
// their messages. The config is the caller's and must outlive the reader.
class WindowReader {
public:
    WindowReader(const std::string& path, PanelConfig* config) : path_(path), config_(config) {}

    bool read(const RawSection& section, PanelWindow* w, std::string* error) {
        error_ = error;
        w->line = section.line;
        std::map<int, int> gauge_lines;  // number -> line, for duplicates
        for (const Entry& e : section.entries) {
            at_ = where(path_, e.line);
            const int gauge = numbered(e.key, "gauge");
            if (gauge >= 0) {
                // This test comes before read_gauge, so a malformed repeat is only warned about
                // and cannot fail the file. The first line with a number is the one kept.
                if (gauge_lines.count(gauge)) {
                    config_->warnings.push_back(at_ + e.name + " repeats the gauge number of line " +
                                                std::to_string(gauge_lines[gauge]) + "; this line is ignored");
                    continue;
                }
                gauge_lines[gauge] = e.line;
                GaugeLine g;
                g.number = gauge;
                g.line = e.line;
                if (!read_gauge(e, &g)) return false;
                w->gauges.push_back(g);
            } else if (e.key == "file") {
                // Unlike a gauge number, a repeated file= simply replaces the earlier one.
                w->file = e.value;
                w->file_line = e.line;
            } else if (e.key == "size_mm") {
                // Zero is refused here because design_size takes a size of 0 to mean that none was
                // given.
                if (!numbers(e, 1, 2, &w->size_width, &w->size_height, true)) return false;
                w->size_line = e.line;
            } else if (e.key == "position") {
                double p = 0;
                // Comparing with floor accepts "4.0" and refuses "4.5". The range keeps the row
                // and column that layout_window takes from the position within 0 to 2.
                if (!parse_number(e.value, &p) || p != std::floor(p) || p < 0 || p > 8)
                    return fail("position must be a whole number from 0 to 8 (got " + shown(e.value) + ")");
                w->position = static_cast<int>(p);
            } else if (e.key == "window_pos") {
                if (!numbers(e, 2, 2, &w->pos_x, &w->pos_y, false)) return false;
                w->has_window_pos = true;
            } else if (e.key == "window_size") {
                if (!numbers(e, 2, 2, &w->size_x, &w->size_y, true)) return false;
                w->has_window_size = true;
            } else if (e.key == "window_size_ratio") {
                // numbers() wants two targets even when it may read only one.
                double unused = 0;
                if (!numbers(e, 1, 1, &w->size_ratio, &unused, true)) return false;
            } else if (e.key == "visible") {
                if (e.value != "0" && e.value != "1") return fail("visible must be 0 or 1 (got " + shown(e.value) + ")");
                w->visible = e.value == "1";
            } else if (e.key == "ident") {
                w->ident = e.value;
            } else {
                config_->unused.push_back(at_ + e.name + " is not used");
            }
        }
        // Drawing order follows the gauge numbers, not the order of the lines, and gauges_at
        // relies on it. Numbers are unique by now, so a plain sort leaves no ties.
        std::sort(w->gauges.begin(), w->gauges.end(),
                  [](const GaugeLine& a, const GaugeLine& b) { return a.number < b.number; });
        return true;
    }

private:
    // Returning false lets a caller report and stop in one return statement. at_ must already name
    // the entry's line.
    bool fail(const std::string& text) {
        *error_ = at_ + text;
        return false;
    }

    // From `least` to `most` comma-separated numbers into *a and *b (more
    // than 0 when `positive`).
    bool numbers(const Entry& e, size_t least, size_t most, double* a, double* b, bool positive) {
        const std::vector<std::string> f = split_fields(e.value);
        if (f.size() < least || f.size() > most)
            return fail(e.name + " needs " + (least == most ? std::to_string(least) : "1 or 2") + " number" +
                        (most > 1 ? "s" : "") + " (got " + shown(e.value) + ")");
        // There are just two targets, so `most` may not exceed 2.
        double* out[2] = {a, b};
        for (size_t i = 0; i < f.size(); ++i) {
            if (!parse_number(f[i], out[i])) return fail(e.name + ": not a number: " + shown(f[i]));
            if (positive && !(*out[i] > 0)) return fail(e.name + " must be more than 0 (got " + shown(f[i]) + ")");
        }
        return true;
    }

    bool read_gauge(const Entry& e, GaugeLine* g) {
        const std::vector<std::string> f = split_fields(e.value);
        if (f.size() < 3)
            return fail(e.name + " needs module!gauge, x, y[, width[, height]] (got " + shown(e.value) + ")");
        const size_t bang = f[0].find('!');
        g->module = trim(f[0].substr(0, bang));
        // Without a '!' the name must be set to empty by hand: npos + 1 wraps to 0, and substr
        // would return the whole field as the gauge name.
        g->gauge = bang == std::string::npos ? "" : trim(f[0].substr(bang + 1));
        if (g->module.empty()) return fail(e.name + ": no module name before the '!'");
        const char* names[4] = {"x", "y", "width", "height"};
        double* out[4] = {&g->x, &g->y, &g->width, &g->height};
        for (size_t i = 1; i < f.size() && i <= 4; ++i) {
            if (!parse_number(f[i], out[i - 1]))
                return fail(e.name + ": " + names[i - 1] + " is not a number: " + shown(f[i]));
            // Fields 3 and 4 are the width and height. A written 0 is refused since a stored 0
            // means the field was left out.
            if (i >= 3 && !(*out[i - 1] > 0)) return fail(e.name + ": the " + names[i - 1] + " must be more than 0");
            if (std::fabs(*out[i - 1]) > 1e6) return fail(e.name + ": " + names[i - 1] + " " + f[i] + " is out of range");
        }
        if (f.size() > 5) config_->unused.push_back(at_ + e.name + ": the fields after the height are not used");
        return true;
    }

    std::string path_;
    PanelConfig* config_;
    std::string* error_ = nullptr;
    std::string at_;
};

}  // namespace

// Works in two passes, because [Window Titles] may stand after the sections it lists. Everything
// is built in a local config that replaces *out only on success, so after a failure *out is
// unchanged and the notes gathered so far are lost.
bool parse_panel_config(const std::string& text, const std::string& path, PanelConfig* out, std::string* error) {
    PanelConfig config;
    config.path = path;
    std::map<int, RawSection> windows;
    std::map<int, Entry> titles;
    bool have_titles = false;
    enum { kNone, kTitles, kWindow, kOther } section = kNone;
    // Points into `windows`, whose elements stay in place as a std::map grows. It is set only
    // while a window's first section is being read.
    RawSection* current = nullptr;
    std::string section_name;

    // A NUL byte is no text (and would cut every message naming what follows it).
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        const size_t line_start = text.rfind('\n', nul) == std::string::npos ? 0 : text.rfind('\n', nul) + 1;
        *error = where(path, 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, '\n'))) +
                 "column " + std::to_string(nul - line_start + 1) +
                 ": a NUL byte, which no panel.cfg holds (a binary file, or one saved as UTF-16?)";
        return false;
    }
    int number = 0;
    size_t start = 0;
    // A UTF-8 byte order mark before the first section is skipped.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The <= lets the loop look once more after a final newline, where the empty rest ends it
    // below. A last line without a newline sets start past the size instead, so both endings
    // finish cleanly.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (end == text.size() && line.empty()) break;
        // npos is the largest size_t, so min picks whichever marker comes first and stays npos
        // when there is neither. The cut comes before any other reading, so a value cannot contain
        // ';' or "//".
        const size_t comment = std::min(line.find("//"), line.find(';'));
        if (comment != std::string::npos) line.erase(comment);
        // This also drops the carriage return left by CRLF line ends.
        line = trim(line);
        if (line.empty()) continue;
        const std::string at = where(path, number);
        if (line[0] == '[') {
            if (line.back() != ']') {
                *error = at + "a section header needs its closing ']' (got " + shown(line) + ")";
                return false;
            }
            // A lone "[" was refused above, so the line has at least two characters and size() - 2
            // cannot wrap.
            section_name = trim(line.substr(1, line.size() - 2));
            const std::string name = lower(section_name);
            const int window = numbered(name, "window");
            current = nullptr;
            if (name == "window titles") {
                section = kTitles;
                have_titles = true;
            } else if (window >= 0) {
                section = kWindow;
                if (windows.count(window)) {
                    config.warnings.push_back(at + "a second [" + section_name + "] section; its keys are ignored");
                    // Treating the repeat as an unknown section drops its keys without a note for
                    // each, and the first section stays as it was.
                    section = kOther;
                } else {
                    current = &windows[window];
                    current->line = number;
                }
            } else {
                section = kOther;
                config.unused.push_back(at + "section [" + section_name + "] is not used");
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            config.warnings.push_back(at + "not a key=value line, ignored: " + shown(line));
            continue;
        }
        // The split is at the first '=', so a value may contain more of them.
        Entry e{lower(trim(line.substr(0, equals))), trim(line.substr(0, equals)), trim(line.substr(equals + 1)), number};
        if (section == kTitles) {
            const int window = numbered(e.key, "window");
            if (window < 0)
                config.unused.push_back(at + e.name + " in [Window Titles] is not used");
            else if (!titles.count(window))
                titles[window] = e;
        } else if (section == kWindow) {
            current->entries.push_back(e);
        } else if (section == kNone) {
            config.unused.push_back(at + e.name + " lies before any section and is not used");
        }
    }
    if (!have_titles) {
        *error = path + ": no [Window Titles] section, so no window is listed";
        return false;
    }
    if (titles.empty()) {
        *error = path + ": [Window Titles] lists no window (Window00=TITLE, ...)";
        return false;
    }
    // Unlisted sections are noted but not passed to the reader, so a mistake inside one does not
    // fail the file.
    for (const auto& [n, raw] : windows)
        if (!titles.count(n))
            config.unused.push_back(where(path, raw.line) + "[Window" + (n < 10 ? "0" : "") + std::to_string(n) +
                                    "] is not listed in [Window Titles] and is not used");
    WindowReader reader(path, &config);
    // A std::map runs in key order, so windows come out by ascending number.
    for (const auto& [n, title] : titles) {
        const auto found = windows.find(n);
        if (found == windows.end()) {
            *error = where(path, title.line) + title.name + " is listed in [Window Titles] but there is no [" +
                     title.name + "] section";
            return false;
        }
        PanelWindow w;
        w.number = n;
        w.title = title.value;
        if (!reader.read(found->second, &w, error)) return false;
        config.windows.push_back(w);
    }
    // Notes in the order of the file's lines.
    const auto by_line = [&path](std::vector<std::string>* notes) {
        // Skips the path and its colon, then atoi stops at the colon after the number. Each note
        // must therefore begin with where() for this same path.
        const auto line_of = [&path](const std::string& n) { return std::atoi(n.c_str() + path.size() + 1); };
        // The two passes leave notes out of line order; the stable sort keeps those of one line in
        // the order they were made.
        std::stable_sort(notes->begin(), notes->end(),
                         [&](const std::string& a, const std::string& b) { return line_of(a) < line_of(b); });
    };
    by_line(&config.warnings);
    by_line(&config.unused);
    *out = std::move(config);
    return true;
}

const PanelWindow* find_window(const PanelConfig& config, const std::string& selector) {
    // One to four digits are taken as a window number, and anything else as an ident. An ident
    // such as "12" therefore cannot be selected by name, as "12" is looked up as a number.
    const bool digits = !selector.empty() && selector.size() <= 4 &&
                        std::all_of(selector.begin(), selector.end(), [](char c) { return c >= '0' && c <= '9'; });
    for (const PanelWindow& w : config.windows) {
        if (digits && w.number == std::atoi(selector.c_str())) return &w;
        if (!digits && !w.ident.empty() && lower(w.ident) == lower(selector)) return &w;
    }
    return nullptr;
}

std::vector<std::string> gauge_folders(const std::string& panel_path, const std::vector<std::string>& given) {
    if (!given.empty()) return given;
    // PANEL is SIM/Aircraft/NAME/panel: the simulator's Gauges folder lies
    // three levels up, named as the panel is named (a relative name stays
    // relative, '/' stays '/'), so that a message says it as the user would.
    const fs::path folder = file_path(panel_path).parent_path();
    // The path is shortened as text, without looking at the disk:
    // SIM/Aircraft/NAME/panel/panel.cfg gives SIM/Gauges.
    std::string installed = utf8_name((folder / ".." / ".." / ".." / "Gauges").lexically_normal());
    if (panel_path.find('\\') == std::string::npos && panel_path.find('/') != std::string::npos)
        std::replace(installed.begin(), installed.end(), '\\', '/');
    return {installed, "."};
}

std::string gauge_folder_text(const std::string& folder) {
    return folder.empty() || folder == "." ? "the current folder" : folder;
}

bool find_module_file(const std::string& module, const std::vector<std::string>& folders, const std::string& where,
                      std::string* path, std::string* error) {
    const std::string lower_module = lower(module);
    // The length test keeps a bare ".gau" from counting as a name that already has its suffix.
    const bool has_suffix = lower_module.size() > 4 && lower_module.compare(lower_module.size() - 4, 4, ".gau") == 0;
    const std::string file = has_suffix ? module : module + ".gau";
    const std::string wanted = lower(file);
    std::string searched;
    for (const std::string& folder : folders) {
        // A folder that cannot be opened sets ec, which skips the loop, and the search goes on
        // with the next folder.
        std::error_code ec;
        searched += (searched.empty() ? "" : ", ") + gauge_folder_text(folder);
        for (fs::directory_iterator it(file_path(folder.empty() ? "." : folder), ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = utf8_name(it->path().filename());
            // Listing the folder and comparing in lower case finds the file on a case-sensitive
            // disk too, and *path then carries the spelling found there.
            if (lower(name) != wanted) continue;
            if (!it->is_regular_file(ec)) continue;
            // Never a bare name, which LoadLibrary would look for on its search path.
            *path = path_below(folder.empty() ? "." : folder, name);
            return true;
        }
    }
    *error = where + "module '" + module + "' not found: no " + file + " in " + searched +
             " (--gauges DIR names the folder that holds it)";
    return false;
}

bool design_size(const PanelConfig& config, const PanelWindow& w, PictureSize background, ScreenSize screen, double* width,
                 double* height, std::string* error) {
    // size_mm wins over the background's own size. With W = 640 and a background of 1280 x 960,
    // the height becomes 640 * 960 / 1280 = 480.
    if (w.size_width > 0) {
        *width = w.size_width;
        if (w.size_height > 0)
            *height = w.size_height;
        else if (background.width > 0)
            *height = w.size_width * background.height / background.width;
        else
            *height = w.size_width * screen.height / screen.width;
        return true;
    }
    if (background.width > 0) {
        *width = background.width;
        *height = background.height;
        return true;
    }
    *error = where(config.path, w.line) + "[Window" + (w.number < 10 ? "0" : "") + std::to_string(w.number) +
             "] has no size_mm and no background (file=) to take its size from";
    return false;
}

bool layout_window(const PanelConfig& config, const PanelWindow& w, double design_width, double design_height,
                   double reference_width, ScreenSize screen, const std::vector<PictureSize>& native, WindowLayout* out,
                   std::string* error) {
    WindowLayout l;
    double kx, ky;
    if (w.has_window_size) {
        // The cap of 64 screens bounds the product before it is turned into an int; the range test
        // below still refuses what is too large.
        l.width = static_cast<int>(std::lround(std::min(w.size_x, 64.0) * screen.width));
        l.height = static_cast<int>(std::lround(std::min(w.size_y, 64.0) * screen.height));
        kx = l.width / design_width;
        ky = l.height / design_height;
    } else {
        // With a screen 1024 wide, a reference width of 640 and a ratio of 1, the scale is 1.6, so
        // a window 320 units wide takes 512 pixels.
        kx = ky = screen.width / reference_width * w.size_ratio;
        const double wide = design_width * kx, tall = design_height * ky;
        // A size beyond the limit becomes one pixel too many, which the next test refuses, so a
        // huge double is never converted to int.
        l.width = wide < kMaxPixels + 1 ? static_cast<int>(std::lround(wide)) : kMaxPixels + 1;
        l.height = tall < kMaxPixels + 1 ? static_cast<int>(std::lround(tall)) : kMaxPixels + 1;
    }
    if (l.width < 1 || l.height < 1 || l.width > kMaxPixels || l.height > kMaxPixels) {
        *error = where(config.path, w.line) + "the window would be " + std::to_string(l.width) + " x " +
                 std::to_string(l.height) + " pixels on the screen (1 to " + std::to_string(kMaxPixels) + " each)";
        return false;
    }
    // This is the horizontal scale only; with window_size= the vertical one can differ.
    l.scale = kx;
    if (w.has_window_pos) {
        l.screen_x = static_cast<int>(std::lround(std::clamp(w.pos_x, -64.0, 64.0) * screen.width));
        l.screen_y = static_cast<int>(std::lround(std::clamp(w.pos_y, -64.0, 64.0) * screen.height));
    } else {
        // Position 5 is column 2, row 1: the right edge, halfway down. An 800 x 600 window on a
        // 1024 x 768 screen then lands at 224, 84. A window larger than the screen gets negative
        // coordinates.
        const auto place = [](int cell, int room) { return cell == 0 ? 0 : cell == 1 ? room / 2 : room; };
        l.screen_x = place(w.position % 3, screen.width - l.width);
        l.screen_y = place(w.position / 3, screen.height - l.height);
    }
    // Places are added in step with w.gauges, so an index into one list fits the other.
    for (size_t i = 0; i < w.gauges.size() && i < native.size(); ++i) {
        const GaugeLine& g = w.gauges[i];
        const PictureSize n = native[i];
        const double gw = g.width > 0 ? g.width : n.width;
        // A given height wins; with a width alone the proportions are kept, so width 50 for a 100
        // x 80 gauge gives height 40.
        const double gh = g.height > 0 ? g.height : g.width > 0 ? g.width * n.height / n.width : n.height;
        // Edges are rounded, not sizes, so gauges that touch in design units also touch in pixels.
        // At scale 1.5, two gauges 5 wide at 0 and 5 get the edges 0, 8 and 15, with neither gap
        // nor overlap.
        const double x0 = std::round(g.x * kx), y0 = std::round(g.y * ky);
        const double x1 = std::round((g.x + gw) * kx), y1 = std::round((g.y + gh) * ky);
        GaugePlace r;
        // At least one pixel each way keeps the scales below above 0, and gauges_at divides by
        // them.
        const double wide = std::max(x1 - x0, 1.0), tall = std::max(y1 - y0, 1.0);
        // Tested while the values are still doubles, so the int casts that follow stay in range.
        if (wide > kMaxPixels || tall > kMaxPixels || std::fabs(x0) > 1e7 || std::fabs(y0) > 1e7) {
            *error = where(config.path, g.line) + "the gauge would be " + std::to_string(std::lround(wide)) + " x " +
                     std::to_string(std::lround(tall)) + " pixels (at most " + std::to_string(kMaxPixels) + " each)";
            return false;
        }
        r.x = static_cast<int>(x0);
        r.y = static_cast<int>(y0);
        r.width = static_cast<int>(wide);
        r.height = static_cast<int>(tall);
        // Taken from the rounded rectangle rather than kx, so that clicks match what is drawn: 5
        // gauge pixels shown over 8 give 1.6 even where kx is 1.5. The gauge's own width and
        // height must be above 0.
        r.scale_x = double(r.width) / n.width;
        r.scale_y = double(r.height) / n.height;
        l.gauges.push_back(r);
    }
    *out = l;
    return true;
}

std::vector<GaugeHit> gauges_at(const WindowLayout& layout, int x, int y) {
    std::vector<GaugeHit> hits;
    // Lowering k inside the test lets an unsigned index reach 0 and stop there without wrapping.
    for (size_t k = layout.gauges.size(); k-- > 0;) {
        const GaugePlace& r = layout.gauges[k];
        if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) continue;
        // The gauge point under the pixel's centre.
        const int native_w = static_cast<int>(std::lround(r.width / r.scale_x));
        // The layout does not store the gauge's own size, so it is recovered from the scale: 8 /
        // 1.6 gives 5, with lround absorbing any floating-point error.
        const int native_h = static_cast<int>(std::lround(r.height / r.scale_y));
        const int gx = static_cast<int>(std::floor((x - r.x + 0.5) / r.scale_x));
        const int gy = static_cast<int>(std::floor((y - r.y + 0.5) / r.scale_y));
        // The clamp keeps a point at the far edge inside the gauge should the division round up.
        // The last of 8 pixels at scale 1.6 gives 7.5 / 1.6, which floors to 4, the last of 5.
        hits.push_back(GaugeHit{static_cast<int>(k), std::clamp(gx, 0, native_w - 1), std::clamp(gy, 0, native_h - 1)});
    }
    return hits;
}
