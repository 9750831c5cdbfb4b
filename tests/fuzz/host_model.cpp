// host_model.cpp - the strict host of the module fuzz targets.
#include "fuzz/host_model.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

void fuzz_fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("fuzz check failed: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

namespace {

// Record offsets of the variable slots and callbacks of every kind.
const KindLayout kLayouts[] = {
    /* StaticImage */ {96, 80, 0, {}, {}, 0, {}},
    /* Needle */ {236, 224, 1, {0x3C}, {0x58}, 1, {0xE0}},
    /* String */ {316, 312, 3, {0x3C, 0x58, 0x74}, {0, 0, 0}, 1, {0x138}},
    /* Slider */ {192, 0, 2, {0x3C, 0x68}, {0x58, 0x84}, 1, {0xAC}},
    /* Icon */ {136, 0, 1, {0x3C}, {0x58}, 0, {}},
    /* MovingImage */ {268, 0, 2, {0x3C, 0x70}, {0x58, 0x8C}, 1, {0xF8}},
    /* Sprite */ {352, 0, 3, {0x3C, 0x64, 0x8C}, {0x58, 0x80, 0xA8}, 3, {0x13C, 0x140, 0x144}},
};

constexpr size_t kStringCallback610 = 0xB4;
constexpr size_t kTextPointer = 0xB8;
constexpr size_t kTextCapacity = 0x124;
constexpr size_t kImageFlags = 0x30;
constexpr size_t kSlotValue = 12;

FuzzHost* host_of() { return &FuzzHost::get(); }

void GAUGE_CALL lookup_var(HostVar* var) {
    ServiceLog& log = host_of()->log;
    ++log.lookups;
    if (log.lookups <= 64) log.lookup_tokens[log.lookups - 1] = var->token;
    var->value = host_of()->value(var->token);
}

void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    ServiceLog& log = host_of()->log;
    ++log.key_events;
    log.last_event = event_id;
    log.last_parameter = parameter;
}

template <int N>
void GAUGE_CALL element_list_service(Element* first) {
    ++host_of()->log.element_list_calls[N];
    host_of()->log.element_list_first = first;
}

template <int N>
void GAUGE_CALL element_list_service_arg(Element* first, uint32_t value) {
    ServiceLog& log = host_of()->log;
    ++log.element_list_calls[N];
    log.element_list_first = first;
    log.element_list_value = value;
    if (N == 2 && host_of()->on_service2) host_of()->on_service2(first);
}

void GAUGE_CALL mouse_list_prepare(MouseArea* list, GaugeDescriptor* gauge, void* host_record) {
    ServiceLog& log = host_of()->log;
    ++log.mouse_prepare;
    log.mouse_list = list;
    log.mouse_gauge = gauge;
    log.mouse_host_record = host_record;
}

void GAUGE_CALL mouse_list_attach(MouseArea* list, GaugeDescriptor* gauge) {
    ++host_of()->log.mouse_attach;
    host_of()->log.mouse_list = list;
    host_of()->log.mouse_gauge = gauge;
}

void GAUGE_CALL mouse_list_detach(MouseArea* list, GaugeDescriptor* gauge) {
    ++host_of()->log.mouse_detach;
    host_of()->log.mouse_list = list;
    host_of()->log.mouse_gauge = gauge;
}

// No module calls any other slot; its arguments are unknown, so stop at once.
template <int Slot>
void GAUGE_CALL forbidden_slot() {
    fuzz_fail("the module called host slot %d, which no module may call", Slot);
}

template <int... Slots>
void fill_traps(HostServices& s, std::integer_sequence<int, Slots...>) {
    ((s.slot[Slots] = &forbidden_slot<Slots>), ...);
}

template <typename Fn>
HostRoutine as_routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

}  // namespace

const KindLayout* kind_layout(uint32_t kind) {
    return kind < sizeof kLayouts / sizeof kLayouts[0] ? &kLayouts[kind] : nullptr;
}

size_t record_size(uint32_t kind, Layout layout) {
    const KindLayout* k = kind_layout(kind);
    if (!k) return 0;
    return layout == Layout::Newer700 ? k->size700 : k->size610;
}

FuzzHost& FuzzHost::get() {
    static FuzzHost host = [] {
        FuzzHost h;
        fill_traps(h.services, std::make_integer_sequence<int, kHostServiceSlots>{});
        HostRoutine* s = h.services.slot;
        s[host_slot::ElementListService1] = as_routine(&element_list_service<1>);
        s[host_slot::ElementListService2] = as_routine(&element_list_service_arg<2>);
        s[host_slot::ElementListService3] = as_routine(&element_list_service<3>);
        s[host_slot::ElementListService4] = as_routine(&element_list_service<4>);
        s[host_slot::ElementListService5] = as_routine(&element_list_service_arg<5>);
        s[host_slot::ElementListService6] = as_routine(&element_list_service<6>);
        s[host_slot::ElementListService7] = as_routine(&element_list_service<7>);
        s[host_slot::MouseListPrepare] = as_routine(&mouse_list_prepare);
        s[host_slot::MouseListAttach] = as_routine(&mouse_list_attach);
        s[host_slot::MouseListDetach] = as_routine(&mouse_list_detach);
        s[host_slot::TriggerKeyEvent] = as_routine(&trigger_key_event);
        s[host_slot::LookupVar] = as_routine(&lookup_var);
        return h;
    }();
    return host;
}

double FuzzHost::value(uint32_t token) const {
    auto it = values.find(token);
    return it == values.end() ? 0.0 : it->second;
}

