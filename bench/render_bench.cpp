// render_bench.cpp - how fast the panel renders a flight, against a frame copy.
//
// Uses the panel's own pieces as `panel render` does: WindowsGauge loads the
// module and runs it frame by frame in order (texts through GDI), the
// compositor draws a frame from the plan and a frame's snapshot, and
// RenderQueue draws snapshots on worker threads while the module runs on.
//
//   render_bench fps MODULE.gau FLIGHT.csv [--frames N] [--repeats N] [--capture FILE] [--click ...]
//     Runs the module over the whole flight and keeps the snapshots of N
//     frames spread evenly over it (default 240). Then, in R interleaved
//     runs (default 3), draws those frames with the outside view on one
//     thread, on two and on all cores: without output, with PNG encoding (in
//     memory) and with PNG files written as the panel writes them; and
//     copies one frame as the floor. The ceiling of the workers: as many
//     threads each drawing its share of the frames, without the queue.
//     Prints medians and ratios. The files are new files of their own, as
//     panel render writes them. --capture FILE writes the plan and those
//     frames' snapshots to FILE instead (frame_capture.h), for compose_bench.
//
//   render_bench stream MODULE.gau FLIGHT.csv [--threads N] [--every N] [--png] [--click ...]
//     What `panel render --scene` does over the whole flight, read a frame
//     at a time, the module in order on this thread and the drawing on N
//     workers (default all cores; with --every N one frame in N), frames
//     handed on and dropped (with --png: written as PNG files, a thousand
//     names used over and over). Prints the frames, the time, the rate and
//     the peak resident memory, for the scale benchmark.
//
// --click FRAME:X,Y[:right] clicks a gauge point before FRAME runs, as
// `panel render` does.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/frame_capture.h"
#include "bench/ratio_line.h"
#include "bench/timing.h"
#include "panel/drawing/compositor.h"
#include "panel/flights/flight.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/windows_gauge.h"
#include "panel/drawing/output_files.h"
#include "panel/options/command_options.h"
#include "panel/drawing/png_encoder.h"
#include "panel/drawing/render_queue.h"

namespace fs = std::filesystem;

namespace {

struct Args {
    std::string mode, module, flight, capture;
    int frames = 240, repeats = 3, threads = 0, every = 1;
    bool png = false;
    std::vector<Click> clicks;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "render_bench: %s\n", what.c_str());
    std::exit(1);
}

void usage(FILE* out) {
    std::fprintf(out,
"usage: render_bench fps MODULE.gau FLIGHT.csv [--frames N] [--repeats N] [--capture FILE]\n"
                 "                        [--click F:X,Y[:right]]...\n"
                 "       render_bench stream MODULE.gau FLIGHT.csv [--threads N] [--every N] [--png] [--click ...]\n"
                 "fps: frames per second of drawing the flight with the outside view, on one\n"
                 "thread, two and all cores, without and with PNG encoding, against copying\n"
"one frame (--capture FILE: writes the plan and those frames for compose_bench\n"
                 "instead). stream: the whole flight as panel render runs it, with the time\n"
                 "and the peak resident memory (--every N: the module runs every frame, one in\n"
                 "N is drawn).\n");
}

Args parse_args(int argc, char** argv) {
    Args a;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const bool has_value = i + 1 < argc;
        if (k == "--help" || k == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (k == "--frames" && has_value) {
            a.frames = std::atoi(argv[++i]);
        } else if (k == "--repeats" && has_value) {
            a.repeats = std::atoi(argv[++i]);
        } else if (k == "--threads" && has_value) {
            a.threads = std::atoi(argv[++i]);
        } else if (k == "--every" && has_value) {
            a.every = std::atoi(argv[++i]);
        } else if (k == "--capture" && has_value) {
            a.capture = argv[++i];
        } else if (k == "--png") {
            a.png = true;
        } else if (k == "--click" && has_value) {
            Click c;
            if (!parse_click(argv[++i], &c)) fail(std::string("--click needs FRAME:X,Y[:right], not ") + argv[i]);
            a.clicks.push_back(c);
        } else if (k.empty() || k[0] != '-') {
            positional.push_back(k);
        } else {
            usage(stderr);
            std::exit(2);
        }
    }
    if (positional.size() != 3 || (positional[0] != "fps" && positional[0] != "stream") || a.frames < 1 ||
        a.repeats < 1 || a.threads < 0 || a.every < 1) {
        usage(stderr);
        std::exit(2);
    }
    a.mode = positional[0];
    a.module = positional[1];
    a.flight = positional[2];
    if (a.threads == 0) a.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return a;
}

