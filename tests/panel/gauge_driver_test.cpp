// gauge_driver_test.cpp - the portable driver on a small gauge built here:
// the order of calls, the slot refresh before any callback, texts and their
// guards, the routine and mouse-list checks, clicks, and what attach refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gauge_driver.h"
#include "engine/mouse_dispatch.h"

namespace {

// What happened, in order: the module's calls and the host's refreshes.
std::vector<std::string> g_log;
// The routines are plain functions without a context argument, so they reach the driver under test
// through this pointer, which start() sets.
GaugeDriver* g_driver = nullptr;
// How standard routines pass their call on: service number and value offset.
int g_routine_service_shift = 0;
uint32_t g_value_offset = 0;
int g_text_length = 2;  // characters the text callback writes, its zero aside

void log(const std::string& what) { g_log.push_back(what); }

template <int N>
void GAUGE_CALL routine();
template <int N>
void GAUGE_CALL routine_value(uint32_t value);

// The records form one chain, background to needle to label, linked through arrays whose second
// entry stays null. The tests number the elements 0, 1 and 2 in that order. They sit in a global
// because the descriptor points into them and the callbacks change them during a frame.
struct TestGaugeRecords {
    GaugeDescriptor700 descriptor{};
    StaticImageElement background{};
    NeedleElement needle{};
    StringElement label{};
    Element* list[2] = {};
    Element* after_background[2] = {};
    Element* after_needle[2] = {};
    MouseArea areas[3] = {};
    ModuleLinkage linkage{};
} g;

// Doubles the refreshed value: token 5 is refreshed to 50, so the needle gets 100 unless its value
// callback replaces that.
double GAUGE_CALL needle_var_callback(VarSlot* slot) {
    log("needle var callback " + std::to_string(slot->value));
    return slot->value * 2;
}
double GAUGE_CALL needle_callback(Element*) {
    log("needle value callback");
    return 45.0;
}
double GAUGE_CALL label_string_callback(double first) {
    log("label string callback " + std::to_string(first));
    return 1.0;
}
// Writes letters from 'A' on and a closing zero, "AB" for the usual length of 2. With a length of
// 5 the zero lands at index 5, beyond the capacity of 4, which is how a test provokes the overrun
// fault. The returned 7 is what text_result gives back.
double GAUGE_CALL label_callback(Element* e) {
    log("label value callback");
    StringElement* s = element_as<StringElement>(e);
    for (int i = 0; i < g_text_length; ++i) s->text[i] = 'A' + i;
    s->text[g_text_length] = '\0';
    return 7.0;
}
void GAUGE_CALL gauge_callback(GaugeDescriptor*, uint32_t service, uint32_t) {
    log("gauge callback " + std::to_string(service));
    g.needle.header.image_flags |= kHiddenFlag;  // hidden elements' callbacks run too
}
// The point arrives untyped and is read as two 32-bit integers, x first. The returned 1 comes back
// to the caller as the click's handled value.
uint32_t GAUGE_CALL area_handler(const void* point, uint32_t button) {
    const int32_t* xy = static_cast<const int32_t*>(point);
    log("click " + std::to_string(xy[0]) + "," + std::to_string(xy[1]) + (button == kMouseRightSingle ? " right" : ""));
    return 1;
}

// Called by the driver, routine N calls straight back into it with service N and the same list.
// The driver checks this pairing, and a nonzero shift breaks it on purpose.
template <int N>
void GAUGE_CALL routine() {
    log("routine " + std::to_string(N));
    g_driver->service_element_list(N + g_routine_service_shift, g.list[0], 0);
}
// The form for routines 2 and 5, which receive a value and must hand it on unchanged: 0 for
// routine 2 at install, the frame number for routine 5 after a frame.
template <int N>
void GAUGE_CALL routine_value(uint32_t value) {
    log("routine " + std::to_string(N) + " " + std::to_string(value));
    g_driver->service_element_list(N + g_routine_service_shift, g.list[0], value + g_value_offset);
}
void GAUGE_CALL module_init() { log("module_init"); }
void GAUGE_CALL module_deinit() { log("module_deinit"); }

Element header(uint32_t kind, uint32_t flags) {
    Element h{};
    h.kind = kind;
    h.bitmap_id = kind == String ? kNoBitmap : 0x100;
    h.image_flags = flags;
    h.gauge = &g.descriptor.common;
    return h;
}

// Starts from blank records each time, so that a hidden flag or a spoiled field from an earlier
// run cannot carry over.
void build_gauge(uint32_t version) {
    g = TestGaugeRecords{};
    GaugeDescriptor& d = g.descriptor.common;
    d.version = version;
    d.name = "test";
    d.element_list = g.list;
    d.routines = StandardRoutines{routine<1>, routine_value<2>, routine<3>, routine<4>, routine_value<5>, routine<6>, routine<7>};
    d.gauge_callback = &gauge_callback;
    d.mouse_areas = g.areas;
    g.background.header = header(StaticImage, 0x3);
    g.needle.header = header(Needle, 0x7);
    g.needle.var.token = 5;
    g.needle.var_callback = &needle_var_callback;
    g.needle.callback = &needle_callback;
    g.label.header = header(String, 0x7);
    g.label.vars[0].token = 7;
    g.label.string_callback = &label_string_callback;
    g.label.callback = &label_callback;
    g.label.text_capacity = 4;
    g.list[0] = &g.background.header;
    g.after_background[0] = &g.needle.header;
    g.after_needle[0] = &g.label.header;
    g.background.header.next_elements = g.after_background;
    g.needle.header.next_elements = g.after_needle;
    // Both areas cover the same box and differ only in their button, so the button alone decides
    // which one takes a click there.
    g.areas[0] = MouseArea{MouseAreaWithHandler, {10, 10, 20, 20}, kCursorHand, 0, kMouseLeftSingle, 0, area_handler, 0};
    g.areas[1] = MouseArea{MouseAreaWithHandler, {10, 10, 20, 20}, kCursorHand, 0, kMouseRightSingle, 0, area_handler, 0};
    g.linkage = ModuleLinkage{kModuleId, module_init, module_deinit, {0, 0, 0}, {&d, nullptr}};
}

// Refreshing gives every slot ten times its token, so the log shows where a value came from: 50
// belongs to the needle's token 5 and 70 to the label's token 7.
struct Host : DriverHooks {
    void refresh_slot(HostVar* slot) override {
        log("refresh " + std::to_string(slot->token));
        slot->value = slot->token * 10.0;
    }
    void frame_drawn(int frame) override { log("frame " + std::to_string(frame) + " drawn"); }
};

class Driver : public ::testing::Test {
protected:
    void SetUp() override { start(kDescriptorVersion700); }
    // May be called again within a test to get a new gauge and driver with an empty log and no
    // faults. It also resets the global settings and rebuilds the records, so a test changes those
    // after this call, not before. It attaches but does not install, which lets a test run a frame
    // by itself.
    void start(uint32_t version, DriverOptions options = {}) {
        build_gauge(version);
        g_log.clear();
        g_routine_service_shift = 0;
        g_value_offset = 0;
        g_text_length = 2;
        driver = std::make_unique<GaugeDriver>(&host, options);
        g_driver = driver.get();
        std::string problem;
        ASSERT_TRUE(driver->attach(g.linkage, *g.linkage.gauges[0], &problem)) << problem;
    }
    Host host;
    // Declared after host, so it is destroyed first and never outlives the hooks it points to.
    std::unique_ptr<GaugeDriver> driver;
};

TEST_F(Driver, InstallFrameAndUninstallInTheSimulatorsOrder) {
    driver->install();
    driver->run_frame(3);
    driver->uninstall();
    const std::vector<std::string> expected = {
        "module_init", "routine 1", "routine 2 0", "routine 3", "routine 4",
        // the frame: every slot refreshed before any element callback, hidden needle included
        "gauge callback 10", "refresh 5", "refresh 7", "needle var callback 50.000000", "needle value callback",
        "label string callback 70.000000", "label value callback", "frame 3 drawn", "routine 5 3",
        "routine 6", "routine 7", "module_deinit"};
    // The whole log is compared, so an extra call fails the test as surely as a missing or
    // misplaced one.
    EXPECT_EQ(g_log, expected);
    EXPECT_TRUE(driver->faults().empty()) << driver->faults()[0];
    EXPECT_EQ(driver->axis(1, 0), 45.0) << "the value callback answers the needle's axis";
    EXPECT_STREQ(driver->text(2), "AB");
    EXPECT_EQ(driver->text_result(2), 7.0);
    EXPECT_TRUE(driver->hidden(1));
}

TEST_F(Driver, OlderLayoutCallsNoValueCallback) {
    start(kDescriptorVersion610);
    driver->run_frame(0);
    // The search text matches the needle's and the label's value callbacks but not "needle var
    // callback", which the older layout still calls.
    for (const std::string& line : g_log) EXPECT_EQ(line.find("value callback"), std::string::npos) << line;
    EXPECT_EQ(driver->axis(1, 0), 100.0) << "the variable callback's result is the needle's axis";
}

TEST_F(Driver, RoutinesThatDoNotPassTheirCallOnAreFaults) {
    g_routine_service_shift = 1;
    driver->install();
    ASSERT_FALSE(driver->faults().empty());
    // The shift upsets every routine run at install, so only the first fault is checked.
    EXPECT_EQ(driver->faults()[0], "standard routine 1 called ElementListService2");
    // Restarting puts the shift back to 0 and drops the old faults. Without an install, routine 5
    // is the only one the next frame runs, hence exactly one fault: 4 + 1 = 5.
    start(kDescriptorVersion700);
    g_value_offset = 1;
    driver->run_frame(4);
    ASSERT_EQ(driver->faults().size(), 1u);
    EXPECT_EQ(driver->faults()[0], "frame 4: standard routine 5 passed the value 5 instead of 4");
}

TEST_F(Driver, TextsAreGuardedAndMarkedWhenAsked) {
    g_text_length = 5;  // one past the capacity of 4
    driver->run_frame(0);
    ASSERT_EQ(driver->faults().size(), 1u);
    EXPECT_EQ(driver->faults()[0], "frame 0: element 2 wrote past the end of its text buffer");
    EXPECT_STREQ(driver->text(2), "ABCD") << "cut at its capacity";

    DriverOptions marking;
    marking.mark_unwritten_texts = true;
    marking.cut_texts_at_capacity = false;
    start(kDescriptorVersion700, marking);
    // Cleared after start(), because building the gauge sets the callback again.
    g.label.callback = nullptr;  // nothing writes the text
    driver->run_frame(0);
    // With cutting off, the driver adds no closing zero of its own, so a text nobody wrote can be
    // told from an empty one.
    EXPECT_FALSE(driver->text_terminated(2));
    EXPECT_TRUE(driver->text_guards_intact(2));
}

TEST_F(Driver, ServiceTwoAttachesThePictureRecord) {
    // The size is set before install, during which service 2 hands the picture record to the
    // background element.
    driver->set_picture_size(125, 90);
    driver->install();
    HostPictureRecord* record;
    // The host area is raw storage, so the pointer kept in it is copied out bytewise rather than
    // read through a cast.
    std::memcpy(&record, g.background.host_area, sizeof record);
    ASSERT_EQ(record, &driver->picture_record());
    EXPECT_EQ(record->width, 125);
    EXPECT_EQ(record->height, 90);
    // Four bytes into the record is the address the service accepts; the record's own address,
    // passed next, is a fault.
    driver->service_mouse_prepare(&g.areas[2], &g.descriptor.common, reinterpret_cast<char*>(record) + 4);
    EXPECT_TRUE(driver->faults().empty());
    driver->service_mouse_prepare(&g.areas[2], &g.descriptor.common, record);
    ASSERT_EQ(driver->faults().size(), 1u);
    EXPECT_EQ(driver->faults()[0], "MouseListPrepare was not given the host picture record plus 4 bytes");
}

TEST_F(Driver, ClicksGoThroughTheDescriptorsListThenTheAttachedOnes) {
    // The attached area lies over the descriptor's left-button area (10, 10,
    // 20 x 20) and reaches beyond it: where both hold the point, the
    // descriptor's takes the click.
    static MouseArea attached[2] = {
        MouseArea{MouseAreaWithHandler, {5, 5, 55, 55}, kCursorHand, 0, kMouseLeftSingle, 0, area_handler, 0},
        MouseArea{MouseListEnd, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr, 0}};
    driver->service_mouse_attach(attached, &g.descriptor.common);
    // All three areas hold this point, but only the descriptor's second one takes the right
    // button.
    const GaugeDriver::Click right = driver->click(15, 15, true);
    EXPECT_EQ(right.area, &g.areas[1]);
    EXPECT_EQ(right.index, 1);
    EXPECT_EQ(right.handled, 1u);
    EXPECT_EQ(driver->click(15, 15, false).area, &g.areas[0]) << "the descriptor's list comes first";
    EXPECT_EQ(mouse_area_at(driver->mouse_lists(), 15, 15, kMouseLeftSingle), &g.areas[0])
        << "and so for the hand cursor";
    // The attached box runs from 5 up to 59 and the descriptor's from 10 up to 29, so this point
    // falls to the attached area alone.
    EXPECT_EQ(driver->click(55, 55, false).area, &attached[0]);
    EXPECT_EQ(driver->click(100, 100, false).area, nullptr);
    // The click at 100,100 hit nothing and so left no entry.
    EXPECT_EQ(g_log, (std::vector<std::string>{"click 15,15 right", "click 15,15", "click 55,55"}));
    driver->service_mouse_detach(attached, &g.descriptor.common);
    EXPECT_EQ(driver->click(55, 55, false).area, nullptr);
    EXPECT_TRUE(driver->faults().empty());
}

TEST_F(Driver, AttachRefusesRecordsItCannotServe) {
    struct Case {
        const char* what;
        // Captures nothing and works on the global records, so it must run after build_gauge and
        // before attach.
        void (*spoil)();
        const char* problem;
    };
    const Case cases[] = {
        {"unknown kind", [] { g.needle.header.kind = 9; }, "element 1 has unknown kind 9"},
        {"negative capacity", [] { g.label.text_capacity = -1; }, "element 2 (String): text capacity -1 out of range"},
        {"calibration count", [] { g.needle.calibration_count = 257; }, "element 1 (Needle): calibration count 257 out of range"},
        {"a loop", [] { g.after_needle[0] = &g.needle.header; }, "the element chain loops: element 1 leads back to element 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt for each case, so that only one thing is wrong at a time and the message can be
        // compared in full.
        build_gauge(kDescriptorVersion700);
        c.spoil();
        GaugeDriver fresh(&host);
        std::string problem;
        EXPECT_FALSE(fresh.attach(g.linkage, *g.linkage.gauges[0], &problem));
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
