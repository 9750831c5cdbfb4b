// render_fuzz.cpp - fuzz target for the panel's placement and compositing.
//
// The host draws whatever a module hands it: element positions and offsets
// from its records (any 32-bit value), scales, ranges and calibration
// points, and per frame callback results that may be NaN, infinite or
// 1e308 (the HUD returns such values for such flight values). From the
// fuzzer's bytes the target builds a small gauge plan of every element kind
// with small pictures and masks, one frame's values and the outside view's
// attitude, renders the frame, and runs the needle rules (calibration
// directions, calibrated angle, rate limit) on the same values; then sends
// a click through a mouse-area list of any boxes. Nothing may crash, read
// or write outside a picture, or overflow; the frame keeps its size, drawn
// again through the pictures' index (as the panel draws) it is the same,
// and a click lands on an area of the list that holds the point.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_model.h"
#include "interface/element_kinds.h"
#include "panel/drawing/compositor.h"
#include "engine/mouse_dispatch.h"
#include "panel/drawing/picture_index.h"
#include "panel/drawing/placement.h"

namespace {

std::unique_ptr<Picture> small_picture(ByteReader& in) {
    const int w = 1 + static_cast<int>(in.pick(12)), h = 1 + static_cast<int>(in.pick(12));
    auto p = std::make_unique<Picture>(w, h);
    const uint8_t shade = in.byte();
    for (size_t i = 0; i < p->pixels.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(shade + i * 37);
        // Mostly the mask window colour (1,1,1) or black, now and then a marking.
        p->pixels[i] = b < 96 ? 0x010101 : b < 160 ? 0 : rgb(b, b ^ 0x5A, 255 - b);
    }
    return p;
}

int any_int(ByteReader& in) {
    const uint8_t choice = in.byte();
    if (choice < 0x80) return static_cast<int>(choice % 48) - 8;  // on or near the small frame
    return static_cast<int>(in.u32());                           // any record value
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    std::vector<std::unique_ptr<Picture>> pictures;
    GaugePlan plan;
    plan.width = 1 + static_cast<int>(in.pick(40));
    plan.height = 1 + static_cast<int>(in.pick(40));
    FrameSnapshot snapshot;
    snapshot.pitch = in.value();
    snapshot.bank = in.value();
    const int elements = 1 + static_cast<int>(in.pick(8));
    for (int n = 0; n < elements; ++n) {
        ElementPlan e;
        e.kind = static_cast<uint32_t>(in.pick(7));
        e.position = IntPoint{any_int(in), any_int(in)};
        e.offset = IntPoint{any_int(in), any_int(in)};
        ElementFrame f;
        f.visible = in.byte() & 1;
        for (double& v : f.value) v = in.value();
        const KindFields& kind = *kind_fields(e.kind);
        if (!kind.has_picture) {
            auto text = std::make_shared<Coverage>();
            text->width = static_cast<int>(in.pick(10));
            text->height = static_cast<int>(in.pick(10));
            text->alpha.assign(static_cast<size_t>(text->width) * text->height, in.byte());
            f.text = text;
        } else {
            pictures.push_back(small_picture(in));
            e.picture = pictures.back().get();
        }
        if (kind.has_mask) {
            pictures.push_back(small_picture(in));
            e.mask = pictures.back().get();
        }
        e.x_scale = in.value();
        e.y_scale = in.value();
        e.angle_scale = in.value();
        e.x_first = in.value();
        e.x_last = in.value();
        e.y_first = in.value();
        e.y_last = in.value();
        e.texture_x = in.value();
        e.texture_y = in.value();
        if (kind.calibration && (in.byte() & 1)) {
            std::vector<IntPoint> points;
            const int count = static_cast<int>(in.pick(7));
            for (int k = 0; k < count; ++k) points.push_back(IntPoint{any_int(in), any_int(in)});
            const std::vector<double> angles = directions_from(e.position, points);
            FUZZ_CHECK(angles.size() == points.size(), "%zu directions for %zu points", angles.size(), points.size());
            double value = 0;
            for (size_t k = 0; k < angles.size(); ++k) {
                value += std::fabs(in.value());
                e.calibration.push_back(NeedleStep{value, angles[k]});
            }
            f.value[0] = calibrated_angle(e.calibration, f.value[0]);
        }
        e.rate_limit = in.value();
        f.value[0] = rate_limited(in.value(), f.value[0], e.rate_limit);
        plan.elements.push_back(e);
        snapshot.elements.push_back(f);
    }
    RenderOptions options;
    options.outside_view = in.byte() & 1;
    Picture frame(plan.width, plan.height);
    render_frame(plan, snapshot, options, &frame);
    FUZZ_CHECK(frame.width == plan.width && frame.height == plan.height &&
                   frame.pixels.size() == static_cast<size_t>(plan.width) * plan.height,
               "the frame changed size");
    for (uint32_t p : frame.pixels) FUZZ_CHECK(p <= 0xFFFFFF, "pixel 0x%x is not a colour", p);
    // Drawing through the pictures' index skips only what cannot change: the same pixels.
    GaugePlan indexed = plan;
    index_plan(&indexed);
    Picture through_index(plan.width, plan.height);
    render_frame(indexed, snapshot, options, &through_index);
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        FUZZ_CHECK(through_index.pixels[i] == frame.pixels[i], "pixel %zu is 0x%x through the index, 0x%x without", i,
                   through_index.pixels[i], frame.pixels[i]);

    MouseArea areas[9] = {};
    const int count = static_cast<int>(in.pick(9));
    for (int k = 0; k < count; ++k) {
        MouseArea& a = areas[k];
        a.kind = 1 + static_cast<uint32_t>(in.pick(3));
        a.box = MouseBox{any_int(in), any_int(in), any_int(in), any_int(in)};
        a.event_flags = (in.byte() & 1) ? kMouseLeftSingle : kMouseRightSingle;
        a.handler = reinterpret_cast<MouseHandler>(uintptr_t{1});  // never called here
    }
    const int x = any_int(in), y = any_int(in);
    std::string problem;
    const MouseArea* target = find_mouse_target(areas, x, y, kMouseLeftSingle, &problem);
    FUZZ_CHECK(mouse_list_length(areas) == count + 1, "list of %d areas has length %d", count, mouse_list_length(areas));
    if (target) {
        FUZZ_CHECK(target >= areas && target < areas + count && target->kind == MouseAreaWithHandler,
                   "the click landed outside the list's areas");
        const int64_t dx = int64_t{x} - target->box.x, dy = int64_t{y} - target->box.y;
        FUZZ_CHECK(dx >= 0 && dy >= 0 && dx < target->box.width && dy < target->box.height,
                   "the click at (%d, %d) landed on an area that does not hold it", x, y);
    }
    return 0;
}
