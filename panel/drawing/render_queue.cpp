// render_queue.cpp - a bounded queue of snapshots and its worker threads.
#include "panel/drawing/render_queue.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

RenderQueue::RenderQueue(const GaugePlan& plan, RenderOptions options, int threads, Sink sink)
    : plan_(plan), options_(options), sink_(std::move(sink)) {
    threads = std::clamp(threads, 1, kMaxThreads);
    limit_ = std::max<size_t>(static_cast<size_t>(threads) * 2, 8);
    threads_ = threads;
    // A thread the system refuses leaves the queue with fewer; none is a failure.
    for (int i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            if (workers_.empty()) throw;
            break;
        }
    }
}

void RenderQueue::push(FrameSnapshot snapshot) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Once full, wait until half of it is taken: one wait for many frames.
        if (queue_.size() >= limit_) not_full_.wait(lock, [this] { return queue_.size() <= limit_ / 2; });
        queue_.push_back(std::move(snapshot));
    }
    not_empty_.notify_one();
}

void RenderQueue::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    not_empty_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
}

std::string RenderQueue::failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void RenderQueue::work() {
    try {
        draw_frames();
    } catch (const std::exception& e) {
        const bool no_memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        if (failure_.empty())
            failure_ = no_memory ? "out of memory: a frame of " + std::to_string(plan_.width) + " x " +
                                       std::to_string(plan_.height) + " pixels on " + std::to_string(threads_) +
                                       " threads is too large for the memory a 32-bit program can have"
                                 : e.what();
        // The rest is dropped, so that push() never waits for a worker that is gone.
        queue_.clear();
        not_full_.notify_all();
    }
}

void RenderQueue::draw_frames() {
    Picture frame(plan_.width, plan_.height);
    while (true) {
        FrameSnapshot snapshot;
        bool half_empty;  // push() may be waiting for this
        {
            std::unique_lock<std::mutex> lock(mutex_);
            not_empty_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            snapshot = std::move(queue_.front());
            queue_.pop_front();
            half_empty = queue_.size() <= limit_ / 2;
        }
        if (half_empty) not_full_.notify_one();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_.empty()) continue;
        }
        render_frame(plan_, snapshot, options_, &frame);
        sink_(snapshot, frame);
    }
}
