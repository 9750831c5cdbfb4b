// compose_bench.cpp - the compositor alone, on frames captured from the panel.
//
//   compose_bench CAPTURE [--repeats N] [--hashes] [--elements] [--no-instructions]
//
// CAPTURE is written by `render_bench fps ... --capture FILE` (win32, the
// real module and its texts). Draws every captured frame with the outside
// view in order on one thread, R times (default 5), against copying one
// frame, and prints the medians, their ratio and the instructions a frame
// takes (callgrind, collecting inside compose_frames only: the same count on
// every run). --hashes prints a hash of each drawn frame instead, so that
// two builds of the compositor can be compared frame by frame; --elements
// prints what each element costs, the most costly first. A full
// profile of the drawing alone:
//   valgrind --tool=callgrind --toggle-collect=compose_frames compose_bench CAPTURE --callgrind frames
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/frame_capture.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/scene.h"

// The measured routine; callgrind collects inside it by name.
extern "C" __attribute__((noinline)) void compose_frames(const Capture* c, Picture* frame) {
    const RenderOptions options{true};
    for (const FrameSnapshot& s : c->snapshots) render_frame(c->plan, s, options, frame);
}

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "compose_bench: %s\n", what.c_str());
    std::exit(1);
}

uint64_t hash_of(const Picture& p) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the pixels
    for (uint32_t v : p.pixels)
        for (int i = 0; i < 4; ++i) h = (h ^ (v >> (8 * i) & 0xFF)) * 1099511628211ull;
    return h;
}

// Each element's drawing time over the frames (median of `repeats` runs,
// each element drawn over the outside view and the elements before it).
void print_element_costs(const Capture& c, int repeats) {
    const size_t n = c.plan.elements.size();
    std::vector<std::vector<double>> runs(n + 1);
    Picture frame(c.plan.width, c.plan.height);
    for (int r = 0; r < repeats; ++r) {
        std::vector<double> total(n + 1, 0.0);
        for (const FrameSnapshot& s : c.snapshots) {
            total[n] += time_ns([&] { draw_outside_view(s.pitch, s.bank, &frame); });
            for (size_t i = 0; i < n && i < s.elements.size(); ++i)
                if (s.elements[i].visible)
                    total[i] += time_ns([&] { draw_element(c.plan.elements[i], s.elements[i], &frame); });
        }
        for (size_t i = 0; i <= n; ++i) runs[i].push_back(total[i] / c.snapshots.size());
    }
    std::vector<std::pair<double, size_t>> costs;
    double sum = 0;
    for (size_t i = 0; i <= n; ++i) {
        costs.emplace_back(median(runs[i]), i);
        sum += costs.back().first;
    }
    std::sort(costs.rbegin(), costs.rend());
    std::printf("Each element's drawing, per frame (medians of %d runs; %.3f ms in all)\n", repeats, sum / 1e6);
    static const char* const kKinds[] = {"static image", "needle", "string", "slider", "icon", "moving image", "sprite"};
    for (const auto& [ns, i] : costs) {
        if (ns < sum * 0.002) break;
        if (i == n) {
            std::printf("  %8.1f us %5.1f%%  the outside view\n", ns / 1e3, 100 * ns / sum);
            continue;
        }
        const ElementPlan& e = c.plan.elements[i];
        const Picture* p = e.picture;
        std::printf("  %8.1f us %5.1f%%  element %zu, %s at (%d, %d)", ns / 1e3, 100 * ns / sum, i,
                    e.kind < 7 ? kKinds[e.kind] : "?", e.position.x, e.position.y);
        if (p) std::printf(", picture %dx%d", p->width, p->height);
        if (e.mask) std::printf(", mask %dx%d", e.mask->width, e.mask->height);
        std::printf("\n");
    }
}

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: compose_bench CAPTURE [--repeats N] [--hashes] [--elements] [--no-instructions]\n"
                 "Draws the frames of a capture (render_bench fps ... --capture FILE) with the\n"
                 "outside view on one thread against copying a frame, with the instructions a\n"
                 "frame takes; --hashes prints a hash of each drawn frame instead, --elements\n"
                 "what each element costs.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string path, callgrind_part;
    int repeats = 5;
    bool hashes = false, elements = false, instructions = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--repeats" && has_value) {
            repeats = std::atoi(argv[++i]);
        } else if (a == "--hashes") {
            hashes = true;
        } else if (a == "--elements") {
            elements = true;
        } else if (a == "--no-instructions") {
            instructions = false;
        } else if (a == "--callgrind" && has_value) {
            callgrind_part = argv[++i];
        } else if (!a.empty() && a[0] != '-' && path.empty()) {
            path = a;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (path.empty() || repeats < 1) {
        usage(stderr);
        return 2;
    }
    Capture capture;
    std::string error;
    if (!read_capture(path, &capture, &error)) fail(error);
    if (capture.snapshots.empty()) fail(path + " holds no frames");
    Picture frame(capture.plan.width, capture.plan.height);
    if (!callgrind_part.empty()) {
        compose_frames(&capture, &frame);
        return 0;
    }
    if (hashes) {
        for (const FrameSnapshot& s : capture.snapshots) {
            render_frame(capture.plan, s, RenderOptions{true}, &frame);
            std::printf("frame %d %016llx\n", s.frame, static_cast<unsigned long long>(hash_of(frame)));
        }
        return 0;
    }
    if (elements) {
        print_element_costs(capture, repeats);
        return 0;
    }
    const double frames = static_cast<double>(capture.snapshots.size());
    Picture copy(frame.width, frame.height);
    Samples samples(2);
    for (int r = 0; r < repeats; ++r) {
        samples.add(0, time_ns([&] { compose_frames(&capture, &frame); }) / frames);
        std::vector<double> copies;
        for (int i = 0; i < 101; ++i)
            copies.push_back(time_ns([&] { std::copy(frame.pixels.begin(), frame.pixels.end(), copy.pixels.begin()); }));
        samples.add(1, median(copies));
    }
    const double drawn = samples.median_of(0), copied = samples.median_of(1);
    std::printf("Compositor alone: %dx%d with the outside view, %d captured frames, medians of %d runs\n",
                frame.width, frame.height, static_cast<int>(frames), repeats);
    std::printf("  %-40s %9.3f ms\n", "floor: copying one 32-bit frame", copied / 1e6);
    std::printf("  %-40s %9.3f ms %8.1f x the copy\n", "one frame drawn", drawn / 1e6, drawn / copied);
    if (instructions) {
        const double per_frame = count_instructions("compose_frames", "frames", {path}, static_cast<int>(frames));
        if (per_frame >= 0)
            std::printf("  %-40s %9s instructions\n", "one frame drawn (callgrind)",
                        with_commas(static_cast<long long>(per_frame)).c_str());
        else
            std::printf("  instructions: no valgrind, or its run failed\n");
    }
    return 0;
}
