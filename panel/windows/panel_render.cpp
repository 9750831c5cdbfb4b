// panel_render.cpp - panel render --panel: flies every gauge of an aircraft's
// panel.cfg through a flight and writes each window's frames.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel/drawing/output_files.h"
#include "panel/drawing/progress.h"
#include "panel/drawing/workers.h"
#include "panel/windows/command_line.h"
#include "panel/windows/flight_input.h"
#include "panel/windows/frame_run.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/panel_loader.h"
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

const char kRenderPanelMore[] =
    "  --flight FILE          flight file (as for panel render MODULE.gau; - reads\n"
    "                         standard input)\n"
    "  --fps N                frames a second that a flight with a time column is\n"
    "                         resampled to (default 18)\n"
    "  --out DIR              folder for the window folders (made if missing); a\n"
    "                         folder holding another run's frames or events.log\n"
    "                         is refused\n"
    "  --force                remove the frames and events.log of another run from\n"
    "                         DIR and its window folders first (nothing else)\n"
    "  --frames A-B           write only frames A to B (the modules still run from 0)\n"
    "  --every N              write every Nth frame of that range\n"
    "  --click FRAME:X,Y[:right]\n"
    "                         click pixel (X, Y) of the first window chosen before\n"
    "                         FRAME runs: the topmost gauge there whose mouse area\n"
    "                         takes it, at the gauge point under it\n"
    "  --mode N               start every gauge that has display modes (the HUD)\n"
    "                         in mode N, as panel render MODULE.gau --mode N does\n"
    "  --scene                draw the outside view behind windows that have no\n"
    "                         background (a head-up display's window)\n"
    "  --threads N            drawing threads (default: all cores)\n"
    "  --timeout S            seconds a call into a module may take before the run\n"
    "                         is stopped as hung (default 5; loading a module 12\n"
    "                         times as long; 0: no limit)\n";

struct RenderPanelArgs {
    PanelOptions panel;
    std::string flight, out;
    int first = 0, last = -1, every = 1, threads = 0;
    int fps = FlightOptions{}.fps;  // a time-stamped flight becomes frames at this rate
    int mode = -1;  // --mode N; -1: the mode the gauges load in
    bool force = false;
    double timeout = kDefaultCallTimeout;
    std::vector<Click> clicks;
};

int run(const RenderPanelArgs& a) {
    std::string error;
    FrameRun run(a.flight, a.fps, FrameRange{a.first, a.last, a.every}, a.clicks);
    if (!run.check(&error)) return error_exit(error);
    const int digits = run.digits();

    start_watchdog(a.timeout);
    GdiTextRasterizer texts;
    LoadedPanel panel;
    if (!load_panel(a.panel, &texts, &panel, &error)) return error_exit(error);
    const std::filesystem::path out_dir(a.out);
    // The folder and each window's folder held as render holds its --out folder.
    OutputFolders folders;
    std::vector<std::string> window_folders, notes;
    for (const LoadedWindow& w : panel.windows) window_folders.push_back(LoadedPanel::folder_name(*w.config));
    if (!folders.claim(a.out, window_folders, a.force, &notes, &error)) return error_exit(error);
    for (const std::string& n : notes) std::fprintf(stderr, "panel: %s\n", n.c_str());
    if (a.mode < 0) {
        panel.install();
    } else if (!panel.install(a.mode, &error)) {
        panel.uninstall();
        return error_exit(error);
    }

    if (!run.open(&error)) {
        panel.uninstall();
        return error_exit(error);
    }

    OutputBatch batch;
    std::mutex failure_mutex;
    std::string write_failure;
    Progress progress("rendering", run.to_write() * static_cast<int>(panel.windows.size()));
    int written = 0;
    {
        Workers workers(a.threads > 0 ? a.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        for (int frame; run.next(&frame, &error);) {
            // --click goes to the first window chosen.
            run.click_before(frame, [&](const Click& c, std::string* what) { return panel.click(0, c.x, c.y, c.right, what); });
            auto snapshots = std::make_shared<PanelSnapshots>();
            panel.run_frame(frame, &run.state(), snapshots.get());
            if (!run.written(frame)) continue;
            ++written;
            for (size_t w = 0; w < panel.windows.size(); ++w) {
                const std::string file =
                    (out_dir / LoadedPanel::folder_name(*panel.windows[w].config) / frame_name(frame, digits)).string();
                workers.push([&, w, file, snapshots] {
                    std::string why;
                    if (!batch.add_png(file, panel.draw(w, *snapshots), &why)) {
                        std::lock_guard<std::mutex> lock(failure_mutex);
                        if (write_failure.empty()) write_failure = why;
                    }
                    progress.step();
                });
            }
            std::lock_guard<std::mutex> lock(failure_mutex);
            if (!write_failure.empty()) break;
        }
        workers.finish();
    }
    progress.done();
    panel.uninstall();
    if (!error.empty()) return error_exit(error);
    if (!write_failure.empty()) return error_exit(write_failure);
    if (!run.finish(&error)) return error_exit(error);

    std::string log;
    for (const std::string& e : panel.events()) log += e + "\n";
    if (!batch.add_text((out_dir / "events.log").string(), log, &error)) return error_exit(error);
    const std::vector<std::string> faults = panel.faults();
    if (!faults.empty()) {
        for (const std::string& f : faults) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
        std::fprintf(stderr, "panel: no frames written: a module misbehaved\n");
        return kExitModuleFault;
    }
    if (!batch.commit(&error)) return error_exit(error);
    folders.keep();
    for (const LoadedWindow& w : panel.windows)
        std::printf("wrote %d frame%s of %s (%d x %d, %zu gauge%s) to %s\n", written, written == 1 ? "" : "s",
                    LoadedPanel::folder_name(*w.config).c_str(), w.layout.width, w.layout.height, w.gauges.size(),
                    w.gauges.size() == 1 ? "" : "s",
                    (out_dir / LoadedPanel::folder_name(*w.config)).string().c_str());
    return 0;
}

}  // namespace

