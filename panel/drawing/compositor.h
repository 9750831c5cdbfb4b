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
//
// A gauge can also be drawn over another picture (a panel window), into a
// rectangle of any size: every element is mapped to the rectangle as the
// simulator scales a gauge, pictures and masks sampled bilinearly, texts at
// their scaled boxes (ScaledTextRasterizer renders them so). A shrunk gauge
// is drawn a whole number of times larger, at its own size or up to twice
// it, and box-filtered down (at half size: its own picture averaged over
// 2 x 2 pixels). At its own size it draws exactly as render_frame does.
//
//   draw_gauge(plan, snapshot, GaugeRectangle{x, y, width, height}, &window);
#pragma once

#include "panel/drawing/gauge_plan.h"
#include "panel/drawing/placement.h"

struct RenderOptions {
    bool outside_view = false;
};

void render_frame(const GaugePlan& plan, const FrameSnapshot& snapshot, const RenderOptions& options, Picture* frame);

// Target pixels: the gauge's top-left corner and its size there.
struct GaugeRectangle {
    int x = 0, y = 0, width = 0, height = 0;
};

// Draws the gauge's visible elements over `target` into the rectangle.
void draw_gauge(const GaugePlan& plan, const FrameSnapshot& snapshot, const GaugeRectangle& at, Picture* target);

// draw_gauge's drawing, a band of target rows at a time: bands may be
// drawn on several threads at once (each writes only its own rows, and
// reads only the target's pixels in them), and the bands that cover
// [first_row(), end_row()) draw what draw_gauge draws, pixel for pixel.
// The plan, the snapshot and the target must outlive it.
//
//   GaugeDrawing drawing(plan, snapshot, at, &window);
//   for each band [a, b) of [drawing.first_row(), drawing.end_row()), on any thread:
//       drawing.draw_rows(a, b);
class GaugeDrawing {
public:
    GaugeDrawing(const GaugePlan& plan, const FrameSnapshot& snapshot, const GaugeRectangle& at, Picture* target);
    GaugeDrawing(const GaugeDrawing&) = delete;
    GaugeDrawing& operator=(const GaugeDrawing&) = delete;

    // The target rows the rectangle covers.
    int first_row() const;
    int end_row() const;
    // Draws target rows [first, end) (clipped to those).
    void draw_rows(int first, int end);

private:
    const GaugePlan& plan_;
    const FrameSnapshot& snapshot_;
    GaugeRectangle at_;
    Picture* target_;
    double sx_ = 1, sy_ = 1;
    int m_ = 1;            // drawn m times larger, then box-filtered
    bool direct_ = false;  // drawn straight into the target (m = 1, the rectangle is all of it)
    Picture region_;       // the rectangle m times larger, otherwise
};

// The scale, in each axis, at which draw_gauge draws the gauge for a
// rectangle of width x height (larger than asked when it supersamples):
// its texts must be rendered for their boxes at this scale.
struct GaugeScale {
    double x = 1, y = 1;
};
GaugeScale drawing_scale(const GaugePlan& plan, int width, int height);
// Whether the picture draw_gauge draws through for a rectangle of width x
// height (the whole rectangle, larger when it supersamples) is within the
// picture limits; false with *why (picture.h's words) when it is not, so
// that a layout is checked whole before anything is drawn.
bool gauge_drawing_fits(const GaugePlan& plan, int width, int height, std::string* why);

// The gauge rectangle element `e` covers in a frame of values `f`, as the
// compositor draws it: a String's text box, a masked kind's mask window,
// any other kind's picture as its kind places it (turned, slid, ...),
// with the pixel its edges may tint; false when it covers nothing.
bool element_bounds(const ElementPlan& e, const ElementFrame& f, GaugeRectangle* out);

// Draws one element; exposed for tests that place a single element.
void draw_element(const ElementPlan& e, const ElementFrame& values, Picture* frame);

// Draws `picture` through the map, over the gauge rectangle [x0, x1) x [y0, y1).
// With a mask (whose top-left is at mask_x, mask_y), only the mask's window
// shows the picture and its other non-black pixels are drawn as they are.
void draw_mapped(const Picture& picture, const GaugeToPicture& map, const Picture* mask, int mask_x, int mask_y,
                 Picture* frame);

// Blends a rendered text in `colour` with its box's top-left at (x, y).
void draw_text(const Coverage& text, uint32_t colour, int x, int y, Picture* frame);
