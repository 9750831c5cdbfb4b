// frame_bench.cpp - timing a module's frame and its formatting floor.
#include "bench/frame_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/ratio_line.h"

// The measured routines; callgrind collects inside these by name.
extern "C" __attribute__((noinline)) void bench_module_frame(BenchGauge* host) { host->run_frame(); }

// The name must match the string given to count_instructions; extern "C" keeps it unmangled and
// noinline keeps it a real call that callgrind can see.
extern "C" __attribute__((noinline)) void bench_floor_text_writer(const TextJob* jobs, const TextTarget* targets,
                                                                  int count) {
    format_with_text_writer(jobs, targets, count);
}

extern "C" __attribute__((noinline)) void bench_floor_snprintf(const TextJob* jobs, const TextTarget* targets,
                                                               int count) {
    format_with_snprintf(jobs, targets, count);
}

extern "C" __attribute__((noinline)) void bench_interface_only(BenchGauge* host, int lookups) {
    host->run_interface_only(lookups);
}

// Walks the chain from the first element to its end, as the display-mode
// step of a frame must; returns the number of elements.
extern "C" __attribute__((noinline)) int bench_chain_walk(Element* first) {
    int n = 0;
    for (Element* e = first; e != nullptr; e = next_element(e)) ++n;
    return n;
}

namespace {

// The host with what prepare() records for the floors. Order of use: attach the host, let
// prepare() fill the texts, jobs and buffers, then run the parts. Each part goes over the whole
// flight once, so its time is divided by frames().
struct Bench {
    BenchGauge host;
    int texts = 0;
    int lookups_per_frame = 0;
    std::vector<TextJob> jobs;  // `texts` per frame
    // A deque does not move its strings when it grows at the end, so pointers to earlier strings
    // stay valid.
    std::deque<std::string> job_strings;
    int fixed_fallbacks = 0;  // texts whose job could only be a fixed text
    std::vector<TextTarget> module_texts;
    std::vector<std::vector<char>> floor_buffers;
    std::vector<TextTarget> floor_texts;

    explicit Bench(const Flight& flight) : host(flight) {}

    int frames() const { return host.rows(); }
    // Jobs lie frame by frame: with 17 texts, row 2 starts at jobs[34].
    const TextJob* jobs_of(int row) const { return &jobs[static_cast<size_t>(row) * texts]; }

