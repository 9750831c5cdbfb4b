// gauge_driver.h - how a host drives a gauge module, in one place.
//
// GaugeDriver runs the protocol between a host and a gauge module's
// records; it is portable (no Windows call), so the panel, the tests and a
// page in a browser drive a module the same way. The host around it loads
// the module, owns the service table and answers LookupVar and
// TriggerKeyEvent; it passes the element-list and mouse-list services on to
// the driver (service_element_list and the service_mouse_* functions).
//
// The order of calls, as a simulator makes them:
//   install:   module_init, standard routine 1, routine 2 (value 0),
//              routine 3, routine 4
//   per frame: (the host's queued mouse clicks), the gauge callback with
//              service 10 (when the descriptor has one), then every variable
//              slot of every element refreshed (a callback may read another
//              element's slots), then for every element in chain order,
//              hidden ones too, its variable callbacks, its string callback
//              and its value callbacks; each String element writes into a
//              buffer of text_capacity + 1 bytes followed by guard bytes.
//              Then the host takes what it draws (frame_drawn) and routine 5
//              is called with the frame number.
//   uninstall: routine 6, routine 7, module_deinit
// Each routine must pass its call on to its element-list service with the
// gauge's first element (routines 2 and 5 also with their value unchanged);
// anything else is recorded as a fault, as is a text written past its
// buffer and any misuse of the mouse-list services.
//
// Where a kind keeps its slots and callbacks comes from interface/element_kinds.h;
// the driver walks the chain once (walk_chain: loops and chains past 4096
// elements are refused).
//
// ElementListService2 stores, in the first word of the first element's host
// working area, the address of the host's picture record for the gauge:
// bytes 4 to 11 of it hold the gauge picture's width and height.
// MouseListPrepare must receive that address plus 4. A module attaches its
// own mouse-area list with MouseListAttach and removes it with
// MouseListDetach (before ElementListService7); clicks go through the
// descriptor's list (newer layout) and every attached list, in that order.
//
//   struct MyHost : DriverHooks {
//       void refresh_slot(HostVar* slot) override { slot->value = value_of(slot->token); }
//   } host;
//   GaugeDriver driver(&host);
//   if (!driver.attach(*linkage, &problem)) ...;
//   driver.set_picture_size(width, height);
//   driver.install();
//   for (int f = 0; ...; ++f) { driver.run_frame(f); ... driver.text(i) ... driver.axis(i, 0) ... }
//   driver.uninstall();
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interface/element_kinds.h"
#include "interface/module.h"
#include "engine/chain.h"

// One call into the module, as the driver tells its host after it returns.
struct ModuleCall {
    enum What : uint8_t {
        ModuleInit,
        ModuleDeinit,
        Routine,           // number: the standard routine, 1 to 7
        GaugeCallback,     // number: the service id
        VariableCallback,  // element: its index; number: the slot
        StringCallback,    // element: its index
        ValueCallback,     // element: its index; number: which of its value callbacks
        MouseHandler,      // number: the area's index in its list
    };
    What what;
    int number;
    int element;    // -1 where no element is concerned
    double result;  // the element callbacks' result
};

// What the driver asks of the host around it.
class DriverHooks {
public:
    virtual ~DriverHooks() = default;
    // The current value of a non-empty element slot, written into it as
    // LookupVar would write it.
    virtual void refresh_slot(HostVar* slot) = 0;
    // After every call into the module: where a host checks more (record
    // bytes, memory, the service log).
    virtual void after_call(const ModuleCall& call) { (void)call; }
    // Before every call into the module (result not yet known): where a
    // host starts a watchdog on it.
    virtual void before_call(const ModuleCall& call) { (void)call; }
    // In each frame after every callback and before routine 5: the state a
    // host draws (hidden flags, axes, texts) is complete.
    virtual void frame_drawn(int frame) { (void)frame; }
};

// The record ElementListService2 attaches to the first element.
struct HostPictureRecord {
    uint32_t bitmap_id;
    int32_t width;
    int32_t height;
    uint32_t reserved;
};

struct DriverOptions {
    // Before each text callback the text area is filled with kUnwrittenText
    // (no zero), so that a callback that writes nothing shows. A simulator
    // keeps the text of the frame before, which the GPS dial relies on.
    bool mark_unwritten_texts = false;
    // Cut a text at its capacity after its callbacks, as the panel draws it.
    bool cut_texts_at_capacity = true;
};

class GaugeDriver {
public:
    static constexpr int kTextGuardBytes = 32;
    static constexpr char kTextGuard = static_cast<char>(0xA5);
    static constexpr char kUnwrittenText = 'x';
    static constexpr int kMaxTextCapacity = 4096;
    static constexpr int kMaxFaults = 100;

    explicit GaugeDriver(DriverHooks* host, DriverOptions options = {}) : host_(host), options_(options) {}
    GaugeDriver(const GaugeDriver&) = delete;
    GaugeDriver& operator=(const GaugeDriver&) = delete;

