// panel_info.cpp - panel info --panel: what an aircraft's panel.cfg puts on
// the screen: its windows, their gauges, the files they come from and the
// scale each is drawn at.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "panel/windows/command_line.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/panel_loader.h"
#include "panel/windows/watchdog.h"

namespace {

// Prints what a panel.cfg puts on the screen, after really loading it. info_panel reads the
// options, has load_panel load the windows and their modules, installs the gauges, prints a
// heading, calls describe for each loaded window and then uninstalls. No frame is run and nothing
// is drawn. The report goes to stdout and module faults go to stderr; a fault turns the exit code
// into 3 but does not cut the report short.
const char kInfoPanelHelp[] =
    "usage: panel info --panel PANEL.CFG [options]\n"
    "\n"
    "Loads every gauge of the panel's windows (hidden windows too, unless\n"
    "--window chooses) and lists each window with its size and place on the\n"
    "screen and its background, and each gauge with the module file it comes\n"
    "from, its rectangle in the window and its scale.\n"
    "\n";

void describe(const LoadedWindow& w) {
    const PanelWindow& c = *w.config;
    std::printf("\n%s \"%s\"%s%s: %d x %d pixels at (%d, %d) on the screen, scale %s (pixels a design unit; %s x %s units)\n",
                LoadedPanel::folder_name(c).c_str(), c.title.c_str(), c.ident.empty() ? "" : (", ident " + c.ident).c_str(),
                c.visible ? "" : ", hidden", w.layout.width, w.layout.height, w.layout.screen_x, w.layout.screen_y,
                number_text(w.layout.scale).c_str(), number_text(w.design_width).c_str(),
                number_text(w.design_height).c_str());
    if (w.background_file.empty())
        std::printf("  background: none\n");
    else
        std::printf("  background: %s (%d x %d)\n", w.background_file.c_str(), w.background_size.width,
                    w.background_size.height);
    if (w.gauges.empty()) std::printf("  no gauges\n");
    for (const LoadedGauge& g : w.gauges) {
        const GaugePlan& plan = g.host->plan();
        // Empty for a gauge inside its window, otherwise printed as an indented last line of the
        // entry. The gauge name is tested below because %s must not be given a null pointer.
        const std::string outside = outside_window(w, g);
        std::printf("  gauge%02d  %s!%s  %s\n           at %d,%d  %d x %d pixels  (its own %d x %d, scale %s x %s)\n%s",
                    g.line->number, g.line->module.c_str(), g.host->gauge().name ? g.host->gauge().name : "",
                    g.file.c_str(), g.rect.x, g.rect.y, g.rect.width, g.rect.height, plan.width, plan.height,
                    number_text(g.rect.scale_x).c_str(), number_text(g.rect.scale_y).c_str(),
                    outside.empty() ? "" : ("           " + outside + "\n").c_str());
    }
}

}  // namespace

int info_panel(const std::vector<std::string>& args) {
    CommandLine line;
    const int code = read_command_line(args, {Opt::panel, Opt::gauges, Opt::window, Opt::screen, Opt::verbose, Opt::timeout},
                                       "info --panel", kInfoPanelHelp, &line);
    // Zero or more ends the run with that exit code; a negative code means carry on.
    if (code >= 0) return code;
    if (!line.positional.empty()) return usage_error("unexpected argument " + line.positional[0], "info --panel");
    PanelOptions o = line.values.panel;
    // Makes chosen_windows take hidden windows too; a --window option still narrows the choice,
    // because it is looked at first.
    o.all_windows = true;
    const double timeout = line.values.timeout;
    if (o.panel.empty()) return usage_error("info --panel needs a panel.cfg file", "info --panel");
    // Started before the first module is loaded, since module code can run from then on.
    start_watchdog(timeout);
    // Declared before panel so that it is destroyed after it: the panel's gauges hold rasterizers
    // built on this one.
    GdiTextRasterizer texts;
    LoadedPanel panel;
    std::string error;
    if (!load_panel(o, &texts, &panel, &error)) return error_exit(error);
    std::string unused;
    panel.gauges.install(-1, &unused);
    std::string folders;
    for (const std::string& f : panel.folders) folders += (folders.empty() ? "" : ", ") + gauge_folder_text(f);
    // Counts the windows the file lists, which can be more than the ones described below when
    // --window is given.
    std::printf("panel %s: %zu window%s, screen %d x %d, modules from %s\n", o.panel.c_str(),
                panel.config.windows.size(), panel.config.windows.size() == 1 ? "" : "s", o.screen.width,
                o.screen.height, folders.c_str());
    for (const LoadedWindow& w : panel.windows) describe(w);
    panel.gauges.uninstall();
    // Collected after uninstall, so that faults recorded by the closing routines count as well.
    const std::vector<std::string> faults = panel.faults();
    for (const std::string& f : faults) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
    return faults.empty() ? 0 : kExitModuleFault;
}
