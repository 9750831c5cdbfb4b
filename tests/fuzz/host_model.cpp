// host_model.cpp - the strict host of the module fuzz targets.
#include "fuzz/host_model.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Models a strict host for fuzzing gauge modules: it reports failed checks, sums up the logged
// host calls and watches the modules' element records for unexpected writes. Each tracked record
// has an expected copy beside the live one, and each write made here on the host's behalf goes to
// both, so a remaining difference is the module's doing. Tracking comes first, then adopting the
// driver's text buffers, then a restore before each input. A failed check prints one line and
// aborts, which is how the fuzzer notices the input.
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

// The flags word is the one place in a record where a module may make a change, and there only to
// the hidden bit.
constexpr size_t kImageFlags = offsetof(Element, image_flags);

// The field must lie inside the live record; the same offset then finds its twin in the expected
// copy.
size_t offset_in(const TrackedElement& t, const void* field) {
    return static_cast<size_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(t.element));
}

// Element-list service number of a host slot, 0 for any other slot.
int element_list_number(int slot) {
    using namespace host_slot;
    // Order matters here: the position in this array plus one is the service number, so the third
    // entry gives 3.
    const int slots[] = {ElementListService1, ElementListService2, ElementListService3, ElementListService4,
                         ElementListService5, ElementListService6, ElementListService7};
    for (int n = 0; n < 7; ++n)
        if (slots[n] == slot) return n + 1;
    return 0;
}

}  // namespace

// The recorder is a single shared object, so the settings below are made again after every reset,
// and the module's import table is pointed at its services.
RecordingServices& fuzz_host(ModuleImportTable& imports) {
    RecordingServices& host = RecordingServices::get();
    host.reset();
    host.fail_on_forbidden = true;
    host.service2_record = 0;
    imports.services = &host.services;
    return host;
}

// Builds a fresh summary from the recorded calls and leaves the recording itself alone, so calls
// keep adding up until the caller clears them.
ServiceLog service_log() {
    ServiceLog log;
    const RecordingServices& host = RecordingServices::get();
    // Counts taken from an overflowed log could not be relied on, so this ends the run before
    // anything is summed.
    FUZZ_CHECK(!host.calls.overflowed(), "more than %d host calls between checks", CallLog::kLogSize);
    for (const HostCall& c : host.calls) {
        const auto pointer = [&c](int i) { return reinterpret_cast<const void*>(c.args[i]); };
        if (const int n = element_list_number(c.slot)) {
            ++log.element_list_calls[n];
            log.element_list_first = static_cast<const Element*>(pointer(0));
            // The second argument is kept for services 2 and 5 alone; after calls to the others
            // the value stays as it was.
            if (n == 2 || n == 5) log.element_list_value = static_cast<uint32_t>(c.args[1]);
            continue;
        }
        switch (c.slot) {
            case host_slot::LookupVar:
                // The old count is tested before the increment, so three lookups give a count of 3
                // and the token of the first.
                if (log.lookups++ == 0) log.first_lookup_token = static_cast<uint32_t>(c.args[1]);
                break;
            case host_slot::TriggerKeyEvent:
                ++log.key_events;
                log.last_event = static_cast<uint32_t>(c.args[0]);
                log.last_parameter = static_cast<uint32_t>(c.args[1]);
                break;
            case host_slot::MouseListPrepare:
                ++log.mouse_prepare;
                log.mouse_host_record = pointer(2);
                log.mouse_list = pointer(0);
                log.mouse_gauge = pointer(1);
                break;
            case host_slot::MouseListAttach:
            case host_slot::MouseListDetach:
                ++(c.slot == host_slot::MouseListAttach ? log.mouse_attach : log.mouse_detach);
                log.mouse_list = pointer(0);
                log.mouse_gauge = pointer(1);
                break;
            default:
                break;
        }
    }
    return log;
}

