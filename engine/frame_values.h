// frame_values.h - what a frame shows of each element, read from the
// driver once the frame's callbacks have run: the values of its axes,
// each needle turned through its calibration table and at most its rate
// limit from where the frame before left it, and whether it is shown.
// Every host reads a frame this way; texts are the host's own (they need
// its text rasterizer).
//
//   FrameValues values;
//   values.start(driver.size());          // after loading, and at each install
//   ... driver.run_frame(f) ... in frame_drawn:
//   values.read(driver, plan, &snapshot); // snapshot.elements sized to the chain
#pragma once

#include <cstddef>
#include <vector>

#include "engine/gauge_driver.h"
#include "panel/drawing/gauge_plan.h"

class FrameValues {
public:
    // Needles start afresh: the next frame shows each at its target.
    void start(size_t elements);
    void read(const GaugeDriver& driver, const GaugePlan& plan, FrameSnapshot* snapshot);

private:
    std::vector<double> needle_shown_;  // degrees, per element
    std::vector<bool> needle_started_;
};
