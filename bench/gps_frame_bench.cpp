// gps_frame_bench.cpp - what one GPS dial frame costs, against its formatting floor.
//
// The dial's frame is its needle callback (which looks up the heading
// itself) and its distance callback; its one text, as the module wrote it
// in each frame, is the floor (frame_bench.h).
//
//   gps_frame_bench FLIGHT.csv [--repeats N]
#include "bench/frame_bench.h"
#include "gps/tovik.h"

int main(int argc, char** argv) {
    const FrameBenchModule gps_dial = {
        "GPS", "needle callback + distance callback, 1 text", 1, -1, nullptr, nullptr, 0,
    };
    return run_frame_bench(argc, argv, Linkage.gauges[0], ImportTable, gps_dial);
}
