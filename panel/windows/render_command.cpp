// render_command.cpp - panel render: runs a module through a flight and
// writes its frames as PNG files, a video, or both.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/display_mode.h"
#include "panel/drawing/file_io.h"
#include "panel/flights/flight.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/progress.h"
#include "panel/drawing/render_queue.h"
#include "panel/flights/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/flight_input.h"
#include "panel/windows/frame_run.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/windows_gauge.h"
#include "panel/windows/panel_loader.h"
#include "panel/windows/video_pipe.h"
#include "panel/windows/watchdog.h"

namespace {

const char kRenderHelp[] =
    "usage: panel render MODULE.gau --flight FILE --out DIR [options]\n"
    "       panel render MODULE.gau --flight FILE --video FILE.mp4|- [options]\n"
    "       panel render --panel PANEL.CFG --flight FILE --out DIR [options]\n"
    "                         (an aircraft's whole panel; --panel --help tells more)\n"
    "\n"
    "Runs the module one frame per flight row (with a time column, one per\n"
    "1/FPS second) and writes DIR/frame-NNNNN.png (NNNNN the frame number,\n"
    "from 0 for the first row, with as many digits as the last frame needs;\n"
    "five from standard input unless --frames gives the last) and\n"
    "DIR/events.log, the events the module sent and the clicks, a line each.\n"
    "Files appear only when the run succeeds; a run holds DIR (DIR/.panel-lock)\n"
    "while it lasts, and Ctrl-C stops it leaving nothing (exit code 130).\n"
    "\n"
    "  --flight FILE          flight file: CSV, a header of variable names\n"
    "                         (pitch, gps_distance, ...; panel vars lists them\n"
    "                         with their units and signs) or tokens (0x4E), '#'\n"
    "                         comment lines, empty cells keep the value; one row\n"
    "                         a frame, or with a time column (seconds) rows at any\n"
    "                         times, resampled to --fps; - reads standard input\n"
    "  --out DIR              folder for the frames (made if missing); a folder\n"
    "                         holding frames or an events.log of another run is\n"
    "                         refused\n"
    "  --force                remove the frames and events.log of another run\n"
    "                         from DIR first\n"
    "  --frames A-B           write only frames A to B (the module still runs from 0)\n"
    "  --every N              write every Nth frame of that range\n"
    "  --click FRAME:X,Y[:right]\n"
    "                         click gauge point (X, Y) before FRAME runs, left\n"
    "                         button unless :right; may be given many times\n"
    "  --mode N               start in display mode N: before frame 0 the panel\n"
    "                         clicks the gauge's own mode and stow areas as a pilot\n"
    "                         would (the HUD: 0 off, where every load starts;\n"
    "                         1 primary; 2 and 3 approach; 4 stowed)\n"
    "  --scene                draw the outside view (sky and ground at the true\n"
    "                         horizon, 23 px per degree about (512, 196)) behind\n"
    "                         the gauge\n"
    "  --threads N            drawing threads, 1 to 64 (default: all cores)\n"
    "  --timeout S            seconds a call into the module may take before the\n"
    "                         run is stopped as hung (default 5; loading the\n"
    "                         module 12 times as long; 0: no limit)\n"
    "  --video FILE.mp4       also stream the written frames, in order, to\n"
    "                         ffmpeg.exe (found on PATH), which makes FILE.mp4\n"
    "                         (H.264); --out is then optional (no PNGs without it)\n"
    "  --video -              write the frames as raw video to standard output\n"
    "                         instead (messages go to stderr), for a pipe into\n"
    "                         ffmpeg reading: -f rawvideo -pix_fmt bgr0 -s WxH\n"
    "                         -r FPS -i -   (W x H: the picture size panel info\n"
    "                         shows; the exact command is printed on stderr)\n"
    "  --fps N                frames per second (default 18): a flight with a\n"
    "                         time column is resampled to N frames a second, and\n"
    "                         the video plays N a second, so it runs in real\n"
    "                         time; a flight without one is one frame a row\n"
    "                         whatever N (the sample flights have 18 rows a\n"
    "                         second); with --every K it then plays K times\n"
    "                         faster, and --fps 18/K keeps real time (for a\n"
    "                         time-stamped flight give a lower --fps instead)\n"
    "\n"
    "Under Wine, where a Windows program cannot pipe into a Linux one, use\n"
    "  wine panel.exe render ... --video - | ffmpeg -f rawvideo ... out.mp4\n";

struct RenderArgs {
    std::string module, flight, out;
    std::string video;  // "" none, "-" standard output, else the video file
    int first = 0, last = -1, every = 1, threads = 0, fps = kDefaultVideoFps;
    int mode = -1;  // -1: the mode the gauge loads in
    double timeout = kDefaultCallTimeout;
    bool scene = false, force = false;
    std::vector<Click> clicks;
};

int run_render(const RenderArgs& a) {
    const bool video_to_file = !a.video.empty() && a.video != "-";
    std::string ffmpeg;
    if (video_to_file && (ffmpeg = find_on_path("ffmpeg.exe")).empty())
        return error_exit(
            "ffmpeg.exe not found on PATH; under Wine, pipe with --video - into ffmpeg: wine panel.exe render ... "
            "--video - | ffmpeg -f rawvideo -pix_fmt bgr0 -s WxH -r FPS -i - OUT.mp4 (panel render --help tells more)");
    std::string error;
    for (const std::string* p : {&a.module, &a.out, &a.video})
        if (!check_not_device(*p, &error)) return error_exit(error);
    MemoryUse flight_memory("the flight " + a.flight);
    FrameRun run(a.flight, a.fps, FrameRange{a.first, a.last, a.every}, a.clicks);
    if (!run.check(&error)) return error_exit(error);
    OutputFolder folder;
    std::string note;
    if (!a.out.empty() && !folder.claim(a.out, a.force, &error, &note)) return error_exit(error);
    if (!note.empty()) std::fprintf(stderr, "panel: %s\n", note.c_str());
    const std::string video_dir = video_to_file ? utf8_name(file_path(a.video).parent_path()) : "";
    if (!video_dir.empty() && !prepare_output_dir(video_dir, &error)) return error_exit(error);

    start_watchdog(a.timeout);
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    if (!host.load(a.module, &error)) return error_exit(error);
    host.install();
    if (a.mode >= 0 && !reach_display_mode(host.driver(), a.mode, &error)) {
        host.uninstall();
        return error_exit(a.module + ": --mode " + std::to_string(a.mode) + ": " + error);
    }

    const VideoFormat format{host.plan().width, host.plan().height, a.fps};
    VideoPipe video;
    if (a.video == "-") {
        video.start_stdout(format);
        std::fprintf(stderr, "panel: raw video on standard output; read it with: ffmpeg %s %s OUT.mp4\n",
                     ffmpeg_input_options(format).c_str(), ffmpeg_output_options(format).c_str());
    } else if (video_to_file && !video.start_ffmpeg(ffmpeg, a.video, format, &error)) {
        host.uninstall();
        return error_exit(error);
    }

    if (!run.open(&error)) {
        host.uninstall();
        return error_exit(error);
    }
    OutputBatch batch;
    std::mutex failure_mutex;
    std::string write_failure;
    const std::filesystem::path out_dir = file_path(a.out);
    const int digits = run.digits();
    Progress progress("rendering", run.to_write());
    int written = 0, last_written = -1;
    {
        const int threads = a.threads > 0 ? a.threads
                                          : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                                       RenderQueue::kMaxThreads);
        MemoryUse frame_memory("drawing " + std::to_string(threads) + " frames of " + std::to_string(host.plan().width) +
                               " x " + std::to_string(host.plan().height) + " pixels at once");
        RenderQueue queue(host.plan(), RenderOptions{a.scene}, threads,
                          [&](const FrameSnapshot& s, const Picture& picture) {
                              std::string why, video_why;
                              const bool png_ok =
                                  a.out.empty() ||
                                  batch.add_png(utf8_name(out_dir / frame_name(s.frame, digits)), picture, &why);
                              // Always handed over: the video counts off every frame in order.
                              const bool video_ok =
                                  !video.active() || video.write((s.frame - a.first) / a.every, picture, &video_why);
                              if (!png_ok || !video_ok) {
                                  std::lock_guard<std::mutex> lock(failure_mutex);
                                  if (write_failure.empty()) write_failure = png_ok ? video_why : why;
                              }
                              progress.step();
                          });
        for (int frame; run.next(&frame, &error);) {
            run.click_before(frame, [&](const Click& c, std::string* what) { return host.click(c.x, c.y, c.right, what); });
            FrameSnapshot snapshot;
            host.run_frame(frame, &run.state(), &snapshot);
            if (run.written(frame)) {
                queue.push(std::move(snapshot));
                ++written;
                last_written = frame;
            }
            {
                std::lock_guard<std::mutex> lock(failure_mutex);
                if (!write_failure.empty()) break;
            }
            const std::string drawing_failure = queue.failure();
            if (!drawing_failure.empty()) {
                std::lock_guard<std::mutex> lock(failure_mutex);
                if (write_failure.empty()) write_failure = drawing_failure;
                break;
            }
        }
        queue.finish();
        if (write_failure.empty()) write_failure = queue.failure();
    }
    progress.done();
    host.uninstall();
    if (!error.empty()) return error_exit(error);
    if (!write_failure.empty()) {
        // A stopped ffmpeg says more (its exit code) than the pipe that broke.
        if (video.active() && !video.finish(&error)) return error_exit(error);
        return error_exit(write_failure);
    }
    if (!run.finish(&error)) return error_exit(error);

