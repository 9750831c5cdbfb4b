// render_command.cpp - panel render: runs a module through a flight and
// writes its frames as PNG files, a video, or both.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "panel/drawing/file_io.h"
#include "panel/flights/flight.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/progress.h"
#include "panel/drawing/compositor.h"
#include "panel/flights/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/flight_input.h"
#include "panel/windows/frame_run.h"
#include "engine/gauge_set.h"
#include "panel/windows/render_frames.h"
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
    "\n";

const char kRenderAfter[] =
    "\n"
    "With --every K and a flight without a time column, a video plays K times\n"
    "faster; --fps 18/K keeps real time (for a time-stamped flight give a lower\n"
    "--fps instead). Under Wine, where a Windows program cannot pipe into a Linux\n"
    "one, use\n"
    "  wine panel.exe render ... --video - | ffmpeg -f rawvideo ... out.mp4\n";

// "2 events and 1 click": what events.log holds, its lines being the
// events and the clicks.
std::string log_contents(size_t events, size_t lines) {
    // lines must be at least events, as the subtraction is unsigned. With 3 events in 5 lines
    // there are 2 clicks, and without clicks the text names the events alone.
    const size_t clicks = lines - events;
    std::string text = std::to_string(events) + (events == 1 ? " event" : " events");
    if (clicks > 0) text += " and " + std::to_string(clicks) + (clicks == 1 ? " click" : " clicks");
    return text;
}

// The shared options plus the module's path, which comes from a positional argument and not from
// an option.
struct RenderArgs : OptionValues {
    std::string module;
};

