// parallel_for.cpp - an index counter shared by the caller and woken helpers.
#include "panel/drawing/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMostHelpers = 7;

void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// One parallel_for call: whoever takes the next index runs it. Held by
// shared pointer, so that a helper that comes late (every index taken)
// touches nothing the caller has freed.
struct Job {
    const std::function<void(int)>* work = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    bool exhausted() const { return next.load(std::memory_order_relaxed) >= count; }

    // Runs indices until none is left.
    void run() {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            (*work)(i);
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

// Helper threads, started when first wanted and kept for the process (it
// is never destroyed: a helper may still wait on it while the process ends).
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Job>> open;  // jobs with indices left, oldest first
    int started = 0;
    int idle = 0;
    std::atomic<int> limit{0};  // set_parallel_helpers
    std::atomic<int> running{0};  // parallel_for calls in progress

    // The oldest open job with indices left, dropping those without; null if none. Under the mutex.
    std::shared_ptr<Job> take() {
        while (!open.empty() && open.front()->exhausted()) open.erase(open.begin());
        return open.empty() ? nullptr : open.front();
    }

    void helper() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            std::shared_ptr<Job> job = take();
            if (!job) {
                ++idle;
                wake.wait(lock);
                --idle;
                continue;
            }
            lock.unlock();
            job->run();
            lock.lock();
        }
    }
};

Pool& pool() {
    static Pool* const p = new Pool;
    return *p;
}

unsigned cores() {
    static const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    return n;
}

#if defined(_WIN32)
// How many cores the whole machine left idle lately: the share of idle
// time since the last look (at most ten looks a second), times the cores.
// A helper woken when no core is idle only waits for one, and the caller
// waits for the helper.
int idle_cores() {
    static std::mutex mutex;
    static uint64_t last_idle = 0, last_total = 0;
    static std::chrono::steady_clock::time_point last_look;
    static int idle = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (last_total != 0 && now - last_look < std::chrono::milliseconds(100)) return idle;
    FILETIME idle_time, kernel_time, user_time;
    if (!GetSystemTimes(&idle_time, &kernel_time, &user_time)) return 0;
    const auto ticks = [](const FILETIME& t) { return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
    const uint64_t idle_now = ticks(idle_time), total_now = ticks(kernel_time) + ticks(user_time);  // kernel time holds the idle time
    if (last_total != 0 && total_now > last_total)
        idle = static_cast<int>(cores() * (idle_now - last_idle) / (total_now - last_total));
    last_idle = idle_now;
    last_total = total_now;
    last_look = now;
    return idle;
}
#else
int idle_cores() { return static_cast<int>(cores()) - 1; }
#endif

}  // namespace

void set_parallel_helpers(int helpers) {
    pool().limit = std::clamp(helpers, 0, kMostHelpers);
}

void parallel_for(int count, const std::function<void(int)>& work) {
    Pool& p = pool();
    const int limit = p.limit.load(std::memory_order_relaxed);
    // Cores the other calls in progress leave over, one of them this thread's.
    const int running = p.running.fetch_add(1) + 1;
    const int wanted = count > 1 && limit > 0
                           ? std::min({count - 1, limit, static_cast<int>(cores()) / running - 1, idle_cores()})
                           : 0;
    if (wanted <= 0) {
        for (int i = 0; i < count; ++i) work(i);
        p.running.fetch_sub(1);
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = &work;
    job->count = count;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.open.push_back(job);
        for (int woken = 0; woken < wanted; ++woken) {
            if (woken < p.idle) {
                p.wake.notify_one();
            } else if (p.started < limit) {
                ++p.started;
                std::thread([&p] { p.helper(); }).detach();
            }
        }
    }
    job->run();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.open.erase(std::remove(p.open.begin(), p.open.end(), job), p.open.end());
    }
    // Indices a helper took may still be running: a short spin, as they
    // take about as long as one of ours (giving the core away instead could
    // keep this thread off it far longer), then a wait.
    for (int spin = 0; spin < 100000 && job->done.load(std::memory_order_acquire) < count; ++spin) pause();
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) >= count; });
    }
    p.running.fetch_sub(1);
}