void TrackedGauge::track(Element* first, Layout layout) {
    layout_ = layout;
    elements_.clear();
    for (Element* e = first; e != nullptr && elements_.size() < 64; e = next_element(e)) {
        TrackedElement t;
        t.element = e;
        t.size = record_size(e->kind, layout);
        FUZZ_CHECK(t.size != 0, "element %zu has kind %u, unknown in its layout", elements_.size(), e->kind);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(e);
        t.load_bytes.assign(bytes, bytes + t.size);
        t.expected = t.load_bytes;
        if (e->kind == String) {
            std::memcpy(&t.capacity, bytes + kTextCapacity, sizeof t.capacity);
            FUZZ_CHECK(t.capacity >= 0 && t.capacity < 4096, "element %zu: text capacity %d",
                       elements_.size(), t.capacity);
            t.text.assign(static_cast<size_t>(t.capacity) + 1 + kTextGuardBytes, kGuardByte);
        }
        elements_.push_back(std::move(t));
    }
}

void TrackedGauge::restore() {
    for (TrackedElement& t : elements_) {
        std::memcpy(t.element, t.load_bytes.data(), t.size);
        t.expected = t.load_bytes;
        if (t.capacity >= 0) {
            std::fill(t.text.begin(), t.text.end(), kGuardByte);
            t.text[0] = '\0';
            const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t.text.data()));
            write_word(t, kTextPointer, address);
        }
    }
}

void TrackedGauge::write_slot_value(TrackedElement& t, size_t slot_offset, double value) {
    uint8_t* record = reinterpret_cast<uint8_t*>(t.element);
    std::memcpy(record + slot_offset + kSlotValue, &value, sizeof value);
    std::memcpy(t.expected.data() + slot_offset + kSlotValue, &value, sizeof value);
}

void TrackedGauge::write_word(TrackedElement& t, size_t offset, uint32_t word) {
    std::memcpy(reinterpret_cast<uint8_t*>(t.element) + offset, &word, sizeof word);
    std::memcpy(t.expected.data() + offset, &word, sizeof word);
}

void TrackedGauge::refresh_slots(TrackedElement& t, const FuzzHost& host) {
    const KindLayout* k = kind_layout(t.element->kind);
    for (int i = 0; i < k->slot_count; ++i) {
        uint32_t token;
        std::memcpy(&token, reinterpret_cast<const uint8_t*>(t.element) + k->slots[i], sizeof token);
        if (token != 0) write_slot_value(t, k->slots[i], host.value(token));
    }
}

void TrackedGauge::call_callbacks(TrackedElement& t, void (*after_each)(TrackedElement&, const char* what)) {
    uint8_t* record = reinterpret_cast<uint8_t*>(t.element);
    const KindLayout* k = kind_layout(t.element->kind);
    for (int i = 0; i < k->slot_count; ++i) {
        if (k->var_callbacks[i] == 0) continue;
        VariableCallback cb;
        std::memcpy(&cb, record + k->var_callbacks[i], sizeof cb);
        if (!cb) continue;
        cb(reinterpret_cast<VarSlot*>(record + k->slots[i]));
        after_each(t, "a variable callback");
    }
    if (layout_ == Layout::Older610) {
        if (t.element->kind == String) {
            StringValueCallback cb;
            std::memcpy(&cb, record + kStringCallback610, sizeof cb);
            if (cb) {
                double first;
                std::memcpy(&first, record + k->slots[0] + kSlotValue, sizeof first);
                cb(first);
                after_each(t, "the string callback");
            }
        }
        return;
    }
    for (int i = 0; i < k->callback_count; ++i) {
        ValueCallback cb;
        std::memcpy(&cb, record + k->callbacks[i], sizeof cb);
        if (!cb) continue;
        cb(t.element);
        after_each(t, "a value callback");
    }
}

void TrackedGauge::check_text(const TrackedElement& t, const char* after) const {
    if (t.capacity < 0) return;
    const size_t index = static_cast<size_t>(&t - elements_.data());
    const size_t room = static_cast<size_t>(t.capacity) + 1;
    for (size_t i = room; i < t.text.size(); ++i)
        FUZZ_CHECK(t.text[i] == kGuardByte, "element %zu: text written past its %d characters and zero (byte %zu) after %s",
                   index, t.capacity, i, after);
    FUZZ_CHECK(std::memchr(t.text.data(), '\0', room) != nullptr,
               "element %zu: text not terminated within %d characters after %s", index, t.capacity, after);
}

void TrackedGauge::check_records(const char* after) const {
    for (size_t n = 0; n < elements_.size(); ++n) {
        const TrackedElement& t = elements_[n];
        const uint8_t* now = reinterpret_cast<const uint8_t*>(t.element);
        const size_t after_flags = kImageFlags + 4;
        const uint32_t flags_now = t.element->image_flags;
        uint32_t flags_expected;
        std::memcpy(&flags_expected, t.expected.data() + kImageFlags, sizeof flags_expected);
        if (std::memcmp(now, t.expected.data(), kImageFlags) == 0 &&
            std::memcmp(now + after_flags, t.expected.data() + after_flags, t.size - after_flags) == 0 &&
            ((flags_now ^ flags_expected) & ~kHiddenFlag) == 0) {
            check_text(t, after);
            continue;
        }
        for (size_t i = 0; i < t.size; ++i) {
            uint8_t mask = 0xFF;
            if (i == kImageFlags + 3) mask = static_cast<uint8_t>(~(kHiddenFlag >> 24));
            FUZZ_CHECK(((now[i] ^ t.expected[i]) & mask) == 0,
                       "element %zu (kind %u): record byte 0x%zx changed from 0x%02x to 0x%02x after %s", n,
                       t.element->kind, i, t.expected[i], now[i], after);
        }
        check_text(t, after);
    }
}
