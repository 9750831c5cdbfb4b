// test_gauge.h - a gauge module driven as the panel drives it, for tests.
//
// TestGauge puts the panel's GaugeDriver (engine/gauge_driver.h) around
// a module, linked into the test or loaded from its .gau, with RecordingServices as
// the service table: install at construction (module_init, routines 1 to
// 4), frames in the panel's order (service 10, every slot refreshed, every
// callback of every element, routine 5), clicks through the mouse-area
// lists, uninstall when it goes. Element slots are refreshed from the
// host's values as LookupVar answers. Texts go into the driver's guarded
// buffers (test_options, marking_unwritten_texts).
//
//   RecordingServices& host = RecordingServices::get();     // reset, and in the module's ImportTable
//   TestGauge hud(linkage, host);
//   ASSERT_TRUE(hud.ok()) << hud.problem();
//   hud.click(hud.handler_areas()[0]);    // at the area's centre, with its button
//   host.set(token::marker_beacon, 1.0);
//   hud.frame();
//   EXPECT_EQ(hud.text(50), "OM");
//
// A test that checks more after every call into the module (record bytes,
// the service log) derives from TestGauge and overrides after_call.
//
// TestGauge is a HostedGauge, so that tests lay gauges out in a GaugeSet
// (engine/gauge_set.h) as the panel does: several over one module's
// Linkage share its data as a panel's gauges of one library do. Each call
// makes its driver the one RecordingServices passes services to; the
// values come from RecordingServices, not the flight, and the snapshot of
// a frame holds its number and which elements show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gauge_driver.h"
#include "engine/gauge_set.h"
#include "support/recording_services.h"

class TestGauge : public HostedGauge, public DriverHooks {
public:
    // Texts kept from frame to frame as a simulator keeps them, and never
    // cut, so that a text without its zero shows.
    static DriverOptions test_options() {
        DriverOptions o;
        o.cut_texts_at_capacity = false;
        return o;
    }
    // The same, and every text area marked before its callback, so that a
    // callback that writes nothing shows too (not for the GPS dial, which
    // keeps its text between 9.95 and 10 miles).
    static DriverOptions marking_unwritten_texts() {
        DriverOptions o = test_options();
        o.mark_unwritten_texts = true;
        return o;
    }

    TestGauge(ModuleLinkage& linkage, RecordingServices& host, DriverOptions options = test_options(), bool install = true);
    ~TestGauge() override;
    TestGauge(const TestGauge&) = delete;
    TestGauge& operator=(const TestGauge&) = delete;

    // Whether the driver took the gauge's records; problem() says why not.
    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }

    void install() override;
    void uninstall() override;
    // One frame as the panel runs it; frames are numbered from 0.
    void frame();
    int frames() const { return frames_; }
    // The same as frame `frame` of a GaugeSet (the flight is not read).
    void run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) override;
    // A click at gauge point (x, y) through the driver, as the panel sends it.
    bool click(int x, int y, bool right_button, std::string* what, const MouseArea** taken = nullptr) override;
    const void* module() const override { return &driver_.linkage(); }

    // The areas of the gauge's mouse-area lists that carry a handler, in list order.
    std::vector<const MouseArea*> handler_areas() const;
    // A click at the centre of `area`, with the button of its event flags,
    // through the driver; the handler's result. A click that reaches
    // another area is a fault (faults(), text_problem()).
    uint32_t click(const MouseArea* area);

    GaugeDriver& driver() override { return driver_; }
    const GaugeDriver& driver() const override { return driver_; }
    int element_count() const { return static_cast<int>(driver_.size()); }
    Element* element(int index) const { return driver_.chain().at(static_cast<size_t>(index)); }
    bool hidden(int index) const { return driver_.hidden(static_cast<size_t>(index)); }
    // The text of a String element after the last frame (up to its zero, or
    // its whole text_capacity + 1 bytes when it has none) and the result of
    // its callbacks.
    std::string text(int index) const;
    double value(int index) const { return driver_.text_result(static_cast<size_t>(index)); }
    double axis(int index, int axis) const { return driver_.axis(static_cast<size_t>(index), axis); }
    // Empty when every text of the last frame was terminated within its
    // capacity with its guard bytes intact and the driver found no fault;
    // otherwise what is wrong.
    std::string text_problem() const;
    bool texts_sound() const { return text_problem().empty(); }

protected:
    void refresh_slot(HostVar* slot) override { host_.answer_lookup(slot); }

private:
    // Makes this gauge's driver the one the host's services reach.
    void serve() { host_.driver = &driver_; }

    RecordingServices& host_;
    GaugeDriver driver_;
    bool ok_ = false;
    std::string problem_;
    int frames_ = 0;
};