    // The work that the parts replaying the rows do besides what they measure; its median is
    // subtracted from theirs.
    void host_part() {
        for (int row = 0; row < frames(); ++row) {
            host.apply_row(row);
            host.refresh_slots();
        }
    }
    // Apply, refresh, then run: the callbacks must see this row's values. Only the last step is
    // inside the counted routine.
    void frame_part() {
        for (int row = 0; row < frames(); ++row) {
            host.apply_row(row);
            host.refresh_slots();
            bench_module_frame(&host);
        }
    }
    // With gauge_callback set, which is ignored and only the gauge callback runs; otherwise only
    // the chosen callbacks do.
    void part_of_frame(BenchGauge::CallbackFilter which, bool gauge_callback) {
        for (int row = 0; row < frames(); ++row) {
            host.apply_row(row);
            host.refresh_slots();
            if (gauge_callback)
                host.run_gauge_callback();
            else
                host.run_callbacks(which);
        }
    }
    void interface_part(int lookups) {
        for (int row = 0; row < frames(); ++row) {
            host.apply_row(row);
            host.refresh_slots();
            host.run_interface_only(lookups);
        }
    }
    // The same, through the routine callgrind counts in.
    void counted_interface_part(int lookups) {
        for (int row = 0; row < frames(); ++row) {
            host.apply_row(row);
            host.refresh_slots();
            bench_interface_only(&host, lookups);
        }
    }
    void walk_part() {
        // The volatile sink makes each walk's result count as used, so the loop is not optimised
        // away.
        volatile int sink = 0;
        for (int row = 0; row < frames(); ++row) sink = bench_chain_walk(host.chain()[0]);
        (void)sink;
    }
    void floor_part() {
        for (int row = 0; row < frames(); ++row) bench_floor_text_writer(jobs_of(row), floor_texts.data(), texts);
    }
    void snprintf_part() {
        for (int row = 0; row < frames(); ++row) bench_floor_snprintf(jobs_of(row), floor_texts.data(), texts);
    }
};

// Runs every frame once, makes each text the module wrote into that
// frame's job, and checks that both floors write exactly the module's texts.
void prepare(Bench& b, const FrameBenchModule& module) {
    for (Element* e : b.host.chain()) {
        // All elements are read with the layout of the first one's gauge, so the chain must not be
        // empty.
        const ElementView v(e, record_layout(*b.host.chain()[0]->gauge));
        if (!v.has_text()) continue;
        b.module_texts.push_back(TextTarget{v.text(), v.text_capacity()});
        b.floor_buffers.emplace_back(static_cast<size_t>(v.text_capacity()) + 1, '\0');
        b.floor_texts.push_back(TextTarget{b.floor_buffers.back().data(), v.text_capacity()});
    }
    b.texts = static_cast<int>(b.module_texts.size());
    if (b.texts != module.texts) {
        std::fprintf(stderr, "bench: the %s chain has %d texts, not %d\n", module.name, b.texts, module.texts);
        std::exit(1);
    }
    b.jobs.resize(static_cast<size_t>(b.frames()) * b.texts);
    // Setup may already have made lookups; only those of the loop below count towards the average.
    const long long lookups_before = b.host.lookups();
    for (int row = 0; row < b.frames(); ++row) {
        b.host.apply_row(row);
        b.host.refresh_slots();
        // Calls run_frame directly and not bench_module_frame: callgrind runs come through here
        // too, and going through the counted routine would add these frames to the count. The
        // format calls below avoid the bench_floor routines for the same reason.
        b.host.run_frame();
        TextJob* jobs = &b.jobs[static_cast<size_t>(row) * b.texts];
        for (int t = 0; t < b.texts; ++t) {
            // Copied, because the next frame writes over the buffer.
            const std::string text = b.module_texts[t].buffer;
            jobs[t] = job_for_text(text, &b.job_strings);
            // Pass 0 checks TextWriter and pass 1 snprintf, both against the module's text. A
            // mismatch on a job with an argument swaps in a fixed job and starts over; a mismatch
            // on a job without one ends the program.
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 0) format_with_text_writer(&jobs[t], &b.floor_texts[t], 1);
                if (pass == 1) format_with_snprintf(&jobs[t], &b.floor_texts[t], 1);
                if (text == b.floor_texts[t].buffer) continue;
                if (jobs[t].argument != TextJob::None) {
                    // A text whose number reads back otherwise: formatted as a fixed text.
                    jobs[t] = fixed_job_for_text(text, &b.job_strings);
                    ++b.fixed_fallbacks;
                    // The loop's increment turns -1 into 0, so the replacement job is checked by
                    // both writers again, even if only snprintf differed.
                    pass = -1;
                    continue;
                }
                std::fprintf(stderr, "bench: frame %d, text %d: the module wrote \"%s\", the %s floor \"%s\"\n", row,
                             t, text.c_str(), pass == 0 ? "TextWriter" : "snprintf", b.floor_texts[t].buffer);
                std::exit(1);
            }
        }
    }
    // Whole lookups per frame, rounded down: 30050 over 1000 frames give 30. The interface part
    // repeats this number in each frame, whatever the single frame used.
    b.lookups_per_frame = static_cast<int>((b.host.lookups() - lookups_before) / b.frames());
}

// "1 text", "17 texts".
std::string how_many(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// Negative instructions mean there is no count, and the column is left out. Adding 0.5 rounds to
// the nearest whole number: 1234.6 prints as 1,235.
void print_row(const std::string& what, double ns, double instructions) {
    std::printf("  %-68s %8.0f ns", what.c_str(), ns);
    if (instructions >= 0) std::printf(" %10s instr", with_commas(static_cast<long long>(instructions + 0.5)).c_str());
    std::printf("\n");
}

void print_ratio(const std::string& what, double ns_ratio, double instruction_ratio, const char* goal) {
    std::printf("  %-68s %8.2f x ", what.c_str(), ns_ratio);
    // Without a count the column is filled with blanks of the same width, so that the goal stays
    // in line.
    if (instruction_ratio >= 0)
        std::printf(" %10.2f x     ", instruction_ratio);
    else
        std::printf(" %10s       ", "");
    std::printf("%s\n", goal);
}

void usage(FILE* out, const char* program) {
    std::fprintf(out,
                 "usage: %s FLIGHT.csv [--mode N] [--repeats N]\n"
                 "Times one module frame (gauge callback and every callback of the chain) on\n"
                 "every frame of the flight, against formatting the frame's texts alone.\n"
                 "  --mode N      HUD display mode to fly in, 0 to 3 (default 1, the full display)\n"
                 "  --repeats N   timed runs over the whole flight per part (default 31)\n"
                 "  --no-instructions   do not count instructions with callgrind\n",
                 program);
}

}  // namespace

