// video_pipe.h - rendered frames streamed in frame order as raw video, either
// into an ffmpeg.exe the panel starts (which writes a video file) or to the
// panel's standard output (for an ffmpeg the caller pipes into).
//
// A raw frame is the picture's pixels as they lie in memory: width x height
// 32-bit words 0x00RRGGBB, top row first, little-endian, i.e. the bytes
// B, G, R, 0 per pixel - ffmpeg's "bgr0".
//
// The video file is written under a temporary name beside its final name
// (NAME.panel-PID.part.EXT: unique to the run, and ffmpeg still knows the
// container by the ending) and
// renamed by commit(); a failed or abandoned run removes it.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "panel/drawing/picture.h"

struct VideoFormat {
    int width = 0;
    int height = 0;
    int fps = 0;
};

constexpr int kDefaultVideoFps = 18;  // the sample flights' rows per second
constexpr int kBytesPerVideoPixel = 4;

// The ffmpeg options that read our raw frames from its standard input.
std::string ffmpeg_input_options(const VideoFormat& format);
// The ffmpeg options that make an H.264 MP4 most players take: yuv420p needs
// even sizes, so an odd width or height gets one black column or row.
std::string ffmpeg_output_options(const VideoFormat& format);

// The first folder of PATH holding `program`, joined with it; empty if none.
std::string find_on_path(const std::string& program);

// The temporary name a video file is written under.
std::string video_temp_name(const std::string& path);

class VideoPipe {
public:
    VideoPipe() = default;
    ~VideoPipe() { abandon(); }
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // Frames go to standard output (switched to binary mode).
    void start_stdout(const VideoFormat& format);
    // Starts `ffmpeg` writing `path`'s temporary name, with a pipe on its stdin.
    bool start_ffmpeg(const std::string& ffmpeg, const std::string& path, const VideoFormat& format,
                      std::string* error);
    bool active() const { return to_stdout_ || process_ != nullptr; }

    // At most this many frames wait for the frames before them (each a
    // picture's memory); set before the first write. A thread whose frame
    // lies further ahead waits until the video reaches it.
    void set_waiting_limit(int frames);

    // Hands over frame number `index` (0 for the first frame of the video),
    // safe from several threads, each holding a different index. The frame
    // is written once every frame before it is, by whichever thread hands
    // over the next frame due: that thread writes it and every waiting frame
    // after it, outside the lock, so no thread waits for its turn. The
    // picture's pixels are taken; *picture is given back the pixels of a
    // frame written before (of the same size), or left empty. After a
    // failure nothing more is written: false with *error.
    bool write(int index, Picture* picture, std::string* error);
    // Ends every wait for room, and the waits to come, with a failure: the
    // frames before them will not come (the run stops).
    void stop_waiting();

    // Ends the stream: closes the pipe and waits for ffmpeg. False with
    // *error if a frame could not be written or ffmpeg did not exit with 0.
    bool finish(std::string* error);
    // Gives the finished file its final name.
    bool commit(std::string* error);
    // Stops ffmpeg if it runs and removes the temporary file.
    void abandon();

    // For the crash report: stops the running ffmpeg and removes its file,
    // without locks or allocation.
    static void abandon_running();

private:
    bool write_bytes(const void* data, size_t size);
    void close_pipe();

    VideoFormat format_;
    bool to_stdout_ = false;
    HANDLE process_ = nullptr;
    HANDLE pipe_ = nullptr;  // our end of ffmpeg's stdin
    std::string path_, temp_;
    bool finished_ = false;

    // Writes the frames due, from next_index_ on, while they are there;
    // called with the lock held, by the one writing thread.
    void write_due(std::unique_lock<std::mutex>& lock);
    void wake_all_waiting();

    struct Slot {
        Picture frame;
        bool handed_over = false;
    };
    // Frame `index`'s place among the waiting frames.
    Slot& slot(int index) { return waiting_[static_cast<size_t>(index) % waiting_.size()]; }

    std::mutex mutex_;
    // The frames handed over and not written yet, in as many slots as may wait.
    std::vector<Slot> waiting_ = std::vector<Slot>(1);
    std::vector<Picture> spare_;  // written frames' pictures, for the next handed over
    int waiting_limit_ = 1;
    // The threads whose frame lies beyond the limit, by that frame's index.
    std::map<int, std::condition_variable*> waiting_for_room_;
    int next_index_ = 0;
    bool writing_ = false;            // a thread is writing the frames due
    bool stopped_ = false;
    std::string write_failure_;
};
