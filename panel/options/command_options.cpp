// command_options.cpp - the table of options, its reader and its help.
#include "panel/options/command_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "panel/flights/spelling.h"

namespace {

using V = OptionValues;

// Takes any text, the empty one too. It returns true so that a parser can end in it, alone or
// after its own test with &&.
bool text_to(const std::string& s, std::string* out) {
    *out = s;
    return true;
}

// option_entry() indexes this table by Opt, so the lines must stand in the enum's order. The
// lambdas capture nothing, which is what lets them be plain function pointers, and a flag's lambda
// returns the true it assigns. "--out" and "--scale" each stand here twice under different Opts,
// so a command should list one of each pair: the reader looks options up by name.
const OptionEntry kOptions[] = {
    {Opt::flight, "--flight", "FILE", "a file",
     "flight file: CSV, a header of variable names (pitch, gps_distance, ...; panel vars lists them with their "
     "units and signs) or tokens (0x4E), '#' comment lines, empty cells keep the value; one row a frame, or with a "
     "time column (seconds) rows at any times, resampled to --fps; - reads standard input",
     false, [](const std::string& s, V* v) { return text_to(s, &v->flight); }},
    {Opt::out_folder, "--out", "DIR", "a folder",
     "folder for the frames (made if missing; with --panel, one folder window-NN for each window below it); a "
     "folder holding frames or an events.log of another run is refused",
     false, [](const std::string& s, V* v) { return text_to(s, &v->out); }},
    {Opt::out_file, "--out", "FILE", "a file", "the file to write", false,
     [](const std::string& s, V* v) { return text_to(s, &v->out); }},
    {Opt::force, "--force", nullptr, nullptr,
     "remove the frames and events.log of another run from the output folder (and its gauge or window folders) "
     "first; nothing else",
     false, [](const std::string&, V* v) { return v->force = true; }},
    {Opt::frames, "--frames", "A-B", "A-B with 0 <= A <= B <= 2147483647",
     "write only frames A to B (the modules still run from 0)", false,
     [](const std::string& s, V* v) { return parse_frame_range(s, &v->frames); }},
    {Opt::every, "--every", "N", "a whole number from 1 to 2147483647", "write every Nth frame of that range", false,
     [](const std::string& s, V* v) { return parse_int_in(s, 1, INT32_MAX, &v->frames.every); }},
    {Opt::click, "--click", "FRAME:X,Y[:right]", "FRAME:X,Y or FRAME:X,Y:right",
     "click point (X, Y) before FRAME runs, left button unless :right; may be given many times. The point is the "
     "gauge's; with --panel, a pixel of the first window chosen, where the topmost gauge whose mouse area takes "
     "it gets the click at its own point under it",
     true, [](const std::string& s, V* v) {
         // Parsed into a local, because parse_click writes into its target even when it fails. A
         // refused click thus never reaches the list.
         Click c;
         if (!parse_click(s, &c)) return false;
         v->clicks.push_back(c);
         return true;
     }},
    {Opt::mode, "--mode", "N", "a display mode number (0 or more)",
     "start in display mode N: before the first frame the panel clicks the gauge's own mode and stow areas as a "
     "pilot would (the HUD: 0 off, where every load starts; 1 primary; 2 and 3 approach; 4 stowed); with several "
     "gauges, each module that has display modes, once",
     false, [](const std::string& s, V* v) { return parse_int_in(s, 0, INT32_MAX, &v->mode); }},
    {Opt::scene, "--scene", nullptr, nullptr,
     "draw the outside view (sky and ground at the true horizon, 23 px per degree about (512, 196)) behind the "
     "gauge; with --panel, behind the windows that have no background (a head-up display's window)",
     false, [](const std::string&, V* v) { return v->scene = true; }},
    {Opt::threads, "--threads", "N", "a whole number from 1 to 64",
     "drawing threads, 1 to 64 (default: the processor's cores, at most 8; for --video at most 4)", false,
     [](const std::string& s, V* v) { return parse_int_in(s, 1, 64, &v->threads); }},
    {Opt::timeout, "--timeout", "S", "seconds from 0 (no limit) to 86400",
     "seconds a call into a module may take before the run is stopped as hung (default 5; loading a module 12 "
     "times as long; 0: no limit)",
     false, [](const std::string& s, V* v) { return parse_timeout(s, &v->timeout); }},
    {Opt::video, "--video", "FILE.mp4|-", "a file (FILE.mp4) or - for standard output",
     "also stream the written frames, in order, to ffmpeg.exe (found on PATH), which makes FILE.mp4 (H.264); "
     "--out is then optional (no PNGs without it). --video - writes the frames as raw video to standard output "
     "instead (messages go to stderr), for a pipe into ffmpeg reading:\n"
     "-f rawvideo -pix_fmt bgr0 -s WxH -r FPS -i -\n"
     "(W x H: the picture size panel info shows; the exact command is printed on stderr)",
     false, [](const std::string& s, V* v) { return !s.empty() && (s[0] != '-' || s == "-") && text_to(s, &v->video); }},
    {Opt::fps, "--fps", "N", "a whole number from 1 to 1000",
     "frames a second (default 18, the sample flights' rows a second): a flight with a time column, or a track, "
     "is resampled to N frames a second; a video plays N a second and the live window runs N a second, so that "
     "they run in real time; a flight without a time column is one frame a row whatever N",
     false, [](const std::string& s, V* v) { return parse_int_in(s, 1, 1000, &v->fps); }},
    {Opt::record, "--record", "DIR", "a folder",
     "write every frame shown into DIR as render writes them (frame-NNNNN.png numbered in the order shown, and "
     "events.log); with several gauges one folder each, DIR/GAUGE/, with --panel one for each window, "
     "DIR/window-NN/, as render --panel writes them (and DIR/events.log). A live flight is also kept as "
     "DIR/flight.csv, which names the render options and the clicks that write its frames again. The files "
     "appear when the window closes",
     false, [](const std::string& s, V* v) { return text_to(s, &v->record); }},
    {Opt::window_scale, "--scale", "S", "a number above 0.1 and at most 4",
     "open the window with the gauges S times their size, such as 0.75 or 2 (default 1; smaller where the "
     "screen has no room; with --panel, --screen sets the size); the window may then be given any size", false,
     [](const std::string& s, V* v) { return parse_number_above(s, 0.1, 4, &v->scale); }},
    {Opt::panel, "--panel", "PANEL.CFG", "a panel.cfg file",
     "the aircraft's panel.cfg: its windows ([Window Titles], [WindowNN] with file=, size_mm=, position=, "
     "visible=, ident=) and their gaugeNN=module!gauge, x, y[, w[, h]]",
     false, [](const std::string& s, V* v) { return text_to(s, &v->panel.panel); }},
    {Opt::gauges, "--gauges", "DIR", "a folder",
     "the folder holding the modules (MODULE.gau); may be given many times (default: the simulator's Gauges "
     "folder, three levels above the panel folder, then the current folder)",
     true, [](const std::string& s, V* v) {
         v->panel.gauges.push_back(s);
         return true;
     }},
    {Opt::window, "--window", "N|IDENT", "a window's number or ident",
     "only that window (its number or ident); may be given many times (default: every visible one; for panel "
     "info, the hidden ones too)",
     true, [](const std::string& s, V* v) {
         v->panel.windows.push_back(s);
         return true;
     }},
    {Opt::screen, "--screen", "WxH", "WIDTHxHEIGHT, each from 16 to 16384",
     "the screen the first window spans (default 1024x768)", false,
     [](const std::string& s, V* v) { return parse_screen(s, &v->panel.screen); }},
    {Opt::verbose, "--verbose", nullptr, nullptr, "also list the keys and sections that are not used", false,
     [](const std::string&, V* v) { return v->panel.verbose = true; }},
    {Opt::columns, "--columns", "N", "a whole number from 1 to 10000",
     "N frames to a row (default: all in one row up to 5)", false,
     [](const std::string& s, V* v) { return parse_int_in(s, 1, 10000, &v->columns); }},
    {Opt::sheet_scale, "--scale", "S", "a number above 0.01 and at most 4", "the frames scaled by S (default 0.5)",
     false, [](const std::string& s, V* v) { return parse_number_above(s, 0.01, 4, &v->sheet_scale); }},
    {Opt::labels, "--labels", "A,B,...", "a comma-separated list",
     "a label for each frame, in order (default: its file name)", false,
     [](const std::string& s, V* v) {
         // Empty labels between commas are kept, so that the later ones stay with their frames:
         // "a,,c" gives three labels, the second empty. A comma at the very end adds none.
         std::stringstream ss(s);
         for (std::string label; std::getline(ss, label, ',');) v->labels.push_back(label);
         return true;
     }},
    {Opt::plot_vars, "--vars", "A,B,...", "a comma-separated list of variable names",
     "the variables, by the names panel vars lists (default: airspeed, altitude, vertical_speed, pitch, bank, "
     "heading)",
     false, [](const std::string& s, V* v) {
         // Unlike the labels, empty names are skipped here: "pitch,,bank" gives two. Whether a
         // name is a known variable is not checked at this point.
         std::stringstream ss(s);
         for (std::string name; std::getline(ss, name, ',');)
             if (!name.empty()) v->vars.push_back(name);
         // Text such as "," holds no name at all and is refused, rather than passing for a list
         // that was not given.
         return !v->vars.empty();
     }},
    {Opt::events, "--events", "events.log", "a file (events.log)",
     "mark the events and clicks of a render (the events.log that panel render writes beside its frames)", false,
     [](const std::string& s, V* v) { return text_to(s, &v->events); }},
    {Opt::plot_width, "--width", "W", "a whole number from 400 to 8000", "picture width in pixels (default 1600)",
     false, [](const std::string& s, V* v) { return parse_int_in(s, 400, 8000, &v->width); }},
    {Opt::markdown, "--markdown", nullptr, nullptr, "the same as one Markdown table (the README's copy)", false,
     [](const std::string&, V* v) { return v->markdown = true; }},
    {Opt::wind, "--wind", "DIR/KT", "DIR/KT, e.g. 270/15 (direction 0 to 360, speed below 500 kt)",
     "the wind (from DIR degrees true at KT knots): heading and airspeed from the wind triangle; without it they "
     "follow the ground track and ground speed",
     false, [](const std::string& s, V* v) {
         // The flag takes the parser's own answer, so has_wind is true only when the text was
         // accepted. The waypoint, elevation and split-gap options work the same way.
         return v->import.has_wind = parse_wind(s, &v->import.wind_from_deg, &v->import.wind_speed_kt);
     }},
    {Opt::waypoint, "--waypoint", "LAT,LON", "LAT,LON in decimal degrees, e.g. 47.4581,8.5481",
     "the GPS waypoint, decimal degrees (default: the track's last point)", false,
     [](const std::string& s, V* v) {
         return v->import.has_waypoint =
                    parse_position(s, &v->import.waypoint_latitude_deg, &v->import.waypoint_longitude_deg);
     }},
    {Opt::elevation, "--elevation", "FT", "feet, -60000 to 60000",
     "ground elevation for the radio height (default: the track's lowest point)", false,
     [](const std::string& s, V* v) {
         // A separate flag is needed because 0 ft is an elevation like any other and could not
         // stand for "not given".
         return v->import.has_elevation = parse_number_within(s, -60000, 60000, &v->import.elevation_ft);
     }},
    {Opt::aoa, "--aoa", "DEG", "degrees, -30 to 30",
     "angle of attack added to the flight-path angle for the pitch (default 3)", false,
     [](const std::string& s, V* v) { return parse_number_within(s, -30, 30, &v->import.angle_of_attack_deg); }},
    {Opt::smoothing, "--smoothing", "S", "seconds, 0.1 to 600",
     "width (sigma) of the smoothing in seconds (default 2; never less than the track's typical point spacing)",
     false, [](const std::string& s, V* v) { return parse_number_within(s, 0.1, 600, &v->import.smoothing_s); }},
    {Opt::split_gaps, "--split-gaps", "S", "seconds, 1 or more",
     "at every gap longer than S seconds end the flight and start another: FLIGHT-1.csv, FLIGHT-2.csv, ... (a "
     "flight holds at most 24 hours at 18 fps)",
     false, [](const std::string& s, V* v) {
         // The largest finite double serves as "no upper limit" while still refusing infinity, so
         // "inf" and an overflowing "1e999" both fail.
         constexpr double kLongest = std::numeric_limits<double>::max();
         return v->import.has_split_gaps = parse_number_within(s, 1, kLongest, &v->import.split_gaps_s);
     }},
    {Opt::track_format, "--format", "gpx|igc", "gpx or igc", "the track's format (default: from its content)", false,
     [](const std::string& s, V* v) { return (s == "gpx" || s == "igc") && text_to(s, &v->track_format); }},
    {Opt::live, "--live", "udp:[ADDRESS:]PORT", "a source, udp:PORT",
     "fly on the rows arriving on that UDP port (ADDRESS 127.0.0.1 unless given; 0.0.0.0 takes them from any "
     "machine), one row a datagram: cells name=value of the flight variables in the panel's units and signs, "
     "such as \"pitch=-2.5,bank=0,heading=90\"; each frame takes the rows that arrived since the one before and "
     "holds the last. The title bar counts the rows and the bad ones (the first few are printed, none is drawn) "
     "and says \"no data for 3 s\" when they stop; at the end the panel prints the time from a row's arrival to "
     "its frame on the screen. FlightGear sends such rows with the protocol files of flightgear/",
     false, [](const std::string& s, V* v) { return text_to(s, &v->live); }},
    {Opt::send, "--send", "udp:[ADDRESS:]PORT", "a destination, udp:PORT",
     "with --live: send what the gauges ask of the simulation there, as rows (the HUD's \"ap_airspeed=VALUE\")",
     false, [](const std::string& s, V* v) { return text_to(s, &v->send); }},
};

// Appends `text` wrapped to the columns from `indent` to 79, the first line
// starting at `column` (where the line already stands).
void wrap(const std::string& text, size_t column, size_t indent, std::string* out) {
    // Two levels of splitting: newlines in the text are kept as line breaks, while runs of spaces
    // within a line shrink to one. This keeps the command under --video on a line of its own.
    std::istringstream lines(text);
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
        if (!first) {
            *out += "\n" + std::string(indent, ' ');
            column = indent;
        }
        first = false;
        std::istringstream words(line);
        // True while nothing stands on the current line yet. It holds back the leading space, and
        // it lets a word too long for the width be written anyway instead of breaking the line
        // before it again.
        bool line_start = true;
        for (std::string word; words >> word;) {
            // The 1 is the space before the word. From column 70 a word of 8 letters ends at 79
            // and stays, while one of 9 moves to the next line.
            if (!line_start && column + 1 + word.size() > 79) {
                *out += "\n" + std::string(indent, ' ');
                column = indent;
                line_start = true;
            }
            if (!line_start) {
                *out += ' ';
                ++column;
            }
            *out += word;
            column += word.size();
            line_start = false;
        }
    }
    *out += "\n";
}

}  // namespace

