// command_options.h - the panel's command-line options, one table for every
// command: each option's name, the value it takes, the values it allows (the
// text of its usage error), its help and its parser. A command lists the
// options it takes; its help lines, its "did you mean" and the reading of its
// arguments all come from the table, so an option is described and parsed in
// one place whichever commands take it.
//
//   const Opt kTakes[] = {Opt::flight, Opt::out_folder, Opt::fps};
//   CommandLine line;
//   std::string problem;
//   if (!parse_command_line(args, kTakes, &line, &problem)) ...usage error: problem
//   if (line.help) ... print the command's text and options_help(kTakes)
//   ... line.values.fps, line.positional, line.has(Opt::fps) ...
//
// Adding an option: a name in Opt, its line in kOptions (command_options.cpp,
// in the same order), its field in OptionValues, and the option in the lists
// of the commands that take it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "panel/configs/panel_config.h"
#include "panel/flights/track.h"

// Seconds a call into a module may take before the run is stopped as hung.
constexpr double kDefaultCallTimeout = 5.0;
// Frames a second of a time-stamped flight and of a video (the sample flights' rows a second).
constexpr int kDefaultFps = 18;

// --click FRAME:X,Y[:right]
struct Click {
    int frame = 0;
    int x = 0, y = 0;
    bool right = false;
    std::string text;  // as given, for messages
};

// --frames FIRST-LAST and --every N: the frames written.
struct FrameRange {
    int first = 0, last = -1, every = 1;  // last -1: to the end of the flight
};

// What a --panel command loads.
struct PanelOptions {
    std::string panel;                 // the panel.cfg file
    std::vector<std::string> gauges;   // --gauges folders (empty: the default ones)
    std::vector<std::string> windows;  // --window selectors (empty: every visible one)
    ScreenSize screen;
    bool all_windows = false;          // hidden ones too (panel info)
    bool scene = false;                // the outside view behind windows without a background
    bool verbose = false;              // print the keys and sections that are not used
};

// Every option of every command, by what it is (two options may share a
// name in different commands: --scale of fly and of sheet).
enum class Opt {
    flight, out_folder, out_file, force, frames, every, click, mode, scene, threads, timeout, video, fps,
    record, window_scale, panel, gauges, window, screen, verbose, columns, sheet_scale, labels, plot_vars,
    events, plot_width, markdown, wind, waypoint, elevation, aoa, smoothing, split_gaps, track_format, live,
    send,
};

// The values the options give, with their defaults.
struct OptionValues {
    std::string flight, out, video, record, events;
    std::string live, send;  // fly's --live udp:PORT and --send udp:PORT
    FrameRange frames;  // --frames and --every
    std::vector<Click> clicks;
    int mode = -1;      // -1: the mode the gauges load in
    int threads = 0;    // 0: the default
    int fps = kDefaultFps;
    double scale = 1;   // fly's
    int columns = 0;    // 0: the sheet's default
    int width = 1600;   // the plot's
    double timeout = kDefaultCallTimeout;
    double sheet_scale = 0.5;
    bool force = false, scene = false, markdown = false;
    PanelOptions panel;
    std::vector<std::string> labels, vars;
    ImportOptions import;  // its fps is --fps's
    std::string track_format;  // "gpx", "igc"; "": from the track's content
};

struct OptionEntry {
    Opt id;
    const char* name;     // "--fps"
    const char* value;    // "N" in the help; nullptr: a flag, which takes no value
    const char* needs;    // the values it allows: "--fps needs " + needs
    const char* help;     // what it does, wrapped when printed ("\n" breaks a line)
    bool repeatable;      // may be given many times
    bool (*parse)(const std::string& text, OptionValues* out);  // false: not a value it allows
};

const OptionEntry& option_entry(Opt id);

// A command's arguments, read.
struct CommandLine {
    OptionValues values;
    std::vector<std::string> positional;  // the arguments that are no option or value
    std::vector<Opt> given;               // the options given, each once, in order
    bool help = false;                    // --help, -h or help was given
    bool has(Opt id) const;
};

// Reads `args` for a command that takes the options `takes`. False with
// *problem (the usage error's text) for an option it does not take (naming
// the one it most likely means), a missing or bad value, or an option given
// twice that may be given once. A help option anywhere ends the reading with
// line->help set.
bool parse_command_line(const std::vector<std::string>& args, std::initializer_list<Opt> takes, CommandLine* line,
                        std::string* problem);

// The help lines of `takes`, in that order, two spaces in, the texts from
// column 25, wrapped before column 80.
std::string options_help(std::initializer_list<Opt> takes);

// The values themselves, for any command and test.
// A whole number, optionally negative, within the 32-bit range.
bool parse_int(const std::string& s, int* v);
// A whole number from `low` to `high`.
bool parse_int_in(const std::string& s, int low, int high, int* v);
// A number (as strtod reads it, the whole text) above `above` and at most `high`.
bool parse_number_above(const std::string& s, double above, double high, double* v);
// A number (as strtod reads it, the whole text) from `low` to `high`.
bool parse_number_within(const std::string& s, double low, double high, double* v);
// --timeout's seconds: from 0 (no limit) to a day.
bool parse_timeout(const std::string& s, double* seconds);
// FRAME:X,Y[:right|:left], FRAME 0 or more.
bool parse_click(const std::string& s, Click* c);
// A-B with 0 <= A <= B (first and last of *range).
bool parse_frame_range(const std::string& s, FrameRange* range);
// WIDTHxHEIGHT, each from 16 to 16384.
bool parse_screen(const std::string& s, ScreenSize* screen);
bool is_help(const std::string& a);
