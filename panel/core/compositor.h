// compositor.h - draws one frame of a gauge from its plan and a snapshot.
//
// Software compositing into a Picture of the gauge's size: the optional
// outside view first, then every visible element in chain order, each over
// the ones before it. Black picture pixels are see-through; pictures are
// sampled bilinearly with black as transparent, so unturned pictures on
// whole pixels are copied exactly.
//
//   Picture frame(plan.width, plan.height);
//   render_frame(plan, snapshot, options, &frame);
#pragma once

#include "panel/core/gauge_plan.h"
#include "panel/core/placement.h"

struct RenderOptions {
    bool outside_view = false;
};

void render_frame(const GaugePlan& plan, const FrameSnapshot& snapshot, const RenderOptions& options, Picture* frame);

// Draws one element; exposed for tests that place a single element.
void draw_element(const ElementPlan& e, const ElementFrame& values, Picture* frame);

// Draws `picture` through the map, over the gauge rectangle [x0, x1) x [y0, y1).
// With a mask (whose top-left is at mask_x, mask_y), only the mask's window
// shows the picture and its other non-black pixels are drawn as they are.
void draw_mapped(const Picture& picture, const GaugeToPicture& map, const Picture* mask, int mask_x, int mask_y,
                 Picture* frame);

// Blends a rendered text in `colour` with its box's top-left at (x, y).
void draw_text(const Coverage& text, uint32_t colour, int x, int y, Picture* frame);
