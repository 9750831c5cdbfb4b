// hud_frame_bench.cpp - what one HUD frame costs, against its formatting floor.
//
// The HUD as the panel flies it: display mode 1 (the full display) with the
// guidance cue on, set through the gauge's own mouse areas. The floor is its
// seventeen texts as the module wrote them in each frame (frame_bench.h).
//
//   hud_frame_bench FLIGHT.csv [--mode N] [--repeats N]
#include "bench/frame_bench.h"
#include "interface/module.h"
#include "hud/indices.h"

// The module's exported records, through which the panel finds the gauge.
extern "C" ModuleLinkage Linkage;
extern "C" ModuleImportTable ImportTable;

namespace {

void setup(BenchGauge& host, int mode) {
    for (int i = 0; i < mode; ++i) host.click(mouse_area_entry(control::mode_cycle), kMouseLeftSingle);
    host.click(mouse_area_entry(control::guidance_cue), kMouseLeftSingle);
}

}  // namespace

int main(int argc, char** argv) {
    const FrameBenchModule hud = {
        "HUD", "gauge callback + every value callback, 17 texts", 17, 1, setup, "hud/interface+texts", 1.25,
    };
    return run_frame_bench(argc, argv, Linkage.gauges[0], ImportTable, hud);
}