// The reference points into the static table, so callers may keep it. The assertion compares only
// the number of lines with the last Opt: two lines in the wrong order still compile, and an Opt
// added after `send` must take its place in the assertion.
const OptionEntry& option_entry(Opt id) {
    static_assert(sizeof kOptions / sizeof kOptions[0] == static_cast<size_t>(Opt::send) + 1,
                  "one line of kOptions for each Opt");
    return kOptions[static_cast<size_t>(id)];
}

bool CommandLine::has(Opt id) const { return std::find(given.begin(), given.end(), id) != given.end(); }

// One pass from left to right, stopping at the first problem. On false, *line still holds what was
// read before it, so use its values only after true. `line` is added to, not cleared, so pass a
// fresh one.
bool parse_command_line(const std::vector<std::string>& args, std::initializer_list<Opt> takes, CommandLine* line,
                        std::string* problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before anything else, so what follows a help word is not checked, but a mistake
        // before it is reported first. A help word right after an option that takes a value is
        // read as that value: "--fps --help" is a bad --fps.
        if (is_help(a)) {
            line->help = true;
            return true;
        }
        // An empty argument counts as positional. One that starts with '-' is looked up as an
        // option, and that includes "-" alone; as the value of an option, such as "--flight -", it
        // does not come through this test.
        if (a.empty() || a[0] != '-') {
            line->positional.push_back(a);
            continue;
        }
        const OptionEntry* entry = nullptr;
        std::vector<std::string> names;
        // Runs to the end even after a match, since `names` is also the list that the "did you
        // mean" is picked from. Only options this command takes are in it, so no other command's
        // option is suggested.
        for (Opt id : takes) {
            names.push_back(option_entry(id).name);
            if (a == option_entry(id).name) entry = &option_entry(id);
        }
        if (!entry) {
            const std::string meant = nearest_name(a, names);
            *problem = "unknown option " + a + (meant.empty() ? "" : " (did you mean " + meant + "?)");
            return false;
        }
        // Judged by id and before the value is read, so a second --fps is refused as a repeat
        // whatever follows it.
        if (line->has(entry->id) && !entry->repeatable) {
            *problem = a + " is given twice (it may be given once)";
            return false;
        }
        // Guarded so that a repeatable option such as --click appears once, at the place of its
        // first use, however many clicks there are.
        if (!line->has(entry->id)) line->given.push_back(entry->id);
        const bool takes_value = entry->value != nullptr;
        // Must come before the ++i below, which would otherwise read past the last argument.
        // "--fps" at the end gives "--fps needs a whole number from 1 to 1000".
        if (takes_value && i + 1 >= args.size()) {
            *problem = a + " needs " + entry->needs;
            return false;
        }
        // Stepping i here keeps the loop from seeing the value as an argument of its own. A value
        // may therefore start with '-': "--elevation -50" reaches its parser whole. A flag's
        // parser gets an empty text.
        const std::string value = takes_value ? args[++i] : "";
        // The parser both checks and stores. The message joins the table's `needs` with the text
        // given: "--threads needs a whole number from 1 to 64 (got '65')".
        if (!entry->parse(value, &line->values)) {
            *problem = a + " needs " + entry->needs + " (got '" + value + "')";
            return false;
        }
    }
    return true;
}