    // Takes `gauge` (one of the descriptors `linkage` lists: the one a
    // panel.cfg line names) and walks its chain, checking every record: a known kind, the
    // record (and a needle's calibration table) readable, a text capacity
    // of 0 to 4096. False with *problem ("element N (Kind): ...") on the
    // first failure. `readable` (when given) says whether bytes at an
    // address may be read: the panel passes "inside the module's image".
    // `check` (when given) runs for each element after its kind and record
    // size are checked and before its kind's fields are: the panel loads the
    // element's pictures there.
    using ElementCheck = std::function<bool(size_t index, const ElementView& view, std::string* problem)>;
    bool attach(ModuleLinkage& linkage, GaugeDescriptor& gauge, std::string* problem, const ReadableTest& readable = nullptr,
                const ElementCheck& check = nullptr);
    // The gauge picture's size, for the host picture record of service 2.
    void set_picture_size(int width, int height);

    void install();
    // One frame as above; `frame` is routine 5's value and names the frame in faults.
    void run_frame(int frame);
    // A click at gauge point (x, y), through the mouse-area lists in order:
    // the area it went to (null when none takes it), that area's index in
    // its list and its handler's result.
    struct Click {
        const MouseArea* area = nullptr;
        int index = -1;
        uint32_t handled = 0;
    };
    Click click(int x, int y, bool right_button);
    void uninstall();
    bool installed() const { return installed_; }

    // The gauge and its chain.
    GaugeDescriptor& gauge() const { return *gauge_; }
    ModuleLinkage& linkage() const { return *linkage_; }
    RecordLayout layout() const { return layout_; }
    const std::vector<Element*>& chain() const { return chain_; }
    size_t size() const { return chain_.size(); }
    ElementView view(size_t element) const { return ElementView(chain_[element], layout_); }
    bool hidden(size_t element) const { return (chain_[element]->image_flags & kHiddenFlag) != 0; }
    // The descriptor's mouse-area list (newer layout) and every attached one.
    std::vector<const MouseArea*> mouse_lists() const;
    const HostPictureRecord& picture_record() const { return picture_record_; }

    // The last frame's results. axis: a picture kind's value of axis 0 to 2
    // (element_kinds.h), before any placement. text: a String element's
    // buffer (text_capacity + 1 bytes, zero-terminated when cut), null for
    // other kinds. text_result: the last result of its callbacks.
    double axis(size_t element, int axis) const { return results_[element].axis[axis]; }
    const char* text(size_t element) const;
    char* text(size_t element) { return const_cast<char*>(static_cast<const GaugeDriver*>(this)->text(element)); }
    int text_capacity(size_t element) const { return results_[element].capacity; }
    double text_result(size_t element) const { return results_[element].text_result; }
    // Whether the text had its zero within text_capacity + 1 bytes and its
    // guard bytes intact after its callbacks in the last frame.
    bool text_terminated(size_t element) const { return results_[element].terminated; }
    bool text_guards_intact(size_t element) const;

    // Problems found in the module's behaviour, "frame N: " first once frames run.
    const std::vector<std::string>& faults() const { return faults_; }
    void fault(const std::string& what);

    // The services a host passes on (from its service table).
    void service_element_list(int number, Element* first, uint32_t value);
    void service_mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4);
    void service_mouse_attach(MouseArea* list, GaugeDescriptor* gauge);
    void service_mouse_detach(MouseArea* list, GaugeDescriptor* gauge);

private:
    struct Results {
        double axis[kMaxKindSlots] = {0, 0, 0};
        double text_result = 0;
        size_t text_buffer = 0;  // index + 1 into texts_, 0: none
        int capacity = -1;
        bool terminated = true;
    };
    struct ServiceCall {
        int number;
        Element* first;
        uint32_t value;
    };

    void call_routine(int number, uint32_t value);
    void refresh_slots(size_t element);
    void run_callbacks(size_t element);
    void telling(ModuleCall::What what, int number, int element);
    void told(ModuleCall::What what, int number, int element, double result = 0.0);
    bool can_read(const void* p, size_t bytes) const { return !readable_ || readable_(p, bytes); }
    Click click_list(const MouseArea* list, int x, int y, uint32_t button);

    DriverHooks* host_;
    DriverOptions options_;
    ReadableTest readable_;
    ModuleLinkage* linkage_ = nullptr;
    GaugeDescriptor* gauge_ = nullptr;
    RecordLayout layout_ = RecordLayout::Newer700;
    std::vector<Element*> chain_;
    std::vector<Results> results_;
    std::vector<std::vector<char>> texts_;
    HostPictureRecord picture_record_{};
    std::vector<MouseArea*> attached_lists_;
    // The element-list services called since the last routine began; the
    // first kMaxServiceCalls kept, all counted. No allocation in a frame.
    static constexpr int kMaxServiceCalls = 16;
    ServiceCall service_calls_[kMaxServiceCalls] = {};
    int service_call_count_ = 0;
    int frame_ = -1;
    bool installed_ = false;
    std::vector<std::string> faults_;
};

// A descriptor's name (at most 64 characters read): the name the table of
// gauges with display modes knows it by and messages give it.
std::string descriptor_name(const GaugeDescriptor& gauge);
