// gps_fuzz.cpp - fuzz target for the GPS dial's logic, linked in.
//
// The fuzzer's bytes are a program of host moves: set a simulation value,
// write an element variable slot, call the needle or the distance callback
// (with or without the host's refresh first), run whole updates as the
// panel does, through its driver (refresh every slot, every callback in
// chain order, routine 5), call a standard routine, call module_init /
// module_deinit. Values are raw 64-bit patterns
// or edge values (fuzz_input.h).
//
// After every call the target checks: the text stays inside its buffer and
// is terminated; records change only in the hidden flags and the text;
// each callback sets its own element's hidden flag from the distance and
// no other; the needle looks up the heading once and nothing else; the
// results follow the needle's wrap and the distance's conversion and limit;
// between 9.95 and 10 miles the text is "  10", and a NaN distance leaves
// the text as it was; each standard routine
// calls its services with the first element, the list and the descriptor.
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_model.h"
#include "gps/tovik.h"

namespace {

const uint32_t kTokens[] = {gps::token::reference_heading, gps::token::waypoint_bearing,
                            gps::token::gps_distance, gps::token::readout_third_var};
constexpr size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];
constexpr int kMaxMovesPerInput = 4096;

namespace element = gps::element;  // the dial's element indices

TrackedGauge gauge;
HostVar heading_at_load;

// The panel's driver, for whole updates; it attaches its host picture
// record (the dial's 125 by 125) to the first element in service 2.
FuzzDriver* driver = nullptr;

TrackedElement& tracked(element::Index i) { return gauge.elements()[i]; }

bool hidden(element::Index i) { return (tracked(i).element->image_flags & kHiddenFlag) != 0; }

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// What the host sees of the distance: zero (or not a number) hides both.
bool distance_hides() {
    const double d = gps::distance_readout.vars[0].value;
    return !(d < 0.0 || d > 0.0);
}

void check_own_flag(element::Index own, element::Index other, bool other_was_hidden, const char* what) {
    FUZZ_CHECK(hidden(own) == distance_hides(), "%s: hidden flag %d with distance %.17g", what, hidden(own),
               gps::distance_readout.vars[0].value);
    FUZZ_CHECK(hidden(other) == other_was_hidden, "%s changed the other element's hidden flag", what);
}

// What the needle callback must have done, given the bearing it read and
// the readout's flag before it.
void check_needle(double bearing, double result, bool readout_hidden) {
    const RecordingServices& host = RecordingServices::get();
    const ServiceLog log = service_log();
    FUZZ_CHECK(log.lookups == 1 && log.first_lookup_token == gps::token::reference_heading,
               "the needle callback made %d lookups", log.lookups);
    FUZZ_CHECK(log.key_events == 0, "the needle callback sent an event");
    double expected = bearing - host.value(gps::token::reference_heading);
    if (expected < 0) expected += 360.0;
    FUZZ_CHECK(same_value(result, expected), "needle: bearing %.17g heading %.17g gave %.17g", bearing,
               host.value(gps::token::reference_heading), result);
    check_own_flag(element::bearing_needle, element::distance_readout, readout_hidden, "the needle callback");
    gauge.check_records("the needle callback");
    clear_service_log();
}

void call_needle(bool refresh) {
    if (refresh) gauge.refresh_slots(tracked(element::bearing_needle));
    clear_service_log();
    const bool readout_hidden = hidden(element::distance_readout);
    const double bearing = gps::bearing_needle.var.value;
    const double result = gps::bearing_needle.var_callback(&gps::bearing_needle.var);
    check_needle(bearing, result, readout_hidden);
}

// What the distance callback must have done, given the distance it got,
// the text and the needle's flag before it.
void check_distance(double metres, double result, const char* text_before, bool needle_hidden) {
    TrackedElement& t = tracked(element::distance_readout);
    FUZZ_CHECK(service_log().lookups == 0 && service_log().key_events == 0, "the distance callback called the host");
    gauge.check_text(t, "the distance callback");
    double miles = metres / gps::kMetresPerNauticalMile;
    if (miles > 9999) miles = 9999;
    FUZZ_CHECK(same_value(result, miles), "distance %.17g m gave %.17g", metres, result);
    const char* text = t.text;
    if (miles >= 10.0)
        FUZZ_CHECK(std::strlen(text) == 4, "distance %.17g m: text \"%s\"", metres, text);
    else if (miles < 9.95)
        FUZZ_CHECK(text[0] == ' ', "distance %.17g m: text \"%s\"", metres, text);
    else if (miles >= 9.95)
        FUZZ_CHECK(std::strcmp(text, "  10") == 0, "distance %.17g m (%.17g NM): text \"%s\"", metres, miles, text);
    else
        FUZZ_CHECK(std::memcmp(text_before, text, 5) == 0,
                   "distance %.17g m (%.17g NM) rewrote the text", metres, miles);
    check_own_flag(element::distance_readout, element::bearing_needle, needle_hidden, "the distance callback");
    gauge.check_records("the distance callback");
    clear_service_log();
}

void call_distance(bool refresh) {
    TrackedElement& t = tracked(element::distance_readout);
    if (refresh) gauge.refresh_slots(t);
    clear_service_log();
    const bool needle_hidden = hidden(element::bearing_needle);
    char text_before[5];
    std::memcpy(text_before, t.text, sizeof text_before);
    const double metres = gps::distance_readout.vars[0].value;
    const double result = gps::distance_readout.string_callback(metres);
    check_distance(metres, result, text_before, needle_hidden);
}