    std::string log;
    for (const std::string& e : host.log()) log += e + "\n";
    if (!a.out.empty() && !batch.add_text(utf8_name(out_dir / "events.log"), log, &error)) return error_exit(error);
    if (const int code = report_module_faults(host)) {
        std::fprintf(stderr, "panel: no frames written: the module misbehaved\n");
        return code;
    }
    if (video.active() && !video.finish(&error)) return error_exit(error);
    // All or nothing: a video that cannot take its name takes the frames with it.
    if (!batch.place(&error)) return error_exit(error);
    if (!video.commit(&error)) return error_exit(error);
    batch.keep();
    folder.keep();

    // With the video on standard output, nothing else may go there.
    FILE* report = a.video == "-" ? stderr : stdout;
    if (!a.out.empty())
        std::fprintf(report, "wrote %d frame%s to %s (%s to %s), %zu event%s in events.log\n", written,
                     written == 1 ? "" : "s", a.out.c_str(), frame_name(a.first, digits).c_str(),
                     frame_name(last_written, digits).c_str(), host.events().size(),
                     host.events().size() == 1 ? "" : "s");
    if (!a.video.empty())
        std::fprintf(report, "wrote %d frame%s at %d fps to %s\n", written, written == 1 ? "" : "s", a.fps,
                     video_to_file ? a.video.c_str() : "standard output");
    if (a.out.empty() && !host.events().empty())
        std::fprintf(stderr, "panel: note: the module sent %zu event%s; --out DIR keeps them in events.log\n",
                     host.events().size(), host.events().size() == 1 ? "" : "s");
    note_unknown_variables("the module", host);
    return 0;
}

}  // namespace

