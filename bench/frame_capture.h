// frame_capture.h - a gauge plan and frame snapshots in one file, so that the
// compositor can be timed and profiled apart from the module and Windows.
//
// render_bench (win32, the real module and its GDI texts) writes the frames
// it draws; compose_bench (bench32, Linux) reads them back and draws them
// with the same compositor, under callgrind where wanted. The file holds
// every picture the plan uses, each element's drawing fields (not the
// needle calibration or rate limit: a snapshot already holds the shown
// angle), and per frame the attitude, each element's values and its text's
// coverage. Pictures and texts shared by several elements are kept once.
//
//   write_capture("frames.cap", plan, snapshots, &error);
//   Capture c;
//   read_capture("frames.cap", &c, &error);   // c.plan, c.snapshots
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/drawing/gauge_plan.h"

struct Capture {
    std::vector<std::unique_ptr<Picture>> pictures;  // what c.plan's elements point at
    GaugePlan plan;                                  // indexed as the panel indexes it
    std::vector<FrameSnapshot> snapshots;
};

bool write_capture(const std::string& path, const GaugePlan& plan, const std::vector<FrameSnapshot>& snapshots,
                   std::string* error);
bool read_capture(const std::string& path, Capture* out, std::string* error);