std::string options_help(std::initializer_list<Opt> takes) {
    constexpr size_t kTextColumn = 25;
    std::string out;
    for (Opt id : takes) {
        const OptionEntry& o = option_entry(id);
        const std::string head = "  " + std::string(o.name) + (o.value ? " " + std::string(o.value) : "");
        out += head;
        // Keeps at least two spaces between an option and its text. "  --fps N" is 9 long and gets
        // 16 spaces; "  --click FRAME:X,Y[:right]" is 27 long, so its text starts on the next
        // line.
        if (head.size() + 2 > kTextColumn) {
            out += "\n" + std::string(kTextColumn, ' ');
        } else {
            out += std::string(kTextColumn - head.size(), ' ');
        }
        // Both columns are the same because either branch above has left the line at the text
        // column. wrap() adds the closing newline.
        wrap(o.help, kTextColumn, kTextColumn, &out);
    }
    return out;
}

// Reads the digits itself, which makes it stricter than strtol: spaces, a plus sign or anything
// after the number are refused. *v is written only on success.
bool parse_int(const std::string& s, int* v) {
    const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
    // Refuses both "" and "-", which have no digits.
    if (first == s.size()) return false;
    int64_t value = 0;
    for (size_t k = first; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        value = value * 10 + (s[k] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // 2^31 itself must pass here, because with a minus sign it is the lowest int.
        if (value > int64_t{1} << 31) return false;  // leading zeros do not count
    }
    if (first) value = -value;
    // Settles the case let through above: "-2147483648" is accepted and "2147483648" is not.
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *v = static_cast<int>(value);
    return true;
}

// Goes through a local so that a number out of range leaves *v, often an option's default, as it
// was.
bool parse_int_in(const std::string& s, int low, int high, int* v) {
    int value = 0;
    if (!parse_int(s, &value) || value < low || value > high) return false;
    *v = value;
    return true;
}

bool parse_number_above(const std::string& s, double above, double high, double* v) {
    char* end = nullptr;
    const double value = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    // The empty test comes first because `end` is then still null. *end is not the terminator when
    // text is left over, as in "2x". The range is written as a negated "inside" test so that NaN,
    // for which every comparison is false, is refused. With --scale's limits, 4 passes and 0.1
    // does not.
    if (s.empty() || *end || !(value > above && value <= high)) return false;
    *v = value;
    return true;
}

// Differs from parse_number_above only in that `low` itself is allowed: for --aoa both -30 and 30
// pass.
bool parse_number_within(const std::string& s, double low, double high, double* v) {
    char* end = nullptr;
    const double value = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    if (s.empty() || *end || !(value >= low && value <= high)) return false;
    *v = value;
    return true;
}

bool parse_timeout(const std::string& s, double* seconds) {
    char* end = nullptr;
    const double v = s.empty() ? -1 : std::strtod(s.c_str(), &end);
    // 0 must pass, as it means no limit, so the lower bound is inclusive. NaN fails the negated
    // test, and *seconds then keeps its value.
    if (s.empty() || *end || !(v >= 0 && v <= 86400)) return false;
    *seconds = v;
    return true;
}

// Finds the separators first, then reads the numbers between them. In "12:100,50:right" the colon
// is at 2, the comma at 6 and the second colon at 9, giving frame 12, point (100, 50) and the
// right button. *c is changed even when the answer is false.
bool parse_click(const std::string& s, Click* c) {
    c->text = s;
    const size_t colon = s.find(':');
    // Searched from the colon onwards, so a comma before it does not count: "1,2:3" finds none and
    // is refused.
    const size_t comma = s.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return false;
    size_t end = s.find(':', comma);
    const std::string button = end == std::string::npos ? "" : s.substr(end + 1);
    if (end == std::string::npos) end = s.size();
    // An empty button, when no second colon is given or nothing follows it, means the left one.
    // The match is exact, so "Right" is refused.
    if (!button.empty() && button != "right" && button != "left") return false;
    c->right = button == "right";
    // Only the frame must be 0 or more; the coordinates may be negative, as in "0:-5,10". The &&
    // stops at the first part that is no whole number.
    return parse_int(s.substr(0, colon), &c->frame) && c->frame >= 0 &&
           parse_int(s.substr(colon + 1, comma - colon - 1), &c->x) &&
           parse_int(s.substr(comma + 1, end - comma - 1), &c->y);
}

// Splits at the first dash, so a range starting with a minus sign has an empty first part and
// fails. "5--3" does read -3 as its end, but that is below 5 and fails too. "7-7" is one frame.
bool parse_frame_range(const std::string& s, FrameRange* range) {
    const size_t dash = s.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos || !parse_int(s.substr(0, dash), &first) || !parse_int(s.substr(dash + 1), &last) ||
        first < 0 || last < first)
        return false;
    // Sets only these two and leaves `every` alone, so --frames and --every may come in either
    // order.
    range->first = first;
    range->last = last;
    return true;
}

// Splits at the first x of either case: "1024x768" gives 1024 and 768. In "1024x768x2" the second
// part is "768x2", which is no whole number, so the text is refused and *screen stays as it was.
bool parse_screen(const std::string& s, ScreenSize* screen) {
    const size_t x = s.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string::npos || !parse_int_in(s.substr(0, x), 16, 16384, &w) ||
        !parse_int_in(s.substr(x + 1), 16, 16384, &h))
        return false;
    *screen = ScreenSize{w, h};
    return true;
}

// The bare word counts too, so "help" cannot be a positional argument of any command read by
// parse_command_line.
bool is_help(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }
