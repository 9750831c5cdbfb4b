// render_queue.cpp - snapshots drawn on the frame pool.
#include "panel/drawing/render_queue.h"

#include <memory>

// The plan is kept by reference and must outlive the queue.
RenderQueue::RenderQueue(const GaugePlan& plan, RenderOptions options, int threads, Sink sink)
    : plan_(plan),
      options_(options),
      sink_(std::move(sink)),
      pool_(threads, "a frame of " + std::to_string(plan.width) + " x " + std::to_string(plan.height) + " pixels") {}

void RenderQueue::push(FrameSnapshot snapshot) {
    // The job holds the snapshot by shared pointer, so it outlives this call and copying the job
    // doesn't copy the snapshot.
    auto s = std::make_shared<FrameSnapshot>(std::move(snapshot));
    pool_.push([this, s](Picture* frame) {
        render_frame(plan_, *s, options_, frame);
        sink_(*s, *frame);
    });
}