void TrackedGauge::track(Element* first, RecordLayout layout) {
    layout_ = layout;
    elements_.clear();
    // The limit of 64 ends the walk even when a damaged chain loops back on itself.
    for (Element* e = first; e != nullptr && elements_.size() < 64; e = next_element(e)) {
        TrackedElement t;
        t.element = e;
        t.size = record_size(e->kind, layout);
        // Size 0 means an unknown kind, and must be caught before the size is used to copy the
        // record.
        FUZZ_CHECK(t.size != 0, "element %zu has kind %u, unknown in its layout", elements_.size(), e->kind);
        FUZZ_CHECK(layout == RecordLayout::Newer700 || kind_fields(e->kind)->older_layout_defines,
                   "element %zu has kind %u, which the older layout does not define", elements_.size(), e->kind);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(e);
        t.load_bytes.assign(bytes, bytes + t.size);
        t.expected = t.load_bytes;
        const ElementView v(e, layout);
        if (v.has_text()) {
            t.capacity = v.text_capacity();
            FUZZ_CHECK(t.capacity >= 0 && t.capacity < 4096, "element %zu: text capacity %d",
                       elements_.size(), t.capacity);
        }
        elements_.push_back(std::move(t));
    }
}

// Buffers are matched to elements by position, so the driver must hold the same chain in the same
// order as the tracked one.
void TrackedGauge::adopt_text_buffers(GaugeDriver& driver) {
    for (size_t n = 0; n < elements_.size(); ++n) {
        TrackedElement& t = elements_[n];
        if (t.capacity < 0) continue;
        FUZZ_CHECK(n < driver.size() && driver.text(n) && driver.text_capacity(n) == t.capacity,
                   "element %zu: the driver has no text buffer of %d characters", n, t.capacity);
        t.text = driver.text(n);
        // Room for the text, its terminating zero and the guard bytes: with a capacity of 4 the
        // guard starts at byte 5.
        t.text_size = static_cast<size_t>(t.capacity) + 1 + kTextGuardBytes;
    }
}

void TrackedGauge::restore() {
    for (TrackedElement& t : elements_) {
        // This also brings back the text pointer from load time, which is why the pointer to the
        // driver's buffer is written again below.
        std::memcpy(t.element, t.load_bytes.data(), t.size);
        t.expected = t.load_bytes;
        if (t.capacity >= 0) {
            FUZZ_CHECK(t.text != nullptr, "a text element without its buffer");
            std::memset(t.text, kGuardByte, t.text_size);
            t.text[0] = '\0';
            write_pointer(t, &view(t).text(), t.text);
        }
    }
}

// Accepts the host's own write into the first element by copying the live word to the expected
// record; without it the next record check would blame the module.
void TrackedGauge::take_host_word() {
    TrackedElement& first = elements_[0];
    const void* word = element_as<StaticImageElement610>(first.element)->host_area;
    std::memcpy(first.expected.data() + offset_in(first, word), word, sizeof(uint32_t));
}

void TrackedGauge::write_slot_value(TrackedElement& t, VarSlot& slot, double value) {
    slot.value = value;
    std::memcpy(t.expected.data() + offset_in(t, &slot.value), &value, sizeof value);
}

void TrackedGauge::write_pointer(TrackedElement& t, void* field, const void* pointer) {
    std::memcpy(field, &pointer, sizeof pointer);
    std::memcpy(t.expected.data() + offset_in(t, field), &pointer, sizeof pointer);
}

void TrackedGauge::refresh_slots(TrackedElement& t) {
    const ElementView v = view(t);
    // A slot with token 0 names no simulation value and keeps what it holds.
    for (int i = 0; i < v.slot_count(); ++i)
        if (v.slot(i).token != 0) write_slot_value(t, v.slot(i), RecordingServices::get().value(v.slot(i).token));
}

