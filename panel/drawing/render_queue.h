// render_queue.h - frames drawn and written on worker threads.
//
// The module runs in order on the calling thread and hands each frame's
// snapshot over with push(); workers draw the frame from the plan and the
// snapshot and pass the picture to `sink` (which must be thread-safe).
// push() waits while the queue is full, so memory stays bounded; once full
// it waits until half the queue is taken, so that it sleeps once for many
// frames. Each push wakes at most one waiting worker. A worker that fails
// (memory runs out) records why; the frames after are dropped, and
// failure() tells the caller, who stops.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel/drawing/compositor.h"

class RenderQueue {
public:
    using Sink = std::function<void(const FrameSnapshot&, const Picture&)>;

    RenderQueue(const GaugePlan& plan, RenderOptions options, int threads, Sink sink);
    ~RenderQueue() { finish(); }
    void push(FrameSnapshot snapshot);
    // Waits until every pushed frame is drawn and sunk.
    void finish();
    // Why a worker failed, or empty.
    std::string failure();

    // The most threads a queue runs: more only cost memory (a frame each).
    static constexpr int kMaxThreads = 64;

private:
    void work();
    void draw_frames();

    const GaugePlan& plan_;
    RenderOptions options_;
    Sink sink_;
    std::vector<std::thread> workers_;
    std::deque<FrameSnapshot> queue_;
    size_t limit_;
    int threads_ = 0;
    bool closing_ = false;
    std::string failure_;
    std::mutex mutex_;
    std::condition_variable not_empty_;  // workers wait here
    std::condition_variable not_full_;   // push() waits here
};