// Parses the options, prepares the texts, and then either runs one part for callgrind and returns,
// or times each part, starts the callgrind runs and prints the results. Returns 0 on success and 2
// for bad arguments; a failed load or text check ends the program.
int run_frame_bench(int argc, char** argv, GaugeDescriptor* gauge, ModuleImportTable& imports,
                    const FrameBenchModule& module) {
    std::string flight_path, callgrind_part;
    // A negative default_mode stands for a module without display modes: --mode is then refused
    // and the range check is skipped.
    int mode = module.default_mode, repeats = 31;
    bool count = true;
    // Only the mode and the flight are handed over; --repeats and --no-instructions would have no
    // effect there, since such a run returns before the timing.
    std::vector<std::string> passed_on;  // for the callgrind runs
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            usage(stdout, argv[0]);
            return 0;
        } else if (a == "--callgrind" && has_value) {
            callgrind_part = argv[++i];
        } else if (a == "--mode" && has_value && module.default_mode >= 0) {
            mode = std::atoi(argv[++i]);
            passed_on.insert(passed_on.end(), {"--mode", std::to_string(mode)});
        } else if (a == "--no-instructions") {
            count = false;
        } else if (a == "--repeats" && has_value) {
            repeats = std::atoi(argv[++i]);
        } else if (a[0] != '-' && flight_path.empty()) {
            flight_path = a;
        } else {
            usage(stderr, argv[0]);
            return 2;
        }
    }
    if (flight_path.empty() || (module.default_mode >= 0 && (mode < 0 || mode > 3)) || repeats < 1) {
        usage(stderr, argv[0]);
        return 2;
    }
    passed_on.push_back(flight_path);

    const Flight flight = load_flight(flight_path);
    // b.host keeps a reference to flight, so flight is declared first and outlives it.
    Bench b(flight);
    b.host.attach(gauge, imports);
    // After attach, because a click needs the gauge, and before prepare, so that the recorded
    // texts are those of the chosen mode.
    if (module.setup) module.setup(b.host, mode);
    prepare(b, module);

    // The run started by count_instructions ends here. The preparation above ran as well but
    // outside the toggled routine, so it is not counted.
    if (!callgrind_part.empty()) {
        if (callgrind_part == "frame") b.frame_part();
        else if (callgrind_part == "floor") b.floor_part();
        else if (callgrind_part == "snprintf") b.snprintf_part();
        else if (callgrind_part == "interface") b.counted_interface_part(b.lookups_per_frame);
        else return 2;
        return 0;
    }

    enum Part { HostPart, FramePart, FloorPart, SnprintfPart, GaugePart, TextsPart, OthersPart, WalkPart,
                InterfacePart, PartCount };
    Samples samples(PartCount);
    const double frames = b.frames();
    // Each repeat runs all the parts once, so that a slow spell of the machine touches all of them
    // and not one part's samples alone.
    for (int r = 0; r < repeats; ++r) {
        samples.add(HostPart, time_ns([&] { b.host_part(); }) / frames);
        samples.add(FramePart, time_ns([&] { b.frame_part(); }) / frames);
        samples.add(FloorPart, time_ns([&] { b.floor_part(); }) / frames);
        samples.add(SnprintfPart, time_ns([&] { b.snprintf_part(); }) / frames);
        samples.add(GaugePart, time_ns([&] { b.part_of_frame(BenchGauge::AllCallbacks, true); }) / frames);
        samples.add(TextsPart, time_ns([&] { b.part_of_frame(BenchGauge::TextCallbacks, false); }) / frames);
        samples.add(OthersPart, time_ns([&] { b.part_of_frame(BenchGauge::OtherCallbacks, false); }) / frames);
        samples.add(WalkPart, time_ns([&] { b.walk_part(); }) / frames);
        samples.add(InterfacePart, time_ns([&] { b.interface_part(b.lookups_per_frame); }) / frames);
    }
    const double host_ns = samples.median_of(HostPart);
    // The frame part includes applying rows and refreshing slots: 900 ns with 250 ns for the host
    // leaves 650 ns for the module's frame.
    const double frame_ns = samples.median_of(FramePart) - host_ns;
    const double floor_ns = samples.median_of(FloorPart);
    const double snprintf_ns = samples.median_of(SnprintfPart);

    // Nothing is subtracted from the counts, since callgrind collects inside the named routine
    // only.
    const double frame_ir = count ? count_instructions("bench_module_frame", "frame", passed_on, b.frames()) : -1;
    const double floor_ir = count ? count_instructions("bench_floor_text_writer", "floor", passed_on, b.frames()) : -1;
    const double snprintf_ir = count ? count_instructions("bench_floor_snprintf", "snprintf", passed_on, b.frames()) : -1;
    const double interface_ir =
        count ? count_instructions("bench_interface_only", "interface", passed_on, b.frames()) : -1;
    const bool counted = frame_ir >= 0 && floor_ir >= 0;

    const std::string texts = how_many(b.texts, "text");
    std::printf("%s frame: %d frames of %s", module.name, b.frames(), flight_path.c_str());
    if (module.default_mode >= 0) std::printf(", display mode %d, guidance cue on", mode);
    std::printf("; medians of %d runs\n", repeats);
    print_row(std::string("frame: ") + module.frame, frame_ns, frame_ir);
    print_row("floor: the same " + texts + ", same formats, TextWriter alone", floor_ns, floor_ir);
    print_ratio("frame / floor", frame_ns / floor_ns, counted ? frame_ir / floor_ir : -1, "");
    print_row("reference: the same " + texts + " with snprintf", snprintf_ns, snprintf_ir);
    std::printf("  the frame in parts, each run alone:\n");
    if (gauge->gauge_callback)
        print_row("  gauge callback (lookups, derived state, display modes)", samples.median_of(GaugePart) - host_ns,
                  -1);
    print_row("  text callbacks: " + how_many(b.host.callbacks(BenchGauge::TextCallbacks), "call"),
              samples.median_of(TextsPart) - host_ns, -1);
    print_row("  other callbacks: " + how_many(b.host.callbacks(BenchGauge::OtherCallbacks), "call"),
              samples.median_of(OthersPart) - host_ns, -1);
    // The walk does no row or slot work, so its median stands as it is.
    print_row("  walking the " + std::to_string(b.host.chain().size()) + "-element chain once, nothing else",
              samples.median_of(WalkPart), -1);
    std::string interface = "the interface alone: " + how_many(b.lookups_per_frame, "lookup") + ", ";
    if (gauge->gauge_callback) interface += "a chain walk, ";
    interface += how_many(b.host.callbacks(BenchGauge::AllCallbacks), "empty callback");
    print_row(interface, samples.median_of(InterfacePart) - host_ns, interface_ir);
    print_row("host, per frame, outside the frame: row and slot refresh", host_ns, -1);
    // A total over setup, preparation and all the repeats, not a count per frame.
    if (b.host.events() > 0) std::printf("  (the module sent %d events)\n", b.host.events());
    if (b.fixed_fallbacks > 0) std::printf("  (%d texts went into the floor as fixed texts)\n", b.fixed_fallbacks);
    if (module.ratio_name) {
        const double interface_ns = samples.median_of(InterfacePart) - host_ns;
        // The floor here is the interface and the texts together: 600 ns against 100 ns of
        // interface and 200 ns of texts gives 2.00.
        print_ratio_line(module.ratio_name, frame_ns / (interface_ns + floor_ns), "<=", module.ratio_goal,
                         "frame " + time_text(frame_ns) + ", floor: interface " + time_text(interface_ns) + " + texts " +
                             time_text(floor_ns));
        if (counted && interface_ir >= 0)
            std::printf("  in instructions: %.2f (frame %s, floor: interface %s + texts %s)\n",
                        frame_ir / (interface_ir + floor_ir), with_commas(static_cast<long long>(frame_ir + 0.5)).c_str(),
                        with_commas(static_cast<long long>(interface_ir + 0.5)).c_str(),
                        with_commas(static_cast<long long>(floor_ir + 0.5)).c_str());
    }
    return 0;
}
