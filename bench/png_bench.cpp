// png_bench.cpp - what the PNG encoder costs a frame, on rendered frames.
//
//   png_bench [--repeats N] [--no-instructions] FRAME.png...
//
// Reads the frames (PNG files the panel rendered), encodes each of them
// again and again on this thread alone, and prints the median time a frame,
// the bytes a frame, and, where valgrind is present, the instructions a
// frame counted with callgrind inside the encoder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/png_encoder.h"

// The measured routine; callgrind collects inside it by name.
extern "C" __attribute__((noinline)) void bench_encode_frames(const std::vector<Picture>* frames,
                                                              std::vector<uint8_t>* png, size_t* bytes) {
    for (const Picture& f : *frames) {
        encode_png(f, png);
        *bytes += png->size();
    }
}

namespace {

int usage() {
    std::fprintf(stderr, "usage: png_bench [--repeats N] [--no-instructions] FRAME.png...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 20;
    bool instructions = true, callgrind = false;
    std::vector<std::string> paths, passed_on;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--repeats" && i + 1 < argc) {
            repeats = std::atoi(argv[++i]);
            if (repeats < 1) return usage();
        } else if (a == "--no-instructions") {
            instructions = false;
        } else if (a == "--callgrind" && i + 1 < argc) {
            callgrind = true;  // the run count_instructions() starts
            ++i;
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: png_bench [--repeats N] [--no-instructions] FRAME.png...\n\n"
                        "Encodes the frames again on one thread: the median time a frame, the bytes\n"
                        "a frame, and the instructions a frame (callgrind, where valgrind is present).\n");
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            paths.push_back(a);
            passed_on.push_back(a);
        }
    }
    if (paths.empty()) return usage();
    std::vector<Picture> frames;
    for (const std::string& p : paths) {
        Picture picture;
        std::string error;
        if (!read_png(p, &picture, &error)) {
            std::fprintf(stderr, "png_bench: %s\n", error.c_str());
            return 1;
        }
        frames.push_back(std::move(picture));
    }
    std::vector<uint8_t> png;
    size_t bytes = 0;
    if (callgrind) {
        bench_encode_frames(&frames, &png, &bytes);
        return bytes > 0 ? 0 : 1;
    }
    bench_encode_frames(&frames, &png, &bytes);  // the buffer at its full size, as the panel keeps it
    std::vector<double> per_frame;
    for (int r = 0; r < repeats; ++r) {
        bytes = 0;
        per_frame.push_back(time_ns([&] { bench_encode_frames(&frames, &png, &bytes); }) / frames.size());
    }
    std::printf("PNG encoding on one thread, %zu frames of %dx%d, medians of %d runs\n", frames.size(),
                frames[0].width, frames[0].height, repeats);
    std::printf("  %-40s %9.3f ms\n", "a frame", median(per_frame) / 1e6);
    std::printf("  %-40s %9zu bytes\n", "a frame's file", bytes / frames.size());
    const double ir = instructions ? count_instructions("bench_encode_frames", "encode", passed_on,
                                                        static_cast<int>(frames.size()))
                                   : -1;
    if (ir >= 0) std::printf("  %-40s %9s\n", "instructions a frame (callgrind)", with_commas(static_cast<long long>(ir)).c_str());
    return 0;
}