Flight read_flight(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    Flight flight;
    std::string error;
    if (!parse_flight(text.str(), path, &flight, &error)) fail(error);
    if (flight.rows == 0) fail(path + " has no frames");
    return flight;
}

// The module loaded and installed, flown frame by frame with the clicks:
// over a flight in memory (run(frame)) or one read as it runs (run(row)).
class Flown {
public:
    Flown(const Args& a, FlightState state) : host_(&texts_), state_(std::move(state)), clicks_(a.clicks) {
        std::string error;
        if (!host_.load(a.module, &error)) fail(error);
        host_.install();
    }
    ~Flown() { host_.uninstall(); }

    const GaugePlan& plan() const { return host_.plan(); }

    void run(int frame, FrameSnapshot* snapshot) {
        state_.apply_row(frame);
        step(frame, snapshot);
    }
    void run(const FlightRow& row, FrameSnapshot* snapshot) {
        state_.apply(row);
        step(row.frame, snapshot);
    }

    void check() const {
        for (const std::string& f : host_.faults()) fail("the module misbehaved: " + f);
    }

private:
    void step(int frame, FrameSnapshot* snapshot) {
        for (const Click& c : clicks_) {
            std::string what;
            if (c.frame == frame && !host_.click(c.x, c.y, c.right, &what)) fail("click: " + what);
        }
        host_.run_frame(frame, &state_, snapshot);
    }

    GdiTextRasterizer texts_;
    WindowsGauge host_;
    FlightState state_;
    std::vector<Click> clicks_;
};

const RenderOptions kWithOutsideView{true};

size_t peak_resident_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

// A folder for the PNG files of one run, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        path_ = fs::temp_directory_path() / ("render_bench-" + std::to_string(GetCurrentProcessId()));
        std::error_code ec;
        fs::create_directories(path_, ec);
        if (ec) fail("cannot make " + path_.string());
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(int n) const { return (path_ / ("frame-" + std::to_string(n) + ".png")).string(); }
    // Removes the files of a run, so that the next writes new files again.
    void empty() const {
        std::error_code ec;
        for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) fs::remove(it->path(), ec);
    }

private:
    fs::path path_;
};

void write_png_or_fail(const std::string& path, const Picture& picture) {
    std::string error;
    if (!write_png(path, picture, &error)) fail(error);
}

// What a frame's output costs: nothing, its PNG encoding alone, or the PNG
// written to a file of its own as panel render writes them (under a
// temporary name, all renamed into place at the end).
enum Output { NoOutput, PngInMemory, PngFile };

class FrameOutput {
public:
    FrameOutput(Output what, const ScratchDir& dir) : what_(what), dir_(dir) {}
    void write(const Picture& picture) {
        std::string error;
        if (what_ == PngInMemory) {
            const PooledPng png(picture);  // as the panel encodes a file's
            if (png.bytes().empty()) fail("PNG encoding gave nothing");
        } else if (what_ == PngFile && !batch_.add_png(dir_.file(next_++), picture, &error)) {
            fail(error);
        }
    }
    void finish() {
        std::string error;
        if (what_ == PngFile && !batch_.commit(&error)) fail(error);
    }

private:
    Output what_;
    const ScratchDir& dir_;
    OutputBatch batch_;
    std::atomic<int> next_{0};
};

// Draws `snapshots` on `threads` workers, each frame with `what` output; returns nanoseconds.
double draw_all(const GaugePlan& plan, const std::vector<FrameSnapshot>& snapshots, int threads, Output what,
                const ScratchDir& dir) {
    const double ns = time_ns([&] {
        FrameOutput out(what, dir);
        RenderQueue queue(plan, kWithOutsideView, threads,
                          [&](const FrameSnapshot&, const Picture& picture) { out.write(picture); });
        for (const FrameSnapshot& s : snapshots) queue.push(s);
        queue.finish();
        out.finish();
    });
    dir.empty();
    return ns;
}

