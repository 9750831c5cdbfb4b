// commands.cpp - panel_main: the command table and the main help.
#include "panel/windows/commands.h"

#include <windows.h>

#include <cstdio>
#include <new>
#include <system_error>
#include <string>
#include <vector>

#include "panel/drawing/picture.h"
#include "panel/flights/spelling.h"
#include "panel/windows/command_line.h"
#include "panel/windows/interrupt.h"

namespace {

// Turns the process arguments into a call of one command and its result into the exit code.
// panel_main installs the crash and interrupt handlers, then calls run_command, which looks the
// first argument up in kCommands and passes the rest on. The same table supplies the main help and
// the suggestion for a mistyped name, so a command added there appears in all three. Exceptions
// that leave a command end in panel_main as a message and an exit code.
int run_command(int argc, char** argv);

struct Command {
    const char* name;
    const char* synopsis;  // shown in the main help
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"render", "render MODULE.gau --flight FILE --out DIR [options]", "PNG frames or a video; --panel: a panel.cfg", command_render},
    {"fly", "fly MODULE.gau... [--flight FILE] [options]", "fly the gauges live in a window; --panel: a panel.cfg",
     command_fly},
    {"info", "info MODULE.gau | --panel PANEL.CFG", "describe a module, or a panel's windows", command_info},
    {"sheet", "sheet OUT.png FRAME.png... [options]", "a contact sheet of frames", command_sheet},
    {"import", "import TRACK.gpx|TRACK.igc --out FLIGHT.csv [options]", "a flight from a recorded track",
     command_import},
    {"vars", "vars [NAME...] [--markdown]", "the flight file's variables: units, signs", command_vars},
    {"plot", "plot FLIGHT.csv --out PLOT.png [options]", "the flight's variables against time", command_plot},
};

std::string main_help() {
    std::string text =
        "usage: panel COMMAND [ARGS]\n"
        "\n"
        "A substitute host for a flight simulator's gauge modules: loads a .gau as\n"
        "the simulator does, flies it through a flight file and renders what it\n"
        "shows.\n"
        "\n";
    for (const Command& c : kCommands) {
        char line[256];
        // The synopsis is padded to 53 columns so that the summaries line up; a longer one pushes
        // its summary right. snprintf cuts a row that would not fit in the 256 bytes.
        std::snprintf(line, sizeof line, "  %-53s %s\n", c.synopsis, c.summary);
        text += line;
    }
    return text +
           "\n"
           "panel COMMAND --help tells more. Exit codes: 0 done, 1 bad input or output,\n"
           "2 wrong command line, 3 the module misbehaved, 130 interrupted (Ctrl-C).\n";
}

}  // namespace

int panel_main(int argc, char** argv) {
    SetUnhandledExceptionFilter(report_crash);
    install_interrupt_handler();
    try {
        return run_command(argc, argv);
    } catch (const std::bad_alloc&) {
        // The MemoryUse objects unwound on the way here leave their text in place, so the message
        // names what was being loaded; "the run" is used only when nothing was named.
        return out_of_memory("the run");
    } catch (const PictureTooLarge& e) {
        return error_exit(e.what());
    } catch (const std::system_error& e) {
        return error_exit(std::string("the system refused: ") + e.what());
    }
}

namespace {

int run_command(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help that was asked for goes to standard output with code 0. A bare "panel" gets the same
    // text on standard error, as a usage error.
    if (args.empty() || is_help(args[0])) {
        std::fputs(main_help().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    for (const Command& c : kCommands)
        if (command == c.name) return c.run(args);
    // The nearest command name, found as options are: each name as an option of a help text.
    std::string names;
    for (const Command& c : kCommands) names += std::string(" --") + c.name;
    // For "rendr" the search is for "--rendr" among " --render --fly ..."; a match of "--render"
    // loses its two dashes for the hint, and an empty result gives no hint.
    const std::string meant = nearest_option("--" + command, names);
    const std::string hint = meant.empty() ? "" : " (did you mean " + meant.substr(2) + "?)";
    std::fprintf(stderr, "panel: unknown command '%s'%s\n%s", command.c_str(), hint.c_str(), main_help().c_str());
    return kExitUsage;
}

}  // namespace
