// render_frames.h - the one frame loop of panel render, for a module's gauge
// (one picture a frame, PNG files and the video) and for a panel's windows
// (a picture for each window, in a folder each) alike.
//
// The gauges run every frame of the FrameRun in order on this thread (the
// module's), the clicks made before the frames they name; each frame
// written is handed to the frame pool in batches of about a million pixels
// (one HUD frame, many small dials), where the workers draw each picture
// from the frame's snapshots and write it; a video's frames are written in
// order by whichever worker brings the next one due (video_pipe.h). The
// first failure of any worker (a file, the video, the memory) or of a
// flight row stops the run and is its error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "panel/drawing/output_files.h"
#include "panel/drawing/progress.h"
#include "panel/windows/frame_run.h"
#include "engine/gauge_set.h"
#include "panel/windows/video_pipe.h"

// A picture every frame written draws.
struct RenderPicture {
    std::string folder;  // its folder below --out ("" for --out itself)
    // Draws it from the frame's snapshots (one per gauge, in the set's order).
    std::function<void(const std::vector<FrameSnapshot>& snapshots, Picture* picture)> draw;
};

struct RenderTarget {
    GaugeSet* gauges = nullptr;
    std::vector<RenderPicture> pictures;
    // A click of --click before its frame; false with *what when no mouse area takes it.
    std::function<bool(const Click& click, std::string* what)> click;
    std::string drawing;  // what one picture is, for the out-of-memory message
    int64_t pixels = 0;   // of one frame's pictures together: how many frames a worker takes at once
};

struct RenderWriting {
    std::string out;             // --out ("" writes no PNG files)
    VideoPipe* video = nullptr;  // with one picture only; inactive: no video
    OutputBatch* batch = nullptr;
    int threads = 0;             // 0: the default
};

// Runs the frames; false with *error for a fault in a flight row, or with
// *write_failure for the first failure of the drawing and writing.
// *written and *last_written count the frames written.
bool render_frames(FrameRun& run, const RenderTarget& target, const RenderWriting& writing, int* written,
                   int* last_written, std::string* error, std::string* write_failure);

// The drawing threads a render uses when --threads does not say: the
// cores, at most 8, and at most 4 for a video.
int default_render_threads(bool video);
