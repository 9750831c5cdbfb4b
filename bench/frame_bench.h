// frame_bench.h - the module frame benchmark, shared by the HUD and GPS programs.
//
// A frame is what the panel asks of a module every frame: the gauge
// callback with service 10 (where there is one), then every value,
// variable and string callback of the chain once, texts included, after the
// host has refreshed the element variable slots from the flight. The floor
// is formatting the same texts with the same formats alone, with the writer
// the module uses (TextWriter); snprintf is shown for reference.
//
// Before anything is timed, every frame of the flight is run once; each
// text the module wrote becomes the floor's job for that frame
// (job_for_text), and the floor's texts (both writers) are checked against
// the module's own, so the floor formats exactly the texts the module wrote. Each figure is the
// median over repeated runs of the whole flight; the parts are interleaved
// in every run. Under callgrind the same routines are counted in
// instructions.
//
// A program supplies a FrameBenchModule and calls run_frame_bench from main.
#pragma once

#include "bench/bench_gauge.h"
#include "bench/text_jobs.h"

struct FrameBenchModule {
    const char* name;     // "HUD"
    const char* frame;    // what the frame holds, for the table
    int texts;            // texts in the chain
    int default_mode;     // passed to setup; -1: the module has no modes
    // Brings the gauge into `mode` (the panel would click); may be null.
    void (*setup)(BenchGauge& host, int mode);
    // The frame against the interface it must call and its texts' formatting,
    // as a ratio line (ratio_line.h) under this name and goal; null: none.
    const char* ratio_name;
    double ratio_goal;
};

int run_frame_bench(int argc, char** argv, GaugeDescriptor* gauge, ModuleImportTable& imports,
                    const FrameBenchModule& module);
