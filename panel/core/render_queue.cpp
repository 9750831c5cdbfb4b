// render_queue.cpp - a bounded queue of snapshots and its worker threads.
#include "panel/core/render_queue.h"

#include <algorithm>

// Renders snapshots on worker threads while the caller goes on producing them. push() queues a
// snapshot, blocking when the queue is full; a worker takes it, draws it into its own reused frame
// and hands both to the sink. Several workers can be in the sink at once, and frames may reach it
// out of order. finish() comes after the last push and returns once all queued snapshots are
// drawn.
RenderQueue::RenderQueue(const GaugePlan& plan, RenderOptions options, int threads, Sink sink)
    : plan_(plan), options_(options), sink_(std::move(sink)) {
    threads = std::max(1, threads);
    // Set before any thread starts, because work() reads it. Up to 4 threads get 8 places, 6
    // threads get 12.
    limit_ = std::max<size_t>(static_cast<size_t>(threads) * 2, 8);
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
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

void RenderQueue::work() {
    Picture frame(plan_.width, plan_.height);
    while (true) {
        FrameSnapshot snapshot;
        bool half_empty;  // push() may be waiting for this
        {
            std::unique_lock<std::mutex> lock(mutex_);
            not_empty_.wait(lock, [this] { return !queue_.empty() || closing_; });
            // Reached with an empty queue only when closing, so whatever was queued before
            // finish() is still drawn.
            if (queue_.empty()) return;
            snapshot = std::move(queue_.front());
            queue_.pop_front();
            half_empty = queue_.size() <= limit_ / 2;
        }
        if (half_empty) not_full_.notify_one();
        render_frame(plan_, snapshot, options_, &frame);
        sink_(snapshot, frame);
    }
}
