// A module driven the way the host drives it - routines, gauge callback,
// every callback of every element, mouse handlers - over many values,
// NaN and extremes included, must not touch the heap or start a thread.
// Allocations are counted with the AddressSanitizer allocator hooks, which
// see malloc, calloc, realloc and operator new alike. Built once per module
// (each defines its own Linkage and ImportTable); MODULE_NAME names it and
// FRAME_PATH_SUITE names its test suite.
#include <dirent.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/element_kinds.h"
#include "interface/module.h"
#include "support/test_gauge.h"

#ifndef __SANITIZE_ADDRESS__
#error "the allocation count needs AddressSanitizer's allocator hooks"
#endif

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

extern "C" ModuleLinkage Linkage;
extern "C" ModuleImportTable ImportTable;

namespace {

// --- Allocation counting --------------------------------------------------

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

void on_malloc(const volatile void*, size_t) {
    if (counting) ++allocations;
}
void on_free(const volatile void* p) {
    if (counting && p) ++releases;
}

// Counts the allocations and releases made between start() and stop().
class AllocationCount {
public:
    AllocationCount() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
        EXPECT_TRUE(installed) << "allocator hooks not installed";
    }
    void start() {
        allocations = 0;
        releases = 0;
        counting = true;
    }
    void stop() { counting = false; }
};

int thread_count() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(d)) n += entry->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// --- Host values ----------------------------------------------------------

const double kValues[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.001, 9.949, 9.95, 9.96, 10.0, 99.95, 109.99, 110.0,
    359.5, 360.0, -360.0, 720.25, 4000.0 / 0.48828, 18427.0, 18521.7592592593, 1852.0e4,
    99999.0, -99999.0, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 1e15, -1e15,
    1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// Each token walks the table at its own stride, so rounds mix the values.
double value_for(uint32_t token, int round) {
    return kValues[(static_cast<uint64_t>(round) * (1 + token % 7) + token * 13) % kValueCount];
}

// --- The host: the test host, whose call log and driver allocate nothing ---

int g_round = 0;
double answer(uint32_t token) { return value_for(token, g_round); }

RecordingServices& install_host() {
    RecordingServices& host = RecordingServices::get();
    host.reset();
    host.answer = answer;
    ImportTable.services = &host.services;
    return host;
}

// --- Driving the module -------------------------------------------------------

void run_standard_routines(GaugeDescriptor* gauge, uint32_t value) {
    const StandardRoutines& r = gauge->routines;
    r.routine1();
    r.routine2(value);
    r.routine3();
    r.routine4();
    r.routine5(value);
    r.routine6();
    r.routine7();
}

// What one run saw, kept in place so that recording allocates nothing.
struct RunRecord {
    long callbacks = 0;
    long unterminated_texts = 0;
};

// The panel's driver around the linked module; it counts the element
// callbacks it makes. Texts get the driver's buffers of text_capacity + 1
// bytes and guard bytes, kept from frame to frame and never cut.
class ModuleDriver : public TestGauge {
public:
    ModuleDriver() : TestGauge(Linkage, RecordingServices::get(), test_options(), false) {
        install();  // lets a module attach its mouse list
        handlers_ = handler_areas();
    }

    size_t handler_count() const { return handlers_.size(); }

    // One host frame: another gauge service, the panel's frame, one click
    // on a handler with no click point.
    void frame(int round, RunRecord& record) {
        g_round = round;
        record_ = &record;
        GaugeDescriptor& g = driver().gauge();
        if (g.gauge_callback) g.gauge_callback(&g, static_cast<uint32_t>(round), 0);
        TestGauge::frame();
        for (int i = 0; i < element_count(); ++i)
            if (driver().text(i) && !driver().text_terminated(i)) ++record.unterminated_texts;
        if (!handlers_.empty()) {
            const MouseArea* area = handlers_[static_cast<size_t>(round) % handlers_.size()];
            area->handler(nullptr, area->event_flags);
        }
    }

protected:
    void after_call(const ModuleCall& call) override {
        const bool element_callback = call.what == ModuleCall::VariableCallback ||
                                      call.what == ModuleCall::StringCallback || call.what == ModuleCall::ValueCallback;
        if (element_callback && record_) ++record_->callbacks;
    }

private:
    std::vector<const MouseArea*> handlers_;
    RunRecord* record_ = nullptr;
};

TEST(FRAME_PATH_SUITE, TheCountSeesEveryKindOfAllocation) {
    AllocationCount count;
    volatile size_t n = 100;
    count.start();
    void* volatile p = std::malloc(n);
    std::free(p);
    { std::vector<int> v(n); }
    { std::string s(n, 'x'); }
    count.stop();
    EXPECT_GE(allocations.load(), 3);
    EXPECT_GE(releases.load(), 3);
}

TEST(FRAME_PATH_SUITE, NoAllocationAndNoThreadInAnyRoutineOrCallback) {
    RecordingServices& host = install_host();
    GaugeDescriptor* gauge = Linkage.gauges[0];
    ASSERT_NE(gauge, nullptr);
    ModuleDriver driver;
    ASSERT_TRUE(driver.ok()) << driver.problem();
    ASSERT_GT(driver.element_count(), 0);
    const RecordLayout layout = record_layout(*gauge);
    for (int i = 0; i < driver.element_count(); ++i) {
        const KindFields* kind = kind_fields(driver.element(i)->kind);
        EXPECT_TRUE(kind && (layout == RecordLayout::Newer700 || kind->older_layout_defines))
            << MODULE_NAME " element kind " << driver.element(i)->kind;
    }

    AllocationCount count;
    RunRecord record;
    const int rounds = 4 * kValueCount;
    const int threads_before = thread_count();
    count.start();
    Linkage.module_init();
    for (int round = 0; round < rounds; ++round) {
        driver.frame(round, record);
        if (round % 8 == 0) run_standard_routines(gauge, static_cast<uint32_t>(round));
    }
    Linkage.module_deinit();
    count.stop();

    EXPECT_EQ(allocations.load(), 0) << MODULE_NAME " allocated on the heap";
    EXPECT_EQ(releases.load(), 0) << MODULE_NAME " freed heap memory";
    EXPECT_EQ(thread_count(), threads_before) << MODULE_NAME " started a thread";
    EXPECT_EQ(host.unexpected_calls(), 0) << MODULE_NAME " called a host slot it must not call";
    EXPECT_EQ(record.unterminated_texts, 0) << MODULE_NAME " left a text without its terminating zero";
    EXPECT_EQ(driver.text_problem(), "") << MODULE_NAME;
    EXPECT_GE(record.callbacks, static_cast<long>(rounds)) << "no element callbacks were reached";
    std::printf("%s: %d elements, %ld callback calls, %zu mouse handlers, %d host lookups over %d frames\n",
                MODULE_NAME, driver.element_count(), record.callbacks, driver.handler_count(),
                host.count(host_slot::LookupVar), rounds);
}

}  // namespace
