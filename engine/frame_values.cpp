// frame_values.cpp - element values, needle motion and visibility of a frame.
#include "engine/frame_values.h"

#include "panel/drawing/placement.h"

void FrameValues::start(size_t elements) {
    needle_shown_.assign(elements, 0.0);
    needle_started_.assign(elements, false);
}

void FrameValues::read(const GaugeDriver& driver, const GaugePlan& plan, FrameSnapshot* snapshot) {
    for (size_t i = 0; i < driver.size(); ++i) {
        const ElementView v = driver.view(i);
        ElementFrame& out = snapshot->elements[i];
        for (int a = 0; a < v.axis_count(); ++a) out.value[a] = driver.axis(i, a);
        if (v.has_calibration()) {
            // A needle turns through its calibration table, at most rate_limit degrees a frame.
            const ElementPlan& p = plan.elements[i];
            const double target = p.calibration.empty() ? out.value[0] : calibrated_angle(p.calibration, out.value[0]);
            needle_shown_[i] = needle_started_[i] ? rate_limited(needle_shown_[i], target, p.rate_limit) : target;
            needle_started_[i] = true;
            out.value[0] = needle_shown_[i];
        }
        out.visible = !driver.hidden(i);
    }
}
