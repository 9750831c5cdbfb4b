// frame_pool.cpp - a bounded queue of jobs and its worker threads.
#include "panel/drawing/frame_pool.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

// Runs queued jobs on worker threads, with mutex_ guarding the queue, closing_ and failure_.
// push() adds at the back; each worker takes from the front in run_jobs() and runs the job
// unlocked. A job that throws ends its worker through work(), which passes the message to fail();
// the other workers stay until finish() sets closing_ and joins them.
FramePool::FramePool(int threads, std::string drawing) : drawing_(std::move(drawing)) {
    threads = std::clamp(threads, 1, kMaxThreads);
    limit_ = std::max<size_t>(static_cast<size_t>(threads) * 2, 8);
    threads_ = threads;
    for (int i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Once a worker runs, a throw here would destroy its joinable std::thread and
            // terminate the process.
            if (workers_.empty()) throw;
            threads_ = i;
            break;
        }
    }
}

void FramePool::push(Job job) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Once full, wait until half of it is taken: one wait for many jobs.
        if (queue_.size() >= limit_)
            not_full_.wait(lock, [this] { return queue_.size() <= limit_ / 2 || !failure_.empty(); });
        if (!failure_.empty()) return;
        queue_.push_back(std::move(job));
    }
    not_empty_.notify_one();
}

void FramePool::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    not_empty_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    // Lets the destructor call finish() again with nothing left to join.
    workers_.clear();
}

void FramePool::fail(const std::string& why) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = failure_.empty();
        if (first) failure_ = why;
        // The rest is dropped, so that push() never waits for a worker that is gone.
        queue_.clear();
    }
    not_full_.notify_all();
    // Called after mutex_ is released, so the callback may itself call failed() or failure().
    if (first && on_failure_) on_failure_();
}

bool FramePool::failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failure_.empty();
}

std::string FramePool::failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void FramePool::work() {
    // An exception leaving a thread's function would terminate the process.
    try {
        run_jobs();
    } catch (const std::bad_alloc&) {
        fail("out of memory: " + drawing_ + " on " + std::to_string(threads_) +
             " threads is too large for the memory a 32-bit program can have");
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("a drawing thread failed");
    }
}

void FramePool::run_jobs() {
    Picture scratch;
    while (true) {
        Job job;
        bool half_empty;  // push() may be waiting for this
        {
            std::unique_lock<std::mutex> lock(mutex_);
            not_empty_.wait(lock, [this] { return !queue_.empty() || closing_; });
            // Tested on the queue, not closing_, so jobs still queued at finish() run first.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Jobs leave one at a time, so a full queue passes this size exactly once on its way
            // down: with 3 threads the limit is 8, and the pop that leaves 4 wakes push().
            half_empty = queue_.size() == limit_ / 2;
        }
        if (half_empty) not_full_.notify_one();
        job(&scratch);
    }
}
