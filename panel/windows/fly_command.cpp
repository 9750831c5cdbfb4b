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

const char kFlyHelp[] =
    "usage: panel fly MODULE.gau [MODULE2.gau ...] [--flight FILE] [options]\n"
    "       panel fly --panel PANEL.CFG [--flight FILE] [options]\n"
    "\n"
    "Shows the gauges in a window, side by side from left to right, and runs\n"
    "them in real time: every frame is drawn exactly as render draws it.\n"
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
    "Always:\n"
    "  mouse        left and right clicks go to the gauge's mouse areas, as\n"
    "               --click does in render (the hand cursor shows over an area\n"
    "               that asks for it); a click that no area takes does nothing.\n"
    "               Paused, a click runs the current frame again to show it.\n"
    "  F12          save what the window shows as fly-GAUGE-FRAME.png in the\n"
    "               folder the panel was started in (the title bar names it)\n"
    "  F1           hide or show the key line under the gauges\n"
    "  Esc          quit (also the window's close box): the gauges are\n"
    "               uninstalled and every file is completed\n"
    "\n"
    "  --flight FILE   the flight file to play, as render reads it (- for\n"
    "                  standard input; a time column is resampled to --fps)\n"
    "  --scale S       show the gauges S times their size, 1 to 4 (default 1;\n"
    "                  with --panel, --screen sets the size)\n"
    "  --scene         draw the outside view behind the gauges, as render --scene\n"
    "  --fps N         frames a second, the flight's rate (default 18)\n"
    "  --mode N        start in display mode N, as render --mode: before the\n"
    "                  first frame the panel clicks the gauge's own mode and\n"
    "                  stow areas (HUD: 1 primary, 2 and 3 approach, 4 stowed);\n"
    "                  with several gauges, every one that has display modes\n"
    "  --record DIR    write every frame shown into DIR as render writes them\n"
    "                  (frame-NNNNN.png numbered in the order shown, and\n"
    "                  events.log); with several gauges one folder each,\n"
    "                  DIR/GAUGE/, with --panel one for each window,\n"
    "                  DIR/window-NN/, as render --panel writes them (and\n"
    "                  DIR/events.log). A live flight is also kept as\n"
    "                  DIR/flight.csv, which names the render options and the\n"
    "                  clicks that write its frames again. The files appear\n"
    "                  when the window closes.\n"
    "  --force         --record into a folder that holds another run's frames\n"
    "                  (they are removed first), as render --force\n"
    "  --timeout S     seconds a call into the module may take, as for render\n"
    "                  (default 5, 0: no limit)\n"
    "\n"
    "With --panel:\n"
    "  --panel PANEL.CFG      the aircraft's panel.cfg (panel render --panel --help\n"
    "                         tells how it is read)\n"
    "  --gauges DIR           the folder holding its modules; may be given many\n"
    "                         times (default: the simulator's Gauges folder, three\n"
    "                         levels above the panel folder, then the current one)\n"
    "  --window N|IDENT       only that window; may be given many times (default:\n"
    "                         every visible one)\n"
    "  --screen WxH           the screen the windows are laid out on (default\n"
    "                         1024x768); the window shows the part they cover\n"
    "  --verbose              also list the keys and sections that are not used\n"
    "\n"
    "The title bar shows the frame, the time, the speed, the display mode and\n"
    "what the last key or click did. Errors and exit codes are render's.\n";

}  // namespace

int command_fly(const std::vector<std::string>& args) {
    FlyOptions o;
    bool panel_option = false, scale_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        if (is_help(k)) {
            std::fputs(kFlyHelp, stdout);
            return 0;
        }
        std::string problem;
        const int taken = take_panel_option(args, &i, &o.panel, &problem);
        if (taken < 0) return usage_error(problem, "fly");
        if (taken > 0) {
            panel_option = true;
            continue;
        }
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (k == "--flight") {
            if (!value(&o.flight_file)) return usage_error("--flight needs a file", "fly");
        } else if (k == "--record") {
            if (!value(&o.record_dir)) return usage_error("--record needs a folder", "fly");
        } else if (k == "--scale") {
            if (!value(&v) || !parse_int(v, &o.scale) || o.scale < 1 || o.scale > 4)
                return usage_error("--scale needs a whole number from 1 to 4", "fly");
            scale_given = true;
        } else if (k == "--fps") {
            if (!value(&v) || !parse_int(v, &o.fps) || o.fps < 1 || o.fps > 100)
                return usage_error("--fps needs a whole number from 1 to 100", "fly");
        } else if (k == "--mode") {
            if (!value(&v) || !parse_int(v, &o.mode) || o.mode < 0)
                return usage_error("--mode needs a display mode number (0 or more)", "fly");
        } else if (k == "--timeout") {
            if (!value(&v) || !parse_timeout(v, &o.timeout)) return usage_error(kTimeoutError, "fly");
        } else if (k == "--force") {
            o.force = true;
        } else if (k == "--scene") {
            o.scene = true;
        } else if (!k.empty() && k[0] == '-') {
            return unknown_option(k, kFlyHelp, "fly");
        } else {
            o.modules.push_back(k);
        }
    }
    if (!o.panel.panel.empty()) {
        if (!o.modules.empty())
            return usage_error("unexpected argument " + o.modules[0] + " (with --panel, the modules come from the panel.cfg)",
                               "fly");
        if (scale_given) return usage_error("--scale does not go with --panel: --screen WxH sets its size", "fly");
        o.panel.scene = o.scene;
    } else if (panel_option) {
        return usage_error("--gauges, --window, --screen and --verbose go with --panel PANEL.CFG", "fly");
    }
    if (o.modules.empty() && o.panel.panel.empty())
        return usage_error("fly needs a module (MODULE.gau) or --panel PANEL.CFG", "fly");
    use_desktop_of_display();  // before the first GDI call: the texts' too
    GdiTextRasterizer texts;
    FlySession session(o, &texts);
    if (const int code = session.prepare()) return code;
    return session.run();
}