// Runs one module through the flight and returns the exit code. Frames go to batch and video to
// its pipe as they are rendered; both are finished off only after the module has been uninstalled
// and found free of faults.
int run_render(const RenderArgs& a) {
    // --video has three cases: empty for no video, "-" for raw frames on standard output, and
    // otherwise a file written through ffmpeg.
    const bool video_to_file = !a.video.empty() && a.video != "-";
    std::string ffmpeg;
    // The search runs only for a video file, and comes first so that a missing ffmpeg.exe is
    // reported before a folder is claimed or a module loaded.
    if (video_to_file && (ffmpeg = find_on_path("ffmpeg.exe")).empty())
        return error_exit(
            "ffmpeg.exe not found on PATH; under Wine, pipe with --video - into ffmpeg: wine panel.exe render ... "
            "--video - | ffmpeg -f rawvideo -pix_fmt bgr0 -s WxH -r FPS -i - OUT.mp4 (panel render --help tells more)");
    std::string error;
    // All three names are checked before any of them is used.
    for (const std::string* p : {&a.module, &a.out, &a.video})
        if (!check_not_device(*p, &error)) return error_exit(error);
    MemoryUse flight_memory("the flight " + a.flight);
    FrameRun run(a.flight, a.fps, a.frames, a.clicks);
    if (!run.check(&error)) return error_exit(error);
    OutputFolder folder;
    std::string note;
    if (!a.out.empty() && !folder.claim(a.out, a.force, &error, &note)) return error_exit(error);
    if (!note.empty()) std::fprintf(stderr, "panel: %s\n", note.c_str());
    // Empty for a bare file name as well as when no video file is asked for; either way there is
    // no folder to prepare.
    const std::string video_dir = video_to_file ? utf8_name(file_path(a.video).parent_path()) : "";
    if (!video_dir.empty() && !prepare_output_dir(video_dir, &error)) return error_exit(error);

    start_watchdog(a.timeout);
    // texts, host and gauges each hand their address to the next, so this order matters:
    // destruction runs backwards and each outlives its user.
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    if (!host.load(a.module, &error)) return error_exit(error);
    GaugeSet gauges("");
    gauges.add(&host, a.module + ": ", utf8_name(file_path(a.module).stem()));
    // From here on every return has to be preceded by gauges.uninstall(), up to the shared call
    // after render_frames().
    if (!gauges.install(a.mode, &error)) return error_exit(error);

    // The frame size comes from the loaded module, so the video cannot be started before load()
    // has succeeded.
    const VideoFormat format{host.plan().width, host.plan().height, a.fps};
    VideoPipe video;
    // Standard output belongs to the raw video in this case, so even the hint on how to read it
    // goes to standard error.
    if (a.video == "-") {
        video.start_stdout(format);
        std::fprintf(stderr, "panel: raw video on standard output; read it with: ffmpeg %s %s OUT.mp4\n",
                     ffmpeg_input_options(format).c_str(), ffmpeg_output_options(format).c_str());
    } else if (video_to_file && !video.start_ffmpeg(ffmpeg, a.video, format, &error)) {
        gauges.uninstall();
        return error_exit(error);
    }

    if (!run.open(&error)) {
        gauges.uninstall();
        return error_exit(error);
    }
    OutputBatch batch;
    const int digits = run.digits();
    int written = 0, last_written = -1;
    std::string write_failure;
    RenderTarget target;
    target.gauges = &gauges;
    // The set holds a single gauge, so its snapshot is s[0]. The picture's folder name is empty
    // because, unlike with --panel, frames go straight into DIR.
    target.pictures.push_back(RenderPicture{"", [&](const std::vector<FrameSnapshot>& s, Picture* picture) {
                                                render_frame(host.plan(), s[0], RenderOptions{a.scene}, picture);
                                            }});
    target.click = [&](const Click& c, std::string* what) { return gauges.click(0, c.x, c.y, c.right, what); };
    target.drawing = "a frame of " + std::to_string(host.plan().width) + " x " + std::to_string(host.plan().height) +
                     " pixels";
    target.pixels = static_cast<int64_t>(host.plan().width) * host.plan().height;
    // a.out may be empty and video may not have been started; both are passed regardless, and at
    // least one of them is in use.
    render_frames(run, target, RenderWriting{a.out, &video, &batch, a.threads}, &written, &last_written, &error,
                  &write_failure);
    // Done before the results are looked at, so success and failure share this one call.
    gauges.uninstall();
    if (!error.empty()) return error_exit(error);
    if (!write_failure.empty()) {
        // A stopped ffmpeg says more (its exit code) than the pipe that broke.
        if (video.active() && !video.finish(&error)) return error_exit(error);
        return error_exit(write_failure);
    }
    if (!run.finish(&error)) return error_exit(error);

    std::string log;
    // host.log() holds clicks as well as events, while host.events() holds the events alone; the
    // report at the end needs both counts.
    for (const std::string& e : host.log()) log += e + "\n";
    if (!a.out.empty() && !batch.add_text(path_below(a.out, "events.log"), log, &error)) return error_exit(error);
    // Tested before the video is finished and the frames are placed, so a module that misbehaved
    // leaves neither.
    if (const int code = report_module_faults(host)) {
        std::fprintf(stderr, "panel: no frames written: the module misbehaved\n");
        return code;
    }
    // The video has to be complete before a frame takes its final name, since finishing it can
    // still fail.
    if (video.active() && !video.finish(&error)) return error_exit(error);
    // All or nothing: a video that cannot take its name takes the frames with it.
    if (!batch.place(&error)) return error_exit(error);
    // A failure here returns before both keep() calls, and those are what make the placed frames
    // and the folder stay.
    if (!video.commit(&error)) return error_exit(error);
    batch.keep();
    folder.keep();

    // With the video on standard output, nothing else may go there.
    FILE* report = a.video == "-" ? stderr : stdout;
    if (!a.out.empty()) {
        // A single frame is named by last_written; several are given as a range starting at the
        // first frame asked for. digits makes these names match the files.
        const std::string range = written == 1 ? frame_name(last_written, digits)
                                               : frame_name(a.frames.first, digits) + " to " +
                                                     frame_name(last_written, digits);
        std::fprintf(report, "wrote %d frame%s to %s (%s), %s in events.log\n", written, written == 1 ? "" : "s",
                     a.out.c_str(), range.c_str(), log_contents(host.events().size(), host.log().size()).c_str());
    }
    if (!a.video.empty())
        std::fprintf(report, "wrote %d frame%s at %d fps to %s\n", written, written == 1 ? "" : "s", a.fps,
                     video_to_file ? a.video.c_str() : "standard output");
    // Without --out there is no events.log, so the user is told that events were sent and how to
    // keep them.
    if (a.out.empty() && !host.events().empty())
        std::fprintf(stderr, "panel: note: the module sent %zu event%s; --out DIR keeps them in events.log\n",
                     host.events().size(), host.events().size() == 1 ? "" : "s");
    note_unknown_variables("the module", host);
    return 0;
}

}  // namespace

// Entry point of the command. --panel anywhere among the arguments hands them all to
// render_panel() before parsing, because the two forms accept different options.
int command_render(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--panel") != args.end()) return render_panel(args);
    CommandLine line;
    const int code = read_command_line(args,
                                       {Opt::flight, Opt::out_folder, Opt::force, Opt::frames, Opt::every, Opt::click,
                                        Opt::mode, Opt::scene, Opt::threads, Opt::timeout, Opt::video, Opt::fps},
                                       "render", kRenderHelp, &line, kRenderAfter);
    if (code >= 0) return code;
    RenderArgs a;
    // Assigns only the shared part of a; the module is filled in below, once exactly one
    // positional argument is certain.
    static_cast<OptionValues&>(a) = line.values;
    if (line.positional.size() > 1) return usage_error("unexpected argument " + line.positional[1], "render");
    if (line.positional.empty()) return usage_error("render needs a module (MODULE.gau)", "render");
    a.module = line.positional[0];
    if (a.flight.empty()) return usage_error("render needs --flight FILE", "render");
    // Either output is enough, and both may be given to get frames and a video from one run.
    if (a.out.empty() && a.video.empty()) return usage_error("render needs --out DIR or --video FILE", "render");
    return run_render(a);
}
