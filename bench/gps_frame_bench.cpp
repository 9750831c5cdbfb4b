// gps_frame_bench.cpp - what one GPS dial frame costs, against its formatting floor.
//
// The dial's frame is its needle callback (which looks up the heading
// itself) and its distance callback; its one text is the floor
// (frame_bench.h), worked out below from each frame's distance by the
// readout's rule; the benchmark checks it against the module's.
//
//   gps_frame_bench FLIGHT.csv [--repeats N]
#include "bench/frame_bench.h"
#include "gps/tovik.h"

namespace {

void distance_job(TextJob* out) {
    double miles = gps::distance_readout.vars[0].value / gps::kMetresPerNauticalMile;
    if (miles > 9999.0) miles = 9999.0;
    if (miles >= 10.0)
        out[0] = whole_job("%4d", "", to_whole_i32(miles), 4);
    else if (miles < 9.95)
        out[0] = one_decimal_job(" %1.1f", " ", miles, 1);
    else
        out[0] = no_text_job();
}

}  // namespace

int main(int argc, char** argv) {
    const FrameBenchModule gps_dial = {
        "GPS", "needle callback + distance callback, 1 text", 1, -1, nullptr, distance_job,
    };
    return run_frame_bench(argc, argv, Linkage.gauges[0], ImportTable, gps_dial);
}