// The flags and the text as they were before the driver's next call.
struct BeforeCall {
    bool needle_hidden, readout_hidden;
    char text[5];
} before;

void remember_before() {
    before.needle_hidden = hidden(element::bearing_needle);
    before.readout_hidden = hidden(element::distance_readout);
    std::memcpy(before.text, tracked(element::distance_readout).text, sizeof before.text);
}

// Told after every call the driver makes in an update.
void check_update_call(const ModuleCall& call) {
    switch (call.what) {
        case ModuleCall::VariableCallback:
            FUZZ_CHECK(call.element == element::bearing_needle, "a variable callback on element %d", call.element);
            check_needle(gps::bearing_needle.var.value, call.result, before.readout_hidden);
            break;
        case ModuleCall::StringCallback:
            FUZZ_CHECK(call.element == element::distance_readout, "a string callback on element %d", call.element);
            check_distance(gps::distance_readout.vars[0].value, call.result, before.text, before.needle_hidden);
            break;
        case ModuleCall::Routine: {
            const ServiceLog log = service_log();
            FUZZ_CHECK(call.number == 5 && log.element_list_calls[5] == 1 &&
                           log.element_list_first == tracked(element::dial_face).element &&
                           log.element_list_value == static_cast<uint32_t>(driver->frames() - 1),
                       "the update's standard routine %d did not pass its call on", call.number);
            FUZZ_CHECK(log.lookups == 0 && log.key_events == 0 && log.mouse_prepare == 0 && log.mouse_attach == 0 &&
                           log.mouse_detach == 0,
                       "standard routine 5 called another service");
            clear_service_log();
            break;
        }
        default:
            FUZZ_CHECK(false, "the dial's update made a call of kind %d", static_cast<int>(call.what));
    }
    remember_before();
}

// One update as the panel runs it (the driver): every slot refreshed, the
// needle's and the distance's callbacks, routine 5.
void host_update() {
    clear_service_log();
    remember_before();
    driver->frame();
}

void take_host_record(Element* first) {
    FUZZ_CHECK(first == tracked(element::dial_face).element, "service 2 got another element than the first");
    gauge.take_host_word();
}

void standard_routine(ByteReader& in) {
    clear_service_log();
    const int n = 1 + static_cast<int>(in.pick(7));
    const uint32_t value = in.u32();
    call_standard_routine(gps::tovik.routines, n, value);
    const ServiceLog log = service_log();
    FUZZ_CHECK(log.element_list_calls[n] == 1 && log.element_list_first == tracked(element::dial_face).element,
               "standard routine %d did not pass the first element to its service", n);
    if (n == 2 || n == 5)
        FUZZ_CHECK(log.element_list_value == value, "standard routine %d passed 0x%x for 0x%x", n,
                   log.element_list_value, value);
    const bool registers = n == 2, removes = n == 7;
    FUZZ_CHECK(log.mouse_prepare == registers && log.mouse_attach == registers && log.mouse_detach == removes,
               "standard routine %d: mouse services %d %d %d", n, log.mouse_prepare, log.mouse_attach,
               log.mouse_detach);
    if (registers || removes)
        FUZZ_CHECK(log.mouse_list == gps::mouse_areas && log.mouse_gauge == &gps::tovik,
                   "standard routine %d: wrong mouse list or descriptor", n);
    if (registers)
        FUZZ_CHECK(log.mouse_host_record == reinterpret_cast<const uint8_t*>(&driver->driver().picture_record()) + 4,
                   "standard routine 2 passed %p, not 4 bytes into the host record", log.mouse_host_record);
    FUZZ_CHECK(log.lookups == 0 && log.key_events == 0, "standard routine %d looked up or sent", n);
    clear_service_log();
}

void start_input() {
    static bool tracked_once = false;
    if (!tracked_once) {
        fuzz_host(ImportTable);
        driver = new FuzzDriver(Linkage, gauge);
        FUZZ_CHECK(driver->ok(), "the driver refused the gauge: %s", driver->problem().c_str());
        driver->driver().set_picture_size(125, 125);
        driver->on_call = check_update_call;
        gauge.track(gps::gauge_element_list[0], RecordLayout::Older610);
        FUZZ_CHECK(gauge.elements().size() == 4, "chain of %zu elements", gauge.elements().size());
        gauge.adopt_text_buffers(driver->driver());
        heading_at_load = gps::reference_heading;
        tracked_once = true;
    }
    gauge.restore();
    gps::reference_heading = heading_at_load;
    RecordingServices& host = fuzz_host(ImportTable);
    host.driver = &driver->driver();
    host.on_element_list_service2 = take_host_record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_input();
    ByteReader in(data, size);
    for (int move = 0; move < kMaxMovesPerInput && !in.done(); ++move) {
        switch (in.byte() % 7) {
            case 0: set_chosen_value(in, kTokens, kTokenCount); break;
            case 1: gauge.write_chosen_slot(in); break;
            case 2: call_needle(in.byte() & 1); break;
            case 3: call_distance(in.byte() & 1); break;
            case 4: host_update(); break;
            case 5: standard_routine(in); break;
            default:
                Linkage.module_init();
                Linkage.module_deinit();
                FUZZ_CHECK(service_log().lookups == 0 && service_log().key_events == 0 &&
                               service_log().element_list_calls[2] == 0,
                           "module_init or module_deinit called the host");
                break;
        }
        gauge.check_records("a host move");
    }
    return 0;
}