// Draws `snapshots` one after the other on this thread, each with `what` output.
double draw_here(const GaugePlan& plan, const std::vector<FrameSnapshot>& snapshots, Output what,
                 const ScratchDir& dir) {
    Picture frame(plan.width, plan.height);
    const double ns = time_ns([&] {
        FrameOutput out(what, dir);
        for (const FrameSnapshot& s : snapshots) {
            render_frame(plan, s, kWithOutsideView, &frame);
            out.write(frame);
        }
        out.finish();
    });
    dir.empty();
    return ns;
}

// The ceiling of drawing on `threads` threads: each draws every
// `threads`-th frame into a picture of its own, no queue, no hand-over, no
// output; returns nanoseconds.
double draw_apart(const GaugePlan& plan, const std::vector<FrameSnapshot>& snapshots, int threads) {
    return time_ns([&] {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                Picture frame(plan.width, plan.height);
                for (size_t i = t; i < snapshots.size(); i += threads)
                    render_frame(plan, snapshots[i], kWithOutsideView, &frame);
            });
        for (std::thread& w : workers) w.join();
    });
}

int run_fps(const Args& a) {
    const Flight flight = read_flight(a.flight);
    Flown flown(a, FlightState(flight));
    const int every = std::max(1, flight.rows / a.frames);
    std::vector<FrameSnapshot> snapshots;
    const double module_ns = time_ns([&] {
        for (int frame = 0; frame < flight.rows; ++frame) {
            FrameSnapshot s;
            flown.run(frame, &s);
            if (frame % every == 0 && static_cast<int>(snapshots.size()) < a.frames) snapshots.push_back(std::move(s));
        }
    });
    flown.check();
    const GaugePlan& plan = flown.plan();
    if (!a.capture.empty()) {
        std::string error;
        if (!write_capture(a.capture, plan, snapshots, &error)) fail(error);
        std::printf("%d frames of %s written to %s\n", static_cast<int>(snapshots.size()), a.flight.c_str(),
                    a.capture.c_str());
        return 0;
    }
    const ScratchDir dir;
    const double frames = static_cast<double>(snapshots.size());

    // The floor: one frame copied into another.
    Picture drawn(plan.width, plan.height), copy(plan.width, plan.height);
    render_frame(plan, snapshots.back(), kWithOutsideView, &drawn);
    std::vector<double> copies;
    for (int i = 0; i < 101; ++i)
        copies.push_back(time_ns([&] { std::copy(drawn.pixels.begin(), drawn.pixels.end(), copy.pixels.begin()); }));
    const double copy_ns = median(copies);

    const int all = a.threads;
    enum Part { One, OnePng, OneFile, OneWorker, Two, All, AllPng, AllFile, AllApart, Parts };
    Samples samples(Parts);
    for (int r = 0; r < a.repeats; ++r) {
        samples.add(One, draw_here(plan, snapshots, NoOutput, dir) / frames);
        samples.add(OnePng, draw_here(plan, snapshots, PngInMemory, dir) / frames);
        samples.add(OneFile, draw_here(plan, snapshots, PngFile, dir) / frames);
        samples.add(OneWorker, draw_all(plan, snapshots, 1, NoOutput, dir) / frames);
        samples.add(Two, draw_all(plan, snapshots, 2, NoOutput, dir) / frames);
        samples.add(All, draw_all(plan, snapshots, all, NoOutput, dir) / frames);
        samples.add(AllPng, draw_all(plan, snapshots, all, PngInMemory, dir) / frames);
        samples.add(AllFile, draw_all(plan, snapshots, all, PngFile, dir) / frames);
        samples.add(AllApart, draw_apart(plan, snapshots, all) / frames);
    }
    const auto ms = [](double ns) { return ns / 1e6; };
    const auto fps = [](double ns) { return 1e9 / ns; };
    const double one = samples.median_of(One), one_png = samples.median_of(OnePng);
    const double one_file = samples.median_of(OneFile), all_file = samples.median_of(AllFile);
    const double two = samples.median_of(Two), all_ns = samples.median_of(All), all_png = samples.median_of(AllPng);
    const double one_worker = samples.median_of(OneWorker), all_apart = samples.median_of(AllApart);

    std::printf("Rendering: %dx%d with the outside view, %d frames of %s (one in %d), medians of %d runs\n",
                plan.width, plan.height, static_cast<int>(frames), a.flight.c_str(), every, a.repeats);
    std::printf("  %-48s %9.3f ms\n", "floor: copying one 32-bit frame", ms(copy_ns));
    std::printf("  %-48s %9.2f ms %8.1f fps %8.1f x the copy\n", "one thread, no PNG", ms(one),
                fps(one), one / copy_ns);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x no PNG\n", "one thread, PNG encoding",
                ms(one_png), fps(one_png), one_png / one);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x no PNG\n", "one thread, PNG files written", ms(one_file),
                fps(one_file), one_file / one);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x on this thread\n", "one worker thread (render queue), no PNG",
                ms(one_worker), fps(one_worker), one / one_worker);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x one worker\n", "two worker threads, no PNG", ms(two),
                fps(two), one_worker / two);
    char label[64];
    std::snprintf(label, sizeof label, "%d worker threads (all cores), no PNG", all);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x one worker\n", label, ms(all_ns), fps(all_ns), one_worker / all_ns);
    std::snprintf(label, sizeof label, "%d threads apart (no queue), no PNG", all);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x one thread   (the ceiling of the queue)\n", label, ms(all_apart),
                fps(all_apart), one / all_apart);
    std::snprintf(label, sizeof label, "%d worker threads (all cores), PNG encoding", all);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x one thread\n", label, ms(all_png), fps(all_png), one_png / all_png);
    std::snprintf(label, sizeof label, "%d worker threads (all cores), PNG files written", all);
    std::printf("  %-48s %9.2f ms %8.1f fps %8.2f x one thread\n", label, ms(all_file), fps(all_file),
                one_file / all_file);
    std::printf("  %-48s %9.3f ms %8.1f fps   (in order, one thread: bounds the all-core rate)\n",
                "the module run (module, texts, snapshot)", ms(module_ns / flight.rows), fps(module_ns / flight.rows));
    const std::string one_text = "one thread " + time_text(one);
    print_ratio_line("render/copy", one / copy_ns, "<=", 8, one_text + ", floor: copy " + time_text(copy_ns));
    print_ratio_line("png/none", one_png / one, "<=", 1.5, "PNG " + time_text(one_png) + ", floor: " + one_text);
    print_ratio_line("png-files/none", one_file / one, "<=", 2, "files " + time_text(one_file) + ", floor: " + one_text);
    print_ratio_line("all-cores/one-worker", one_worker / all_ns, ">=", 8,
                     std::to_string(all) + " workers " + time_text(all_ns) + ", floor: one worker " +
                         time_text(one_worker) + "; ceiling: " + std::to_string(all) + " threads apart " +
                         time_text(all_apart));
    // How many HUD frames one core draws in a sixtieth of a second, as the fly window draws them.
    print_ratio_line("fly-huds-at-60fps", (1e9 / 60) / one, ">=", 8, one_text + ", floor: 1/60 s");
    return 0;
}