// The check runs after every single callback, so a failure names the one that caused it. The
// string callback gets slot 0 as the variable callbacks left it.
void TrackedGauge::call_callbacks(TrackedElement& t, void (*after_each)(TrackedElement&, const char* what)) {
    const ElementView v = view(t);
    for (int i = 0; i < v.slot_count(); ++i) {
        if (const VariableCallback cb = v.var_callback(i)) {
            cb(&v.slot(i));
            after_each(t, "a variable callback");
        }
    }
    if (v.has_text()) {
        if (const StringValueCallback cb = v.string_callback()) {
            cb(v.slot(0).value);
            after_each(t, "the string callback");
        }
    }
    for (int i = 0; i < v.value_callback_count(); ++i) {
        if (const ValueCallback cb = v.value_callback(i)) {
            cb(t.element);
            after_each(t, "a value callback");
        }
    }
}

void TrackedGauge::check_text(const TrackedElement& t, const char* after) const {
    if (t.capacity < 0) return;
    // Found from the address, so the argument must be a member of the tracked list and not a copy.
    const size_t index = static_cast<size_t>(&t - elements_.data());
    const size_t room = static_cast<size_t>(t.capacity) + 1;
    for (size_t i = room; i < t.text_size; ++i)
        FUZZ_CHECK(t.text[i] == kGuardByte, "element %zu: text written past its %d characters and zero (byte %zu) after %s",
                   index, t.capacity, i, after);
    FUZZ_CHECK(std::memchr(t.text, '\0', room) != nullptr,
               "element %zu: text not terminated within %d characters after %s", index, t.capacity, after);
}

void TrackedGauge::check_records(const char* after) const {
    for (size_t n = 0; n < elements_.size(); ++n) {
        const TrackedElement& t = elements_[n];
        const uint8_t* now = reinterpret_cast<const uint8_t*>(t.element);
        const size_t after_flags = kImageFlags + sizeof(uint32_t);
        const uint32_t flags_now = t.element->image_flags;
        uint32_t flags_expected;
        std::memcpy(&flags_expected, t.expected.data() + kImageFlags, sizeof flags_expected);
        // The quick path compares the bytes before the flags, the bytes after them, and the flags
        // without the hidden bit. The byte loop below runs only on a difference, to name the first
        // offending byte.
        if (std::memcmp(now, t.expected.data(), kImageFlags) == 0 &&
            std::memcmp(now + after_flags, t.expected.data() + after_flags, t.size - after_flags) == 0 &&
            ((flags_now ^ flags_expected) & ~kHiddenFlag) == 0) {
            check_text(t, after);
            continue;
        }
        for (size_t i = 0; i < t.size; ++i) {
            uint8_t mask = 0xFF;
            // On a little-endian machine the top byte of the flags word is at offset 3, so the
            // hidden bit is shifted down by 24 to mask it there.
            if (i == kImageFlags + 3) mask = static_cast<uint8_t>(~(kHiddenFlag >> 24));
            FUZZ_CHECK(((now[i] ^ t.expected[i]) & mask) == 0,
                       "element %zu (kind %u): record byte 0x%zx changed from 0x%02x to 0x%02x after %s", n,
                       t.element->kind, i, t.expected[i], now[i], after);
        }
        check_text(t, after);
    }
}

void TrackedGauge::write_chosen_slot(ByteReader& in) {
    TrackedElement& t = elements_[in.pick(elements_.size())];
    const ElementView v = view(t);
    // Slot and value are read before any early return, so the bytes used up do not depend on the
    // element chosen.
    const size_t slot = in.byte();
    const double value = in.value();
    if (v.slot_count() == 0) return;
    // The byte wraps to the slots available: 7 with three slots picks slot 1.
    VarSlot& s = v.slot(static_cast<int>(slot % v.slot_count()));
    if (s.token != 0) write_slot_value(t, s, value);
}

void FuzzDriver::refresh_slot(HostVar* slot) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(slot);
    for (TrackedElement& t : tracked_.elements()) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(t.element);
        // The whole slot must fit inside the record, not just its first byte. Writing through the
        // tracked element keeps the expected copy in step with the driver's refresh.
        if (at >= record && at + sizeof *slot <= record + t.size) {
            tracked_.write_slot_value(t, *slot, RecordingServices::get().value(slot->token));
            return;
        }
    }
    fuzz_fail("the driver refreshed a slot outside every element record");
}
