// gauge_plan.h - what the renderer needs to draw a gauge, apart from the module.
//
// A GaugePlan is read once from the module's element records and pictures:
// per element its kind, pictures, placement constants and text style. A
// FrameSnapshot holds the module's results for one frame: each element's
// visibility, axis values and rendered text. A frame is drawn from the plan
// and a snapshot alone, so frames can be drawn on any thread, in any order,
// while the module runs on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panel/drawing/picture.h"

struct IntPoint {
    int x = 0;
    int y = 0;
};

// A calibration entry: at `value` the needle points `angle` degrees
// clockwise from the picture's drawn direction (the +x axis).
struct NeedleStep {
    double value;
    double angle;
};

// Where an element's pictures draw anything (picture_index.h).
struct ElementIndex;

struct ElementPlan {
    uint32_t kind = 0;
    const Picture* picture = nullptr;  // null for a String
    const Picture* mask = nullptr;     // MovingImage and Sprite
    IntPoint position;
    IntPoint offset;
    // Slider and Sprite: pixels (degrees for angle) per unit of each axis value.
    double x_scale = 0, y_scale = 0, angle_scale = 0;
    // MovingImage: the values at which the strip's two ends fill the window.
    double x_first = 0, x_last = 0, y_first = 0, y_last = 0;
    // Sprite: texture magnification.
    double texture_x = 1, texture_y = 1;
    // Needle.
    std::vector<NeedleStep> calibration;
    double rate_limit = 0;  // degrees per frame; 0 or less: no limit
    // String.
    int box_width = 0, box_height = 0;
    uint32_t text_colour = 0;  // as a pixel
    // Made once with the plan (index_plan); the compositor then skips what
    // is see-through. Null: every pixel is sampled.
    std::shared_ptr<const ElementIndex> index;
};

struct GaugePlan {
    int width = 0;
    int height = 0;
    std::vector<ElementPlan> elements;
};

// The values of one element in one frame. For a Needle, value[0] is its
// displayed angle (degrees clockwise); for a Slider, MovingImage and Sprite
// value[0..2] are the x, y and rotation values before scaling; for an Icon
// value[0] is the picture number.
struct ElementFrame {
    bool visible = false;
    double value[3] = {0, 0, 0};
    std::shared_ptr<const Coverage> text;
};

struct FrameSnapshot {
    int frame = 0;
    double pitch = 0;  // degrees, positive nose down: for the outside view
    double bank = 0;   // degrees, positive left wing down
    std::vector<ElementFrame> elements;
};