int command_render(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--panel") != args.end()) return render_panel(args);
    RenderArgs a;
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        if (is_help(k)) {
            std::fputs(kRenderHelp, stdout);
            return 0;
        }
        if (k != "--click" && k.rfind("--", 0) == 0 && repeated_option(&given, k))
            return usage_error(k + " is given twice (it may be given once)", "render");
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (k == "--flight") {
            if (!value(&a.flight)) return usage_error("--flight needs a file", "render");
        } else if (k == "--out") {
            if (!value(&a.out)) return usage_error("--out needs a folder", "render");
        } else if (k == "--every") {
            if (!value(&v) || !parse_int_in(v, 1, INT32_MAX, &a.every))
                return usage_error("--every needs a whole number from 1 to 2147483647", "render");
        } else if (k == "--threads") {
            if (!value(&v) || !parse_int_in(v, 1, RenderQueue::kMaxThreads, &a.threads))
                return usage_error("--threads needs a whole number from 1 to " +
                                       std::to_string(RenderQueue::kMaxThreads),
                                   "render");
        } else if (k == "--timeout") {
            if (!value(&v) || !parse_timeout(v, &a.timeout)) return usage_error(kTimeoutError, "render");
        } else if (k == "--force") {
            a.force = true;
        } else if (k == "--frames") {
            const size_t dash = value(&v) ? v.find('-') : std::string::npos;
            if (dash == std::string::npos || !parse_int(v.substr(0, dash), &a.first) ||
                !parse_int(v.substr(dash + 1), &a.last) || a.first < 0 || a.last < a.first)
                return usage_error("--frames needs A-B with 0 <= A <= B <= 2147483647", "render");
        } else if (k == "--click") {
            Click c;
            if (!value(&v) || !parse_click(v, &c))
                return usage_error("--click needs FRAME:X,Y or FRAME:X,Y:right (got '" + v + "')", "render");
            a.clicks.push_back(c);
        } else if (k == "--video") {
            if (!value(&a.video) || a.video.empty() || (a.video[0] == '-' && a.video != "-"))
                return usage_error("--video needs a file (FILE.mp4) or - for standard output", "render");
        } else if (k == "--fps") {
            if (!value(&v) || !parse_int_in(v, 1, 1000, &a.fps))
                return usage_error("--fps needs a whole number from 1 to 1000", "render");
        } else if (k == "--mode") {
            if (!value(&v) || !parse_int(v, &a.mode) || a.mode < 0)
                return usage_error("--mode needs a display mode number (0 or more)", "render");
        } else if (k == "--scene") {
            a.scene = true;
        } else if (!k.empty() && k[0] == '-') {
            return unknown_option(k, kRenderHelp, "render");
        } else if (a.module.empty()) {
            a.module = k;
        } else {
            return usage_error("unexpected argument " + k, "render");
        }
    }
    if (a.module.empty()) return usage_error("render needs a module (MODULE.gau)", "render");
    if (a.flight.empty()) return usage_error("render needs --flight FILE", "render");
    if (a.out.empty() && a.video.empty()) return usage_error("render needs --out DIR or --video FILE", "render");
    return run_render(a);
}