int render_panel(const std::vector<std::string>& args) {
    RenderPanelArgs a;
    if (std::any_of(args.begin(), args.end(), is_help)) {
        std::printf("%s%s%s", kRenderPanelHelp, kPanelOptionsHelp, kRenderPanelMore);
        return 0;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        std::string problem;
        const int taken = take_panel_option(args, &i, &a.panel, &problem);
        if (taken < 0) return usage_error(problem, "render --panel");
        if (taken > 0) continue;
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (k == "--flight") {
            if (!value(&a.flight)) return usage_error("--flight needs a file", "render --panel");
        } else if (k == "--out") {
            if (!value(&a.out)) return usage_error("--out needs a folder", "render --panel");
        } else if (k == "--every") {
            if (!value(&v) || !parse_int(v, &a.every) || a.every < 1)
                return usage_error("--every needs a whole number of 1 or more", "render --panel");
        } else if (k == "--threads") {
            if (!value(&v) || !parse_int(v, &a.threads) || a.threads < 1)
                return usage_error("--threads needs a whole number of 1 or more", "render --panel");
        } else if (k == "--frames") {
            const size_t dash = value(&v) ? v.find('-') : std::string::npos;
            if (dash == std::string::npos || !parse_int(v.substr(0, dash), &a.first) ||
                !parse_int(v.substr(dash + 1), &a.last) || a.first < 0 || a.last < a.first)
                return usage_error("--frames needs A-B with 0 <= A <= B", "render --panel");
        } else if (k == "--click") {
            Click c;
            if (!value(&v) || !parse_click(v, &c))
                return usage_error("--click needs FRAME:X,Y or FRAME:X,Y:right (got '" + v + "')", "render --panel");
            a.clicks.push_back(c);
        } else if (k == "--scene") {
            a.panel.scene = true;
        } else if (k == "--force") {
            a.force = true;
        } else if (k == "--timeout") {
            if (!value(&v) || !parse_timeout(v, &a.timeout)) return usage_error(kTimeoutError, "render --panel");
        } else if (k == "--mode") {
            if (!value(&v) || !parse_int(v, &a.mode) || a.mode < 0)
                return usage_error("--mode needs a display mode number (0 or more)", "render --panel");
        } else if (k == "--fps") {
            if (!value(&v) || !parse_int(v, &a.fps) || a.fps < 1 || a.fps > 1000)
                return usage_error("--fps needs a whole number from 1 to 1000", "render --panel");
        } else if (k == "--video") {
            return usage_error(k + " is not available with --panel (its windows are written as PNG frames)",
                               "render --panel");
        } else if (!k.empty() && k[0] == '-') {
            return unknown_option(k, std::string(kPanelOptionsHelp) + kRenderPanelMore, "render --panel");
        } else {
            return usage_error("unexpected argument " + k + " (with --panel, the modules come from the panel.cfg)",
                               "render --panel");
        }
    }
    if (a.panel.panel.empty()) return usage_error("render --panel needs a panel.cfg file", "render --panel");
    if (a.flight.empty()) return usage_error("render needs --flight FILE", "render --panel");
    if (a.out.empty()) return usage_error("render --panel needs --out DIR", "render --panel");
    return run(a);
}
