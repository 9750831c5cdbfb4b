// host_model.h - the host side of the module fuzz targets.
//
// A strict stand-in for the simulator around a module linked into the fuzz
// program: a service table whose LookupVar answers from a token table the
// fuzzer fills, text buffers of text_capacity + 1 bytes followed by guard
// bytes, and for every element record an image of the bytes it must hold
// (its load-time bytes plus what the host itself wrote into it). After each
// call into the module the target checks the guards, the texts and that the
// module changed nothing in a record but the hidden flag and its text. Any
// breach, and any call to a host slot that no module may call, aborts with
// a message, which the fuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "host/element.h"
#include "host/host_services.h"
#include "host/module.h"

[[noreturn]] void fuzz_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_CHECK(cond, ...) \
    do {                      \
        if (!(cond)) fuzz_fail(__VA_ARGS__); \
    } while (0)

enum class Layout { Newer700, Older610 };

// Where a kind keeps its variable slots and callbacks, by record offset.
struct KindLayout {
    size_t size700;
    size_t size610;            // 0: the kind does not exist in the older layout
    int slot_count;
    size_t slots[3];
    size_t var_callbacks[3];   // VariableCallback after each slot, 0 where there is none
    int callback_count;
    size_t callbacks[3];       // ValueCallbacks (newer layout only)
};
const KindLayout* kind_layout(uint32_t kind);
size_t record_size(uint32_t kind, Layout layout);

// What the module asked of the host since the last clear().
struct ServiceLog {
    int lookups = 0;
    uint32_t lookup_tokens[64] = {};  // the first 64 looked up
    int key_events = 0;
    uint32_t last_event = 0, last_parameter = 0;
    int element_list_calls[8] = {};        // by service number 1..7
    Element* element_list_first = nullptr; // last first-element argument
    uint32_t element_list_value = 0;       // last value of services 2 and 5
    int mouse_prepare = 0, mouse_attach = 0, mouse_detach = 0;
    const void* mouse_list = nullptr;
    const void* mouse_gauge = nullptr;
    const void* mouse_host_record = nullptr;
    void clear() { *this = ServiceLog{}; }
};

class FuzzHost {
public:
    static FuzzHost& get();

    HostServices services{};
    std::map<uint32_t, double> values;  // the simulation, by token
    ServiceLog log;
    // Called inside ElementListService2, e.g. to attach a host record.
    void (*on_service2)(Element* first) = nullptr;

    double value(uint32_t token) const;

    // One fuzzer move: a value for one of `tokens`, or for a token read from the input.
    void set_value(ByteReader& in, const uint32_t* tokens, size_t token_count) {
        const size_t which = in.pick(token_count + 1);
        const uint32_t token = which < token_count ? tokens[which] : in.u32();
        values[token] = in.value();
    }
};

// One element as the host tracks it.
struct TrackedElement {
    Element* element = nullptr;
    size_t size = 0;
    std::vector<uint8_t> load_bytes;  // as the module defined the record
    std::vector<uint8_t> expected;    // load bytes plus the host's own writes
    std::vector<char> text;           // text_capacity + 1 bytes, then the guard
    int capacity = -1;                // -1: not a String element
};

class TrackedGauge {
public:
    // Walks the chain from `first` (at most 64 elements) and records each
    // record's bytes as they are now, which must be the load-time bytes.
    void track(Element* first, Layout layout);

    // Puts every record back to its load-time bytes and hands each String
    // element a fresh text buffer.
    void restore();

    std::vector<TrackedElement>& elements() { return elements_; }
    Layout layout() const { return layout_; }

    // Host writes, mirrored into the expected image.
    void write_slot_value(TrackedElement& t, size_t slot_offset, double value);
    void write_word(TrackedElement& t, size_t offset, uint32_t word);

    // The host's refresh of every non-empty variable slot of `t` from `host`.
    void refresh_slots(TrackedElement& t, const FuzzHost& host);

    // Calls every callback the record carries, as the host does before
    // drawing: variable callbacks, the string callback (older layout), the
    // value callbacks (newer layout). `after_each` runs after every call.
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
    Layout layout_ = Layout::Newer700;
};

constexpr size_t kTextGuardBytes = 16;
constexpr char kGuardByte = static_cast<char>(0xA5);

inline void TrackedGauge::write_chosen_slot(ByteReader& in) {
    TrackedElement& t = elements_[in.pick(elements_.size())];
    const KindLayout* k = kind_layout(t.element->kind);
    const size_t slot = in.byte();
    const double v = in.value();
    if (k->slot_count == 0) return;
    const size_t offset = k->slots[slot % k->slot_count];
    uint32_t token;
    std::memcpy(&token, reinterpret_cast<uint8_t*>(t.element) + offset, sizeof token);
    if (token != 0) write_slot_value(t, offset, v);
}
