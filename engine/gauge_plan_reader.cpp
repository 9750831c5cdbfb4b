// gauge_plan_reader.cpp - the drawing plan from the attached element records.
#include "engine/gauge_plan_reader.h"

#include <algorithm>
#include <cstring>

#include "interface/element_kinds.h"
#include "panel/drawing/picture_index.h"
#include "panel/drawing/placement.h"

namespace {

// An element's pictures: its own and, for a kind with one, its mask (the next id).
bool load_element_pictures(size_t i, const ElementView& v, const PictureSource& pictures, ElementPlan* p,
                           std::string* problem) {
    const Element* e = v.element();
    const std::string where = "element " + std::to_string(i) + " (" + kind_name(e->kind) + ")";
    std::string why;
    if (v.kind().has_picture && !pictures(e->bitmap_id, &p->picture, &why)) {
        *problem = where + ": " + why;
        return false;
    }
    if (v.kind().has_mask && !pictures(e->bitmap_id + 1, &p->mask, &why)) {
        *problem = where + ": its mask: " + why;
        return false;
    }
    return true;
}

void take_placement(const ElementView& v, ElementPlan* p) {
    const Element* e = v.element();
    p->kind = e->kind;
    p->position = IntPoint{e->position.x, e->position.y};
    p->offset = IntPoint{e->offset.x, e->offset.y};
    p->x_scale = v.x_scale();
    p->y_scale = v.y_scale();
    p->angle_scale = v.angle_scale();
    p->x_first = v.x_range().first;
    p->x_last = v.x_range().last;
    p->y_first = v.y_range().first;
    p->y_last = v.y_range().last;
    p->texture_x = v.texture_scale().x;
    p->texture_y = v.texture_scale().y;
    p->rate_limit = v.rate_limit();
}

// A needle's table: each point's direction from the needle's pivot, which
// the host also writes into the table's angle field.
void take_calibration(const ElementView& v, ElementPlan* p) {
    NeedleCalibrationPoint* calibration = v.calibration();
    if (!calibration || v.calibration_count() <= 0) return;
    std::vector<IntPoint> points;
    for (int k = 0; k < v.calibration_count(); ++k) points.push_back(IntPoint{calibration[k].x, calibration[k].y});
    const std::vector<double> angles = directions_from(p->position, points);
    for (int k = 0; k < v.calibration_count(); ++k) {
        calibration[k].angle = angles[k];  // the host's field
        p->calibration.push_back(NeedleStep{calibration[k].value, angles[k]});
    }
}

void take_text_style(const ElementView& v, ElementPlan* p, TextStyle* t) {
    const StringElement610& s = v.text_fields();
    t->font_name.assign(s.font_name, strnlen(s.font_name, sizeof s.font_name));
    t->weight = s.font_weight;
    t->charset = s.font_charset;
    t->format = s.text_format;
    t->box_width = std::clamp(s.box.width, 0, 4096);
    t->box_height = std::clamp(s.box.height, 0, 4096);
    t->capacity = s.text_capacity;
    p->box_width = t->box_width;
    p->box_height = t->box_height;
    p->text_colour = from_record_colour(s.fore_colour);
}

// The gauge is as large as its first element's picture placed at its position.
bool take_gauge_size(GaugePlan* plan, std::string* problem) {
    const ElementPlan& first = plan->elements[0];
    if (!first.picture) {
        *problem = "the first element has no picture to give the gauge its size";
        return false;
    }
    // In 64 bits: a record's position may lie anywhere in the 32-bit range.
    const int64_t width = int64_t{first.position.x} + first.picture->width;
    const int64_t height = int64_t{first.position.y} + first.picture->height;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        *problem = "gauge size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return false;
    }
    plan->width = static_cast<int>(width);
    plan->height = static_cast<int>(height);
    return true;
}

}  // namespace

bool read_gauge_plan(ModuleLinkage& linkage, GaugeDescriptor& gauge, GaugeDriver* driver, const ReadableTest& readable,
                     const PictureSource& pictures, GaugePlan* plan, std::vector<TextStyle>* text_styles,
                     std::string* problem) {
    *plan = GaugePlan{};
    // The pictures are loaded while the driver checks each record, so that
    // a bad bitmap is reported with its element.
    const auto load_pictures = [&](size_t i, const ElementView& v, std::string* why) {
        ElementPlan p;
        if (!load_element_pictures(i, v, pictures, &p, why)) return false;
        plan->elements.push_back(p);
        return true;
    };
    if (!driver->attach(linkage, gauge, problem, readable, load_pictures)) return false;
    text_styles->assign(driver->size(), TextStyle{});
    for (size_t i = 0; i < driver->size(); ++i) {
        const ElementView v = driver->view(i);
        ElementPlan& p = plan->elements[i];
        take_placement(v, &p);
        take_calibration(v, &p);
        if (v.has_text()) take_text_style(v, &p, &(*text_styles)[i]);
    }
    if (!take_gauge_size(plan, problem)) return false;
    const ElementPlan& first = plan->elements[0];
    driver->set_picture_size(first.picture->width, first.picture->height);
    index_plan(plan);  // so that drawing skips what is see-through
    return true;
}
