// fly_command.cpp - panel fly: the gauges live in a window, flown in real
// time from a flight file or from the keyboard, clicked with the mouse.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/fly_session.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/panel_loader.h"

namespace {

// Takes the command line of panel fly from its words to a running window. command_fly() parses the
// arguments, refuses combinations that do not go together, and copies the values into FlyOptions.
// A FlySession then gets these options and the text rasterizer. Its prepare() must return 0 before
// run() is called, and the exit code comes from whichever step ended the command. The two texts
// are the help printed around the list of options, which is why the first one ends with a heading.
const char kFlyHelp[] =
    "usage: panel fly MODULE.gau [MODULE2.gau ...] [--flight FILE | --live udp:PORT] [options]\n"
    "       panel fly --panel PANEL.CFG [--flight FILE] [options]\n"
    "\n"
    "Shows the gauges in a window, side by side from left to right, and runs\n"
    "them in real time: every frame is drawn exactly as render draws it. The\n"
    "window may take any size: the gauges are shown at the largest scale that\n"
    "fits it, drawn as the panel scales a panel.cfg's gauges (so that thin\n"
    "lines stay), and clicks go to the gauge point under them at that scale.\n"
    "With --panel, the window shows the aircraft's panel: the windows of its\n"
    "panel.cfg where they lie on the screen (--screen), later ones over\n"
    "earlier ones, each with its background and its gauges at the sizes their\n"
    "lines give, drawn as render --panel draws them; every gauge takes clicks.\n"
    "\n"
    "With --flight FILE the window plays the flight (one row a frame):\n"
    "  Space        pause and resume\n"
    "  Left/Right   one frame back or on while paused, one second while playing\n"
    "  Home/End     the first or the last frame\n"
    "  + / -        play faster or slower (1/4x to 8x)\n"
    "Without --flight it flies live: an aircraft 10 NM before runway 27 (course\n"
    "274) at 2500 ft and 180 kt, with its localizer, glideslope, markers, DME and\n"
    "the threshold as the GPS waypoint:\n"
    "  Left/Right   roll (the bank stays where the key is let go)\n"
    "  Up/Down      nose down / nose up (500 ft/min more each second held)\n"
    "  PgUp/PgDn    target airspeed 10 kt up or down\n"
    "  H, S, A      the selected heading, speed or altitude from the current one\n"
    "  Space        pause and resume\n"
    "With --live udp:PORT the gauges show the rows a simulator (or any program)\n"
    "sends to that port (see --live below; ./run flightgear starts FlightGear so).\n"
    "Always:\n"
    "  mouse        left and right clicks go to the gauge's mouse areas, as\n"
    "               --click does in render (the hand cursor shows over an area\n"
    "               that asks for it); a click that no area takes does nothing.\n"
    "               Paused, a click runs the current frame again to show it.\n"
    "  O            outline every mouse area with its name (display mode, stow,\n"
    "               guidance cue on the HUD); the title says what a click on\n"
    "               the area under the mouse does\n"
    "  F11          full screen and back\n"
    "  F12          save what the window shows as fly-GAUGE-FRAME.png in the\n"
    "               folder the panel was started in (the title bar names it)\n"
    "  F1           hide or show the key line under the gauges\n"
    "  Esc          quit (also the window's close box): the gauges are\n"
    "               uninstalled and every file is completed\n"
    "\n"
    "Options (--gauges, --window, --screen and --verbose go with --panel, --scale\n"
    "without it):\n";

// The closing part of the help, kept apart from kFlyHelp because the descriptions of the options
// stand between the two.
const char kFlyAfter[] =
    "\n"
    "The title bar shows the frame, the time, the speed, the HUD's display mode\n"
    "by name (HUD: approach), the scale when it is not 1, what the last key or\n"
    "click did and what a click under the mouse would do. Errors and exit codes\n"
    "are render's.\n";

}  // namespace

// Returns the exit code of the command. The refusals come before the rasterizer and the session
// exist, so a wrong command line ends with a message and no window or module has been touched.
int command_fly(const std::vector<std::string>& args) {
    CommandLine line;
    // The braces list the options fly accepts. A result of 0 or more is an exit code and ends the
    // command here; a negative one means the values in line are ready to use.
    const int code = read_command_line(args,
                                       {Opt::flight, Opt::window_scale, Opt::scene, Opt::fps, Opt::mode, Opt::record,
                                        Opt::force, Opt::timeout, Opt::live, Opt::send, Opt::panel, Opt::gauges,
                                        Opt::window, Opt::screen, Opt::verbose},
                                       "fly", kFlyHelp, &line, kFlyAfter);
    if (code >= 0) return code;
    FlyOptions o;
    // The cast makes this assign just the OptionValues part of o. The modules follow separately,
    // from the arguments that are not options.
    static_cast<OptionValues&>(o) = line.values;
    o.modules = line.positional;
    // The gauges come from one of two places: a panel.cfg that names its own modules, or the
    // modules on the command line. The branches refuse what belongs to the other place.
    if (!o.panel.panel.empty()) {
        if (!o.modules.empty())
            return usage_error("unexpected argument " + o.modules[0] + " (with --panel, the modules come from the panel.cfg)",
                               "fly");
        if (line.has(Opt::window_scale))
            return usage_error("--scale does not go with --panel: --screen WxH sets its size", "fly");
        // The panel's options carry a scene setting of their own, so the general one is handed on;
        // without this line --scene would not reach the panel.
        o.panel.scene = o.scene;
    } else if (line.has(Opt::gauges) || line.has(Opt::window) || line.has(Opt::screen) || line.has(Opt::verbose)) {
        return usage_error("--gauges, --window, --screen and --verbose go with --panel PANEL.CFG", "fly");
    }
    // Each of the two would supply the values of the frames, so at most one may be given. With
    // neither, the keyboard flies.
    if (!o.live.empty() && !o.flight.empty())
        return usage_error("--live and --flight do not go together: the rows or the file fly the gauges", "fly");
    if (!o.send.empty() && o.live.empty()) return usage_error("--send goes with --live udp:PORT", "fly");
    // Checked after the combinations, so "fly --window X" alone is told about the missing --panel
    // and not about a missing module.
    if (o.modules.empty() && o.panel.panel.empty())
        return usage_error("fly needs a module (MODULE.gau) or --panel PANEL.CFG", "fly");
    use_desktop_of_display();  // before the first GDI call: the texts' too
    GdiTextRasterizer texts;
    // The session keeps using the rasterizer through the pointer. Since texts is declared first,
    // it is destroyed after the session.
    FlySession session(o, &texts);
    // Anything but 0 is the exit code of a failed preparation, and run() is not reached.
    if (const int code = session.prepare()) return code;
    return session.run();
}
