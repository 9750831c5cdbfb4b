// test_gauge.cpp - the panel's driver around a module under test.
#include "support/test_gauge.h"

#include <cstring>

// Attaches a GaugeDriver to the first gauge of a module's linkage and sends installs, frames and
// clicks through it. Gauges may share one host, so these calls first point the host at their own
// driver through serve(). When attach fails, ok() is false, nothing is installed and the
// destructor has nothing to undo.
TestGauge::TestGauge(ModuleLinkage& linkage, RecordingServices& host, DriverOptions options, bool install)
    : host_(host), driver_(this, options) {
    ok_ = driver_.attach(linkage, *linkage.gauges[0], &problem_);
    if (!ok_) return;
    host_.driver = &driver_;
    if (install) driver_.install();
}

TestGauge::~TestGauge() {
    if (!ok_) return;
    driver_.uninstall();
    // Another gauge may have made its driver the current one since, and that one must stay.
    if (host_.driver == &driver_) host_.driver = nullptr;
}

void TestGauge::install() {
    serve();
    driver_.install();
}

void TestGauge::uninstall() {
    serve();
    driver_.uninstall();
}

void TestGauge::frame() {
    serve();
    driver_.run_frame(frames_++);
}

void TestGauge::run_frame(int number, FlightState*, FrameSnapshot* snapshot) {
    // The given number replaces the gauge's own count: after frame 18 the next plain frame() runs
    // as 19.
    frames_ = number;
    frame();
    snapshot->frame = number;
    snapshot->elements.assign(driver_.size(), ElementFrame{});
    for (size_t i = 0; i < driver_.size(); ++i) snapshot->elements[i].visible = !driver_.hidden(i);
}

bool TestGauge::click(int x, int y, bool right_button, std::string* what, const MouseArea** taken) {
    serve();
    return send_click(driver_, x, y, right_button, what, taken).area != nullptr;
}

std::vector<const MouseArea*> TestGauge::handler_areas() const {
    std::vector<const MouseArea*> areas;
    for (const MouseArea* list : driver_.mouse_lists())
        for (const MouseArea* a = list; a->kind != MouseListEnd; ++a)
            if (a->kind == MouseAreaWithHandler && a->handler) areas.push_back(a);
    return areas;
}

uint32_t TestGauge::click(const MouseArea* area) {
    const int x = area->box.x + area->box.width / 2;
    const int y = area->box.y + area->box.height / 2;
    // An area that takes both buttons gets a left click; the right button is used when the right
    // flag stands alone.
    const bool right = (area->event_flags & kMouseRightSingle) != 0 && (area->event_flags & kMouseLeftSingle) == 0;
    serve();
    const GaugeDriver::Click c = driver_.click(x, y, right);
    // Areas can overlap, so the centre of one may belong to another; the driver decides which area
    // takes the click.
    if (c.area != area)
        driver_.fault("a click at (" + std::to_string(x) + ", " + std::to_string(y) + ") reached another mouse area");
    return c.handled;
}

std::string TestGauge::text(int index) const {
    const size_t i = static_cast<size_t>(index);
    const char* t = driver_.text(i);
    if (!t) return "";
    // The bound keeps the read within capacity plus one byte when the text has no zero.
    return std::string(t, strnlen(t, static_cast<size_t>(driver_.text_capacity(i)) + 1));
}

std::string TestGauge::text_problem() const {
    for (size_t i = 0; i < driver_.size(); ++i) {
        if (!driver_.text(i)) continue;
        // The first problem found is returned, with texts checked before the driver's own faults.
        if (!driver_.text_terminated(i))
            return "element " + std::to_string(i) + ": text not terminated within its capacity";
        if (!driver_.text_guards_intact(i)) return "element " + std::to_string(i) + ": text written past its buffer";
    }
    if (!driver_.faults().empty()) return driver_.faults()[0];
    return {};
}
