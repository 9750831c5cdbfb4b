// workers.h - jobs run on worker threads, in any order.
//
// push() waits while many jobs are queued, so that memory stays bounded;
// finish() (also the destructor) waits until every job pushed has run.
// Used for the drawing and writing that need no module: the modules run
// on the calling thread, in order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Workers {
public:
    explicit Workers(int threads) : limit_(static_cast<size_t>(std::max(threads, 1)) * 2 + 4) {
        for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { work(); });
    }
    ~Workers() { finish(); }
    void push(std::function<void()> job) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return jobs_.size() < limit_; });
        jobs_.push_back(std::move(job));
        ready_.notify_one();
    }
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    void work() {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty() || closing_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            room_.notify_one();
            job();
        }
    }
    size_t limit_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
};
