// video_pipe_test.cpp - the video's in-order hand-over on many threads: each
// thread hands over its frames as it draws them, in any order; the stand-in
// ffmpeg (STAND_IN_COPY) shows the bytes arrive in frame order, and a reader
// that stops, or a run that stops, ends every wait.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel/windows/video_pipe.h"

namespace fs = std::filesystem;

namespace {

const std::string kStandIn = std::string(STAND_IN_DIR) + "/ffmpeg.exe";

class VideoHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("video pipe " + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetEnvironmentVariableA("STAND_IN_COPY", (dir_ / "bytes.raw").string().c_str());
        SetEnvironmentVariableA("STAND_IN_EXIT_CODE", "0");
        SetEnvironmentVariableA("STAND_IN_READ", "all");
    }
    void TearDown() override {
        SetEnvironmentVariableA("STAND_IN_COPY", nullptr);
        fs::remove_all(dir_);
    }
    std::string copied() const {
        std::ifstream in(dir_ / "bytes.raw", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

// A frame whose every pixel is its index.
void draw(int index, const VideoFormat& f, Picture* picture) {
    if (picture->width != f.width || picture->height != f.height) *picture = Picture(f.width, f.height);
    std::fill(picture->pixels.begin(), picture->pixels.end(), static_cast<uint32_t>(index));
}

TEST_F(VideoHandOver, FramesHandedOverInAnyOrderAreWrittenInOrder) {
    const VideoFormat format{16, 8, 18};
    const int frames = 300, threads = 8;
    VideoPipe video;
    std::string error;
    ASSERT_TRUE(video.start_ffmpeg(kStandIn, (dir_ / "clip.mp4").string(), format, &error)) << error;
    // Few may wait, so that threads far ahead wait for room too.
    video.set_waiting_limit(4);
    std::atomic<int> next{0}, failed{0}, reused{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            Picture picture;
            for (int i; (i = next++) < frames;) {
                draw(i, format, &picture);
                if (i % 7 == 0) Sleep(1);  // held up: the frames after it come first
                std::string why;
                if (!video.write(i, &picture, &why)) ++failed;
                if (picture.width == format.width && picture.pixels.size() == 16 * 8) ++reused;
            }
        });
    for (std::thread& w : workers) w.join();
    ASSERT_EQ(failed, 0);
    ASSERT_TRUE(video.finish(&error)) << error;
    ASSERT_TRUE(video.commit(&error)) << error;

    const std::string bytes = copied();
    const size_t frame_bytes = 16 * 8 * 4;
    ASSERT_EQ(bytes.size(), frames * frame_bytes);
    for (int i = 0; i < frames; ++i) {
        uint32_t first = 0, last = 0;
        std::memcpy(&first, bytes.data() + i * frame_bytes, 4);
        std::memcpy(&last, bytes.data() + (i + 1) * frame_bytes - 4, 4);
        ASSERT_EQ(first, static_cast<uint32_t>(i)) << "frame " << i << " out of order";
        ASSERT_EQ(last, static_cast<uint32_t>(i)) << "frame " << i << " torn";
    }
    // Written frames' pixels come back to be drawn into again.
    EXPECT_GT(reused, frames / 2);
    EXPECT_TRUE(fs::exists(dir_ / "clip.mp4"));
}

TEST_F(VideoHandOver, AReaderThatStopsEndsEveryWaitWithItsFailure) {
    SetEnvironmentVariableA("STAND_IN_READ", "none");
    SetEnvironmentVariableA("STAND_IN_EXIT_CODE", "5");
    // Frames of a megabyte: the pipe's buffer fills at once.
    const VideoFormat format{512, 512, 18};
    VideoPipe video;
    std::string error;
    ASSERT_TRUE(video.start_ffmpeg(kStandIn, (dir_ / "clip.mp4").string(), format, &error)) << error;
    video.set_waiting_limit(2);
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([&] {
            Picture picture;
            std::string why;
            for (int i; (i = next++) < 10000;) {
                draw(i, format, &picture);
                if (!video.write(i, &picture, &why)) break;
            }
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back(why);
        });
    for (std::thread& w : workers) w.join();  // none is left waiting
    ASSERT_EQ(failures.size(), 6u);
    for (const std::string& f : failures)
        EXPECT_EQ(f.rfind("ffmpeg stopped reading the video at its frame ", 0), 0u) << f;
    EXPECT_LT(next.load(), 10000) << "the frames after the failure were drawn";
    EXPECT_FALSE(video.finish(&error));
    EXPECT_NE(error.find("ffmpeg exited with code 5"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "clip.mp4"));
}

TEST_F(VideoHandOver, AStoppedRunEndsTheWaitOfAFrameBeyondTheLimit) {
    const VideoFormat format{4, 4, 18};
    VideoPipe video;
    std::string error;
    ASSERT_TRUE(video.start_ffmpeg(kStandIn, (dir_ / "clip.mp4").string(), format, &error)) << error;
    video.set_waiting_limit(1);
    // Frame 0 never comes (its worker failed): frame 1 waits for room until the run stops.
    std::string why;
    bool written = true;
    std::thread ahead([&] {
        Picture picture;
        draw(1, format, &picture);
        written = video.write(1, &picture, &why);
    });
    Sleep(50);
    video.stop_waiting();
    ahead.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(why, "the video stopped before its frame 1");
    Picture late;
    draw(2, format, &late);
    EXPECT_FALSE(video.write(2, &late, &why)) << "a frame after the stop";
    video.abandon();
}

}  // namespace
