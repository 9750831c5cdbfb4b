// render_queue.h - a gauge's frames drawn from their snapshots on the frame
// pool (frame_pool.h), each picture passed to `sink` (which must be
// thread-safe), for a caller that hands over one snapshot at a time.
#pragma once

#include <functional>
#include <string>

#include "panel/drawing/compositor.h"
#include "panel/drawing/frame_pool.h"

class RenderQueue {
public:
    using Sink = std::function<void(const FrameSnapshot&, const Picture&)>;

    RenderQueue(const GaugePlan& plan, RenderOptions options, int threads, Sink sink);
    void push(FrameSnapshot snapshot);
    // Waits until every pushed frame is drawn and sunk.
    void finish() { pool_.finish(); }
    // Why a worker failed, or empty.
    std::string failure() { return pool_.failure(); }

    static constexpr int kMaxThreads = FramePool::kMaxThreads;

private:
    const GaugePlan& plan_;
    RenderOptions options_;
    Sink sink_;
    FramePool pool_;
};
