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

#include "compat/element_view.h"
#include "host/module.h"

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

// --- A host that records nothing on the heap --------------------------------

struct QuietHost {
    HostServices services{};
    int round = 0;
    long calls[kHostServiceSlots] = {};
    long unexpected = 0;
    MouseArea* attached_list = nullptr;
};
QuietHost quiet;

void GAUGE_CALL list_service(Element*) { ++quiet.calls[host_slot::ElementListService1]; }
void GAUGE_CALL list_service_arg(Element*, uint32_t) { ++quiet.calls[host_slot::ElementListService2]; }
void GAUGE_CALL mouse_prepare(MouseArea*, GaugeDescriptor*, void*) { ++quiet.calls[host_slot::MouseListPrepare]; }
void GAUGE_CALL mouse_attach(MouseArea* list, GaugeDescriptor*) {
    ++quiet.calls[host_slot::MouseListAttach];
    quiet.attached_list = list;
}
void GAUGE_CALL mouse_detach(MouseArea*, GaugeDescriptor*) { ++quiet.calls[host_slot::MouseListDetach]; }
void GAUGE_CALL trigger_key_event(uint32_t, uint32_t) { ++quiet.calls[host_slot::TriggerKeyEvent]; }
void GAUGE_CALL lookup_var(HostVar* var) {
    ++quiet.calls[host_slot::LookupVar];
    var->value = value_for(var->token, quiet.round);
}
void GAUGE_CALL unexpected_slot() { ++quiet.unexpected; }

template <typename Fn>
HostRoutine routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

void install_quiet_host() {
    quiet = QuietHost{};
    for (HostRoutine& slot : quiet.services.slot) slot = unexpected_slot;
    for (int s : {host_slot::ElementListService1, host_slot::ElementListService3, host_slot::ElementListService4,
                  host_slot::ElementListService6, host_slot::ElementListService7})
        quiet.services.slot[s] = routine(list_service);
    for (int s : {host_slot::ElementListService2, host_slot::ElementListService5})
        quiet.services.slot[s] = routine(list_service_arg);
    quiet.services.slot[host_slot::MouseListPrepare] = routine(mouse_prepare);
    quiet.services.slot[host_slot::MouseListAttach] = routine(mouse_attach);
    quiet.services.slot[host_slot::MouseListDetach] = routine(mouse_detach);
    quiet.services.slot[host_slot::TriggerKeyEvent] = routine(trigger_key_event);
    quiet.services.slot[host_slot::LookupVar] = routine(lookup_var);
    ImportTable.services = &quiet.services;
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

void add_handlers(const MouseArea* list, std::vector<const MouseArea*>& out) {
    for (int i = 0; list && i < 64 && list[i].kind != MouseListEnd; ++i)
        if (list[i].handler) out.push_back(&list[i]);
}

// What one run saw, kept in place so that recording allocates nothing.
struct RunRecord {
    long callbacks = 0;
    long unterminated_texts = 0;
};

class ModuleDriver {
public:
    explicit ModuleDriver(GaugeDescriptor* gauge) : gauge_(gauge) {
        for (Element* e : element_chain(gauge)) views_.push_back(view_of(e, gauge->version));
        for (ElementView& v : views_) {
            if (!v.text) continue;
            const size_t size = static_cast<size_t>(v.text_capacity) + 1;
            char* buffer = static_cast<char*>(std::calloc(size, 1));  // exactly the room the host gives
            texts_.push_back({buffer, size});
            *v.text = buffer;
        }
        run_standard_routines(gauge, 0);  // lets a module attach its mouse list
        add_handlers(gauge->mouse_areas, handlers_);
        if (quiet.attached_list != gauge->mouse_areas) add_handlers(quiet.attached_list, handlers_);
    }
    ~ModuleDriver() {
        for (const Text& t : texts_) std::free(t.buffer);
    }

    const std::vector<ElementView>& views() const { return views_; }
    size_t handler_count() const { return handlers_.size(); }

    // One host frame: gauge callback, slot refresh, every callback, one click.
    void frame(int round, RunRecord& record) {
        quiet.round = round;
        if (gauge_->gauge_callback) {
            gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
            gauge_->gauge_callback(gauge_, static_cast<uint32_t>(round), 0);
        }
        for (const ElementView& v : views_) {
            for (int i = 0; i < v.var_count; ++i)
                if (v.vars[i]->token != 0) v.vars[i]->value = value_for(v.vars[i]->token, round);
            for (int i = 0; i < v.var_count; ++i) {
                if (!v.var_callbacks[i]) continue;
                v.var_callbacks[i](v.vars[i]);
                ++record.callbacks;
            }
            if (v.string_callback) {
                v.string_callback(v.vars[0]->value);
                ++record.callbacks;
            }
            for (int i = 0; i < v.value_callback_count; ++i) {
                if (!v.value_callbacks[i]) continue;
                v.value_callbacks[i](v.element);
                ++record.callbacks;
            }
        }
        for (const Text& t : texts_)
            if (strnlen(t.buffer, t.size) == t.size) ++record.unterminated_texts;
        if (!handlers_.empty()) {
            const MouseArea* area = handlers_[static_cast<size_t>(round) % handlers_.size()];
            area->handler(nullptr, area->event_flags);
        }
    }

private:
    struct Text {
        char* buffer;
        size_t size;
    };
    GaugeDescriptor* gauge_;
    std::vector<ElementView> views_;
    std::vector<Text> texts_;
    std::vector<const MouseArea*> handlers_;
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
    install_quiet_host();
    GaugeDescriptor* gauge = Linkage.gauges[0];
    ASSERT_NE(gauge, nullptr);
    ModuleDriver driver(gauge);
    ASSERT_FALSE(driver.views().empty());
    for (const ElementView& v : driver.views()) EXPECT_TRUE(v.known) << MODULE_NAME " element kind " << v.element->kind;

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
    EXPECT_EQ(quiet.unexpected, 0) << MODULE_NAME " called a host slot it must not call";
    EXPECT_EQ(record.unterminated_texts, 0) << MODULE_NAME " left a text without its terminating zero";
    EXPECT_GE(record.callbacks, static_cast<long>(rounds)) << "no element callbacks were reached";
    std::printf("%s: %zu elements, %ld callback calls, %zu mouse handlers, %ld host lookups over %d frames\n",
                MODULE_NAME, driver.views().size(), record.callbacks, driver.handler_count(),
                quiet.calls[host_slot::LookupVar], rounds);
}

}  // namespace
