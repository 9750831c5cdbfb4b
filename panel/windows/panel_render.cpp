// panel_render.cpp - panel render --panel: flies every gauge of an aircraft's
// panel.cfg through a flight and writes each window's frames.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "panel/drawing/output_files.h"
#include "panel/windows/command_line.h"
#include "panel/windows/flight_input.h"
#include "panel/windows/frame_run.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/panel_loader.h"
#include "panel/windows/render_frames.h"
#include "panel/windows/watchdog.h"

namespace {

const char kRenderPanelHelp[] =
    "usage: panel render --panel PANEL.CFG --flight FILE --out DIR [options]\n"
    "\n"
    "Loads every gauge of the panel's windows (one module per gauge line), runs\n"
    "them one frame per flight row and writes DIR/window-NN/frame-NNNNN.png per\n"
    "window: its background (file=, scaled to the window) with its gauges in the\n"
    "order of their numbers, each scaled to the size its line gives. DIR/events.log\n"
    "holds the events the modules sent. Files appear only when the run succeeds.\n"
    "\n";

using RenderPanelArgs = OptionValues;

// Returns the exit code of the whole run. Frames and the log gather in batch, and commit() near
// the end is the one call that publishes them, so each earlier return leaves the batch
// uncommitted.
int run(const RenderPanelArgs& a) {
    std::string error;
    FrameRun run(a.flight, a.fps, a.frames, a.clicks);
    // A run that fails its check ends here, before the watchdog starts and before a module is
    // loaded.
    if (!run.check(&error)) return error_exit(error);

    start_watchdog(a.timeout);
    // load_panel() is given the address of texts, so it is declared before panel: locals are
    // destroyed in reverse order and the rasterizer outlives the panel.
    GdiTextRasterizer texts;
    LoadedPanel panel;
    if (!load_panel(a.panel, &texts, &panel, &error)) return error_exit(error);
    // The folder and each window's folder held as render holds its --out folder.
    OutputFolders folders;
    // The claimed folders, the pictures rendered and the closing report all take their names from
    // folder_name(), so a change to the naming must stay in that one function.
    std::vector<std::string> window_folders, notes;
    for (const LoadedWindow& w : panel.windows) window_folders.push_back(LoadedPanel::folder_name(*w.config));
    if (!folders.claim(a.out, window_folders, a.force, &notes, &error)) return error_exit(error);
    for (const std::string& n : notes) std::fprintf(stderr, "panel: %s\n", n.c_str());
    // Once install() has succeeded, each way out has to pass uninstall() exactly once: the failed
    // open() does so itself, the rest share the call after render_frames().
    if (!panel.gauges.install(a.mode, &error)) return error_exit(error);

    if (!run.open(&error)) {
        panel.gauges.uninstall();
        return error_exit(error);
    }

    OutputBatch batch;
    RenderTarget target;
    target.gauges = &panel.gauges;
    // One picture for each window, in the order of panel.windows. The callback runs after this
    // loop has moved on, so it copies the index w, while panel is held by reference and has to
    // outlive target.
    for (size_t w = 0; w < panel.windows.size(); ++w) {
        target.pictures.push_back(RenderPicture{LoadedPanel::folder_name(*panel.windows[w].config),
                                                [&panel, w](const std::vector<FrameSnapshot>& s, Picture* picture) {
                                                    panel.draw(w, s, picture);
                                                }});
        // The width is widened before the product, so a large window cannot overflow an int.
        // Windows of 1000 x 500 and 400 x 300 add up to 620000 pixels.
        target.pixels += static_cast<int64_t>(panel.windows[w].layout.width) * panel.windows[w].layout.height;
    }
    // --click goes to the first window chosen.
    target.click = [&](const Click& c, std::string* what) { return panel.click(0, c.x, c.y, c.right, what); };
    target.drawing = "the windows of " + panel.config.path;
    int written = 0, last_written = -1;
    std::string write_failure;
    // The nullptr is the place of the video, which this command does not write. Two separate
    // strings come back: error is tested first, so it wins over write_failure when both are set.
    render_frames(run, target, RenderWriting{a.out, nullptr, &batch, a.threads}, &written, &last_written, &error,
                  &write_failure);
    // Comes before the error tests, so a failed render is uninstalled in the same way as a good
    // one.
    panel.gauges.uninstall();
    if (!error.empty()) return error_exit(error);
    if (!write_failure.empty()) return error_exit(write_failure);
    if (!run.finish(&error)) return error_exit(error);

    std::string log;
    for (const std::string& e : panel.events()) log += e + "\n";
    // The log joins the same batch as the frames, so the two appear together or not at all.
    if (!batch.add_text(path_below(a.out, "events.log"), log, &error)) return error_exit(error);
    // Faults are read after the last frame but before commit(): a module that misbehaved at any
    // point costs the whole output and gives an exit code of its own.
    const std::vector<std::string> faults = panel.faults();
    if (!faults.empty()) {
        for (const std::string& f : faults) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
        std::fprintf(stderr, "panel: no frames written: a module misbehaved\n");
        return kExitModuleFault;
    }
    if (!batch.commit(&error)) return error_exit(error);
    // Reached only after a successful commit(); a failed one returns with the folders not kept.
    folders.keep();
    for (const LoadedWindow& w : panel.windows)
        std::printf("wrote %d frame%s of %s (%d x %d, %zu gauge%s) to %s\n", written, written == 1 ? "" : "s",
                    LoadedPanel::folder_name(*w.config).c_str(), w.layout.width, w.layout.height, w.gauges.size(),
                    w.gauges.size() == 1 ? "" : "s",
                    path_below(a.out, LoadedPanel::folder_name(*w.config)).c_str());
    return 0;
}

}  // namespace

// Called by command_render() with the arguments untouched, so --panel is still among them and is
// parsed here.
int render_panel(const std::vector<std::string>& args) {
    // Looked for before parsing because the option list below does not have --video; this way the
    // user reads the reason.
    if (std::find(args.begin(), args.end(), "--video") != args.end())
        return usage_error("--video is not available with --panel (its windows are written as PNG frames)",
                           "render --panel");
    CommandLine line;
    const int code = read_command_line(
        args,
        {Opt::panel, Opt::gauges, Opt::window, Opt::screen, Opt::verbose, Opt::flight, Opt::fps, Opt::out_folder,
         Opt::force, Opt::frames, Opt::every, Opt::click, Opt::mode, Opt::scene, Opt::threads, Opt::timeout},
        "render --panel", kRenderPanelHelp, &line);
    // A code of 0 or more ends the command with that exit code; a negative one means there is work
    // to do.
    if (code >= 0) return code;
    RenderPanelArgs a = line.values;
    // load_panel() receives only a.panel, so the scene has to be copied into it before run() is
    // called.
    a.panel.scene = a.scene;
    if (!line.positional.empty())
        return usage_error("unexpected argument " + line.positional[0] +
                               " (with --panel, the modules come from the panel.cfg)",
                           "render --panel");
    if (a.panel.panel.empty()) return usage_error("render --panel needs a panel.cfg file", "render --panel");
    if (a.flight.empty()) return usage_error("render needs --flight FILE", "render --panel");
    if (a.out.empty()) return usage_error("render --panel needs --out DIR", "render --panel");
    return run(a);
}
