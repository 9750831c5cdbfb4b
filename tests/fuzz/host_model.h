// host_model.h - the host side of the module fuzz targets.
//
// A strict stand-in for the simulator around a module linked into the fuzz
// program: the test host's service table (support/recording_services.h), ending the
// program on any call to a slot no module may call, with LookupVar
// answering from the token table the fuzzer fills; the panel's driver
// (FuzzDriver) for whole frames, with its text buffers of text_capacity + 1
// bytes followed by guard bytes; and for every element record an image of
// the bytes it must hold (its load-time bytes plus what the host itself
// wrote into it). Records are read through the element-kind table
// (interface/element_kinds.h). After each call into the module the target
// checks the guards, the texts and that the module changed nothing in a
// record but the hidden flag and its text. Any breach aborts with a
// message, which the fuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "interface/element_kinds.h"
#include "interface/host_services.h"
#include "interface/module.h"
#include "support/recording_services.h"
#include "support/test_gauge.h"

[[noreturn]] void fuzz_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_CHECK(cond, ...) \
    do {                      \
        if (!(cond)) fuzz_fail(__VA_ARGS__); \
    } while (0)

// The test host as the fuzz targets use it: reset, failing on forbidden
// slots, attaching no host record of its own, in `imports`.
RecordingServices& fuzz_host(ModuleImportTable& imports);

// What the module asked of the host since the host's call log was last
// cleared, read from that log.
struct ServiceLog {
    int lookups = 0;
    uint32_t first_lookup_token = 0;
    int key_events = 0;
    uint32_t last_event = 0, last_parameter = 0;
    int element_list_calls[8] = {};         // by service number 1..7
    const Element* element_list_first = nullptr;  // last first-element argument
    uint32_t element_list_value = 0;        // last value of services 2 and 5
    int mouse_prepare = 0, mouse_attach = 0, mouse_detach = 0;
    const void* mouse_list = nullptr;
    const void* mouse_gauge = nullptr;
    const void* mouse_host_record = nullptr;
};
ServiceLog service_log();
inline void clear_service_log() { RecordingServices::get().calls.clear(); }

// One fuzzer move: a value for one of `tokens`, or for a token read from the input.
inline void set_chosen_value(ByteReader& in, const uint32_t* tokens, size_t token_count) {
    const size_t which = in.pick(token_count + 1);
    const uint32_t token = which < token_count ? tokens[which] : in.u32();
    RecordingServices::get().values[token] = in.value();
}

// One element as the host tracks it.
struct TrackedElement {
    Element* element = nullptr;
    size_t size = 0;
    std::vector<uint8_t> load_bytes;  // as the module defined the record
    std::vector<uint8_t> expected;    // load bytes plus the host's own writes
    char* text = nullptr;             // the driver's buffer: text_capacity + 1 bytes, then the guard
    size_t text_size = 0;
    int capacity = -1;                // -1: not a text element
};

class TrackedGauge {
public:
    static constexpr size_t kTextGuardBytes = GaugeDriver::kTextGuardBytes;
    static constexpr char kGuardByte = GaugeDriver::kTextGuard;

    // Walks the chain from `first` (at most 64 elements) and records each
    // record's bytes as they are now, which must be the load-time bytes.
    void track(Element* first, RecordLayout layout);

    // Each text element's buffer becomes the driver's.
    void adopt_text_buffers(GaugeDriver& driver);

    // Puts every record back to its load-time bytes and hands each text
    // element its buffer afresh (an empty text, the guard behind it).
    void restore();

    std::vector<TrackedElement>& elements() { return elements_; }
    RecordLayout layout() const { return layout_; }
    ElementView view(const TrackedElement& t) const { return ElementView(t.element, layout_); }

    // Host writes, mirrored into the expected image.
    void write_slot_value(TrackedElement& t, VarSlot& slot, double value);
    void write_pointer(TrackedElement& t, void* field, const void* pointer);
    // What the host's ElementListService2 wrote into the first element's
    // host working area, taken into its expected image.
    void take_host_word();

    // The host's refresh of every non-empty variable slot of `t` from the host's values.
    void refresh_slots(TrackedElement& t);

    // Calls every callback the record carries, as the host does before
    // drawing: variable callbacks, the string callback, the value
    // callbacks (newer layout). `after_each` runs after every call.
    void call_callbacks(TrackedElement& t, void (*after_each)(TrackedElement&, const char* what));

    // Fails unless every record holds its expected bytes (the hidden flag
    // aside) and every text buffer is terminated within its capacity with
    // its guard intact.
    void check_records(const char* after) const;
    void check_text(const TrackedElement& t, const char* after) const;

    // One fuzzer move: the host writes a value into a variable slot of one
    // element, picked from the input; it writes no empty slot.
    void write_chosen_slot(ByteReader& in);

private:
    std::vector<TrackedElement> elements_;
    RecordLayout layout_ = RecordLayout::Newer700;
};

// The panel's driver around a tracked gauge, for whole frames as the panel
// runs them: its refreshes of element slots are mirrored into the expected
// images, and `on_call` is told after every call into the module.
class FuzzDriver : public TestGauge {
public:
    FuzzDriver(ModuleLinkage& linkage, TrackedGauge& tracked)
        : TestGauge(linkage, RecordingServices::get(), test_options(), false), tracked_(tracked) {}
    void (*on_call)(const ModuleCall& call) = nullptr;

protected:
    void refresh_slot(HostVar* slot) override;
    void after_call(const ModuleCall& call) override {
        if (on_call) on_call(call);
    }

private:
    TrackedGauge& tracked_;
};