int run_stream(const Args& a) {
    // Read as panel render reads it: a frame at a time.
    FileSource file;
    std::string error;
    if (!file.open(a.flight, &error)) fail(error);
    FlightReader reader(&file, a.flight);
    if (!reader.start(&error)) fail(error);
    Flown flown(a, FlightState(reader.tokens()));
    const ScratchDir dir;
    std::atomic<int> next_file{0};
    const double ns = time_ns([&] {
        RenderQueue queue(flown.plan(), kWithOutsideView, a.threads, [&](const FrameSnapshot&, const Picture& picture) {
            if (a.png) write_png_or_fail(dir.file(next_file++ % 1000), picture);
        });
        FlightRow row;
        while (reader.next(&row, &error)) {
            FrameSnapshot s;
            flown.run(row, &s);
            if (row.frame % a.every == 0) queue.push(std::move(s));
        }
        queue.finish();
    });
    if (!error.empty()) fail(error);
    flown.check();
    const int frames = reader.frames();
    std::printf("%d frames %.2f s %.1f fps peak %.1f MB\n", frames, ns / 1e9, frames / (ns / 1e9),
                peak_resident_bytes() / 1048576.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Args a = parse_args(argc, argv);
    return a.mode == "fps" ? run_fps(a) : run_stream(a);
}
