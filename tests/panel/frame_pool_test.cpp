// frame_pool_test.cpp - the frame pool: every job runs, and the first
// failure of any worker stops it and is what it reports.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

#include "panel/drawing/frame_pool.h"

namespace {

// The counter is atomic because four workers raise it at once, and it is read only after finish().
// It is declared before the pool so that it outlives it.
TEST(FramePool, RunsEveryJobPushed) {
    std::atomic<int> ran{0};
    FramePool pool(4, "a frame");
    for (int i = 0; i < 1000; ++i) pool.push([&](Picture*) { ++ran; });
    pool.finish();
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(pool.failure(), "");
}

TEST(FramePool, TheFirstFailureOfAnyWorkerStopsThePoolAndIsItsMessage) {
    const struct {
        const char* what;
        void (*job)(FramePool& pool);
        const char* failure;
    } cases[] = {
        {"memory", [](FramePool&) { throw std::bad_alloc(); },
         "out of memory: a frame of 8 x 8 pixels on 3 threads is too large for the memory a 32-bit program can have"},
        {"an exception", [](FramePool&) { throw std::runtime_error("the disk is full"); }, "the disk is full"},
        {"a job's own failure", [](FramePool& pool) { pool.fail("cannot write x.png"); }, "cannot write x.png"},
    };
    for (const auto& c : cases) {
        std::atomic<int> after{0}, stopped{0};
        // The description given here and the thread count both return in the out-of-memory
        // message: "a frame of 8 x 8 pixels on 3 threads".
        FramePool pool(3, "a frame of 8 x 8 pixels");
        // Set before the first push, since a worker may run the failing job at once; the count of
        // 1 checks that the callback runs a single time.
        pool.on_failure([&] { ++stopped; });
        pool.push([&](Picture*) { c.job(pool); });
        // Pushing goes on until the pool says it failed; then nothing more runs.
        for (int i = 0; i < 100000 && !pool.failed(); ++i) pool.push([](Picture*) {});
        // The loop above is bounded, so a pool that never reports its failure ends up here instead
        // of pushing forever.
        EXPECT_TRUE(pool.failed()) << c.what;
        for (int i = 0; i < 100; ++i) pool.push([&](Picture*) { ++after; });
        pool.finish();
        EXPECT_EQ(pool.failure(), c.failure) << c.what;
        EXPECT_EQ(after, 0) << c.what;
        EXPECT_EQ(stopped, 1) << c.what;
    }
}

TEST(FramePool, AWorkerKeepsItsScratchPictureFromJobToJob) {
    // A single worker makes sure that both jobs get the same picture; with more, the second job
    // could land on another worker's.
    FramePool pool(1, "a frame");
    pool.push([](Picture* p) { *p = Picture(3, 2); });
    std::atomic<int> width{0};
    pool.push([&](Picture* p) { width = p->width; });
    pool.finish();
    EXPECT_EQ(width, 3);
}

}  // namespace
