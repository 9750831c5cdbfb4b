// frame_pool.h - the one pool of worker threads that draws and writes
// frames: panel render's frames (a gauge's, or a panel's windows), the
// pictures panel fly records, the render queue of the benchmarks.
//
// The modules run in order on the calling thread; what needs no module
// (drawing a frame from its snapshot, encoding and writing it) runs here,
// a job at a time on any worker, in any order. A job may be a batch of
// frames: each hand-over costs a lock and a wake-up, which under Wine's
// synchronisation is dearer than a small frame's drawing.
//
// push() waits while the queue is full, so that memory stays bounded; once
// full it waits until half of it is taken, so that it sleeps once for many
// jobs; each push wakes at most one waiting worker. A job that throws (the
// memory runs out) or reports a failure (fail(), a file that cannot be
// written) stops the pool: the jobs after are dropped, push() returns at
// once, and failure() gives the first failure as the run's error message.
//
//   FramePool pool(threads, "a frame of 1024 x 768 pixels");
//   pool.push([&](Picture* scratch) { ...draw into *scratch, write it... });
//   if (pool.failed()) ...stop pushing
//   pool.finish();
//   if (!pool.failure().empty()) ...error
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel/drawing/picture.h"

class FramePool {
public:
    // `scratch` is the worker's own picture, kept from job to job, for a
    // job to draw into without allocating.
    using Job = std::function<void(Picture* scratch)>;

    // The most threads a pool runs: more only cost memory (a frame each).
    static constexpr int kMaxThreads = 64;

    // Starts `threads` workers (1 to kMaxThreads); a thread the system
    // refuses leaves the pool with fewer, none throws std::system_error.
    // `drawing` names what a job draws, for the out-of-memory message
    // ("a frame of 1024 x 768 pixels").
    FramePool(int threads, std::string drawing);
    ~FramePool() { finish(); }
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    void push(Job job);
    // Waits until every job pushed has run (or been dropped) and stops the workers.
    void finish();
    // Stops the pool with `why` as its failure (the first one counts).
    void fail(const std::string& why);
    // Called once, on the failing thread, when the pool stops on a failure:
    // for jobs that wait on one another (a video's frames in order).
    void on_failure(std::function<void()> stopped) { on_failure_ = std::move(stopped); }
    bool failed();
    // The first failure, or empty.
    std::string failure();
    int threads() const { return threads_; }

private:
    void work();
    void run_jobs();

    std::string drawing_;
    int threads_ = 0;
    size_t limit_;
    std::vector<std::thread> workers_;
    std::deque<Job> queue_;
    bool closing_ = false;
    std::string failure_;
    std::function<void()> on_failure_;
    std::mutex mutex_;
    std::condition_variable not_empty_;  // workers wait here
    std::condition_variable not_full_;   // push() waits here
};
