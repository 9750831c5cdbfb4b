// render_frames.cpp - panel render's frame loop on the frame pool.
#include "panel/windows/render_frames.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "panel/drawing/file_io.h"
#include "panel/drawing/frame_pool.h"
#include "panel/windows/command_line.h"

namespace {

// Frames handed to a worker at once: about this many pixels, so that a
// hand-over (a lock and a wake-up, dear under Wine) is small beside the
// drawing, and consecutive frames are spread over the workers.
constexpr int64_t kPixelsPerJob = 1 << 20;
constexpr int kMostFramesPerJob = 64;

int frames_per_job(int64_t pixels) {
    return static_cast<int>(std::clamp<int64_t>(kPixelsPerJob / std::max<int64_t>(pixels, 1), 1, kMostFramesPerJob));
}

struct WrittenFrame {
    int frame;
    int video_index;
    std::vector<FrameSnapshot> snapshots;
};

// How many frames of a video may wait for the one due: two batches a
// worker, and as many as fit in kVideoWaitingBytes, so that a worker held
// up for a while (another program's turn on its core) stops no other.
constexpr int64_t kVideoWaitingBytes = int64_t{256} << 20;
constexpr int kMostVideoWaiting = 4096;

int video_waiting_limit(int threads, int per_job, int64_t pixels) {
    const int64_t fit = kVideoWaitingBytes / std::max<int64_t>(pixels * 4, 1);
    return static_cast<int>(std::max<int64_t>(int64_t{2} * threads * per_job, std::min<int64_t>(fit, kMostVideoWaiting)));
}

}  // namespace

int default_render_threads(bool video) {
    // Beyond eight the frames come no faster (the module's thread sets the
    // pace; measured on 15 cores, 15 threads were no faster than 8), and
    // each thread holds a frame of memory. A video's frames go out in order
    // through one pipe: there four threads were as fast as eight or faster
    // (on 15 cores, runs of each count in turn: 1.17 s against 1.64 s, 1.44
    // against 1.59 s), the extra ones only waiting their turn.
    constexpr int kMostByDefault = 8, kMostForVideo = 4;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, video ? kMostForVideo : kMostByDefault);
}

bool render_frames(FrameRun& run, const RenderTarget& target, const RenderWriting& writing, int* written,
                   int* last_written, std::string* error, std::string* write_failure) {
    const bool video = writing.video && writing.video->active();
    const int threads = writing.threads > 0 ? writing.threads : default_render_threads(video);
    const size_t per_job = static_cast<size_t>(frames_per_job(target.pixels));
    const int digits = run.digits();
    std::vector<std::string> folders;
    for (const RenderPicture& p : target.pictures) folders.push_back(path_below(writing.out, p.folder));
    Progress progress("rendering", run.to_write() * static_cast<int>(target.pictures.size()));
    MemoryUse memory("drawing " + std::to_string(threads) + " frames of " + target.drawing + " at once");
    FramePool pool(threads, target.drawing);
    if (video) {
        writing.video->set_waiting_limit(video_waiting_limit(threads, static_cast<int>(per_job), target.pixels));
        pool.on_failure([&] { writing.video->stop_waiting(); });
    }

    auto write_batch = [&](std::shared_ptr<std::vector<WrittenFrame>> frames) {
        pool.push([&, frames](Picture* picture) {
            for (const WrittenFrame& f : *frames) {
                for (size_t p = 0; p < target.pictures.size(); ++p) {
                    target.pictures[p].draw(f.snapshots, picture);
                    std::string why;
                    if (!writing.out.empty() &&
                        !writing.batch->add_png(path_below(folders[p], frame_name(f.frame, digits)), *picture,
                                                &why))
                        return pool.fail(why);
                    // Every frame is handed over (its pixels taken): the video writes them in order.
                    if (video && !writing.video->write(f.video_index, picture, &why)) return pool.fail(why);
                    progress.step();
                }
            }
        });
    };

    auto batch = std::make_shared<std::vector<WrittenFrame>>();
    int index = 0;
    for (int frame; run.next(&frame, error);) {
        run.click_before(frame, target.click);
        std::vector<FrameSnapshot> snapshots;
        target.gauges->run_frame(frame, &run.state(), &snapshots);
        if (!run.written(frame)) continue;
        batch->push_back(WrittenFrame{frame, index++, std::move(snapshots)});
        ++*written;
        *last_written = frame;
        if (batch->size() == per_job) {
            write_batch(std::move(batch));
            batch = std::make_shared<std::vector<WrittenFrame>>();
            if (pool.failed()) break;
        }
    }
    if (!batch->empty()) write_batch(std::move(batch));
    pool.finish();
    progress.done();
    *write_failure = pool.failure();
    return error->empty() && write_failure->empty();
}
