// hud_fuzz.cpp - fuzz target for the HUD module's logic, linked in.
//
// The fuzzer's bytes are a program of host moves: set a simulation value,
// write a value into an element's variable slot, call the gauge callback
// with any service id, call one element's callbacks, run whole frames as
// the panel does, through its driver (service 10, refresh every slot, every
// callback of every element in chain order, routine 5), click a mouse
// area, call a standard routine.
// Values are raw 64-bit patterns or edge values (fuzz_input.h).
//
// After every call the target checks what the HUD promises whatever the
// values: texts stay inside their buffers and are terminated, records
// change only in their hidden flag, state bytes stay in their ranges, no
// callback looks up a variable, the one event is 0x101F5 with 110, moving
// images stay within their ranges (for inputs of flight magnitude), a service other than 10 changes
// nothing, mode 0 shows only the background, the clicks move the mode as
// the controls define.
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_model.h"
#include "hud/catalogue.h"
#include "hud/hud_vars.h"

// The module's exported record, through which a host finds the gauge.
extern "C" ModuleLinkage Linkage;

namespace {

// Every token the HUD reads, standalone or inside its elements.
const uint32_t kTokens[] = {
    token::nav_course, token::pitch, token::bank, token::heading, token::vor_nav_flag, token::ils_nav_flag,
    token::mach_raw, token::wind_speed, token::ground_flag, token::bearing_pointer_flag, token::airspeed,
    token::ground_speed, token::vertical_speed, token::altitude, token::glideslope_flag,
    token::ap_heading_hold, token::nav_lateral_deviation, token::ap_heading, token::nav_vertical_deviation,
    token::gps_nav_flag, token::approach_warning_flag, token::slip, token::wind_direction,
    token::bearing_pointer_angle, token::ground_track, token::gps_bearing, token::gps_distance,
    token::gps_flags, token::dme_distance, token::dme_aux, token::radio_height, token::marker_beacon,
    token::ap_airspeed, token::ap_altitude,
};
constexpr size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];

constexpr uint32_t kAirspeedFloor = 110;
constexpr int kMaxMovesPerInput = 4096;
// Whole frames per input, so that no input runs near the fuzzer's timeout.
constexpr int kMaxFramesPerInput = 4096;
int frames_left = 0;

TrackedGauge gauge;
HudVars vars_at_load;
GaugeDescriptor* descriptor() { return &qelmor.common; }

void check_state(const char* after) {
    const HudState& s = hud_state;
    FUZZ_CHECK(s.hud_mode <= 4, "hud_mode %u after %s", s.hud_mode, after);
    FUZZ_CHECK(s.guidance_cue_enabled <= 1, "guidance_cue_enabled %u after %s", s.guidance_cue_enabled, after);
    FUZZ_CHECK(s.loc_in_range <= 1, "loc_in_range %u after %s", s.loc_in_range, after);
    FUZZ_CHECK(s.gs_in_range <= 1, "gs_in_range %u after %s", s.gs_in_range, after);
    FUZZ_CHECK(s.approach_mode_active <= 1, "approach_mode_active %u after %s", s.approach_mode_active, after);
    FUZZ_CHECK(s.flare_active <= 1, "flare_active %u after %s", s.flare_active, after);
    FUZZ_CHECK(s.nav_source <= 3, "nav_source %u after %s", s.nav_source, after);
}

void check_events(const char* after) {
    const ServiceLog log = service_log();
    if (log.key_events == 0) return;
    FUZZ_CHECK(log.last_event == host_event::set_selected_airspeed && log.last_parameter == kAirspeedFloor,
               "event 0x%x with %u after %s", log.last_event, log.last_parameter, after);
}

// A moving image's value lies between its range's two ends while its
// variable is a number whose integer parts the module's 32-bit rule takes
// exactly; a NaN, or a value beyond that, yields 0x80000000 there, as on
// the original hardware, and the host must cope with whatever comes back.
void check_moving_image(TrackedElement& t, double value) {
    const ElementView v = gauge.view(t);
    const double input = v.slot(1).value;
    if (!(std::fabs(input) < 1e9)) return;
    const Range r = v.y_range();
    const double low = std::fmin(r.first, r.last), high = std::fmax(r.first, r.last);
    FUZZ_CHECK(!(value < low) && !(value > high), "moving image %zu: value %.17g outside %g..%g",
               static_cast<size_t>(&t - gauge.elements().data()), value, low, high);
}

void after_callback(TrackedElement& t, const char* what) {
    FUZZ_CHECK(service_log().lookups == 0, "%s of element %zu called LookupVar", what,
               static_cast<size_t>(&t - gauge.elements().data()));
    check_events(what);
    gauge.check_text(t, what);
    check_state(what);
    clear_service_log();
}

// Calls the element's callbacks, checking each moving image's value (the
// kind with a vertical range, whose one callback gives that axis).
void call_element(TrackedElement& t) {
    const ElementView v = gauge.view(t);
    if (v.has_y_range()) {
        if (const ValueCallback callback = v.value_callback(0)) {
            const double value = callback(t.element);
            check_moving_image(t, value);
            after_callback(t, "the moving image's callback");
        }
        return;
    }
    gauge.call_callbacks(t, after_callback);
}

// What service 10 must have done: its lookups and nothing else, the mode
// kept, the display step applied.
void check_service_10(uint8_t mode_before) {
    const ServiceLog log = service_log();
    FUZZ_CHECK(log.lookups == kStandaloneVarCount, "service 10 made %d lookups", log.lookups);
    FUZZ_CHECK(log.key_events == 0, "service 10 sent an event");
    const uint8_t mode = hud_state.hud_mode;
    FUZZ_CHECK(mode == mode_before, "service 10 changed hud_mode");
    FUZZ_CHECK(hud_state.approach_mode_active == (mode == 2 || mode == 3), "approach_mode_active %u in mode %u",
               hud_state.approach_mode_active, mode);
    if (mode == 0) {
        for (size_t n = 0; n < gauge.elements().size(); ++n) {
            const bool hidden = (gauge.elements()[n].element->image_flags & kHiddenFlag) != 0;
            FUZZ_CHECK(hidden == (n != 0), "mode 0: element %zu %s", n, hidden ? "hidden" : "drawn");
        }
    }
    check_state("service 10");
    clear_service_log();
}

void gauge_callback(uint32_t service) {
    clear_service_log();
    if (service != kServiceUpdate) {
        const HudState state_before = hud_state;
        HudVars vars_before;
        std::memcpy(&vars_before, &hud_vars, sizeof vars_before);
        uint32_t flags_before[64];
        for (size_t n = 0; n < gauge.elements().size(); ++n) flags_before[n] = gauge.elements()[n].element->image_flags;
        descriptor()->gauge_callback(descriptor(), service, service * 7u);
        FUZZ_CHECK(std::memcmp(&state_before, &hud_state, sizeof state_before) == 0,
                   "service %u changed the HUD state", service);
        FUZZ_CHECK(std::memcmp(&vars_before, &hud_vars, sizeof vars_before) == 0,
                   "service %u changed the HUD variables", service);
        FUZZ_CHECK(service_log().lookups == 0, "service %u looked up variables", service);
        for (size_t n = 0; n < gauge.elements().size(); ++n)
            FUZZ_CHECK(gauge.elements()[n].element->image_flags == flags_before[n],
                       "service %u changed the flags of element %zu", service, n);
        return;
    }
    const uint8_t mode_before = hud_state.hud_mode;
    descriptor()->gauge_callback(descriptor(), service, 0);
    check_service_10(mode_before);
}

FuzzDriver* driver = nullptr;
uint8_t frame_mode_before = 0;

// Told after every call the driver makes in a frame.
void check_frame_call(const ModuleCall& call) {
    switch (call.what) {
        case ModuleCall::GaugeCallback:
            check_service_10(frame_mode_before);
            break;
        case ModuleCall::ValueCallback: {
            TrackedElement& t = gauge.elements()[static_cast<size_t>(call.element)];
            const bool moving_image = gauge.view(t).has_y_range();
            if (moving_image) check_moving_image(t, call.result);
            after_callback(t, moving_image ? "the moving image's callback" : "a value callback");
            break;
        }
        case ModuleCall::VariableCallback:
        case ModuleCall::StringCallback:
            after_callback(gauge.elements()[static_cast<size_t>(call.element)],
                           call.what == ModuleCall::StringCallback ? "the string callback" : "a variable callback");
            break;
        case ModuleCall::Routine: {
            const ServiceLog log = service_log();
            FUZZ_CHECK(call.number == 5 && log.element_list_calls[5] == 1 &&
                           log.element_list_first == gauge.elements()[0].element &&
                           log.element_list_value == static_cast<uint32_t>(driver->frames() - 1),
                       "the frame's standard routine %d did not pass its call on", call.number);
            FUZZ_CHECK(log.lookups == 0 && log.key_events == 0, "standard routine 5 called another service");
            clear_service_log();
            break;
        }
        default:
            break;
    }
}

// One frame as the panel runs it (the driver): service 10, every slot
// refreshed, every callback of every element in chain order, routine 5.
void host_frame() {
    if (frames_left <= 0) return;
    --frames_left;
    clear_service_log();
    frame_mode_before = hud_state.hud_mode;
    driver->frame();
}

void click(ByteReader& in) {
    const MouseArea* areas[8];
    size_t count = 0;
    for (const MouseArea* a = descriptor()->mouse_areas; a->kind != MouseListEnd && count < 8; ++a)
        if (a->kind == MouseAreaWithHandler && a->handler) areas[count++] = a;
    FUZZ_CHECK(count == 3, "%zu mouse areas with a handler", count);
    const size_t which = in.pick(count);
    const uint32_t event = in.byte() < 0xC0 ? areas[which]->event_flags : in.u32();
    const uint8_t mode = hud_state.hud_mode, cue = hud_state.guidance_cue_enabled;
    const int32_t point[2] = {areas[which]->box.x, areas[which]->box.y};
    const uint32_t result = areas[which]->handler(point, event);
    FUZZ_CHECK(result == 1, "mouse handler %zu returned %u", which, result);
    const uint8_t expected_mode = which == 0 ? (mode >= 3 ? 0 : mode + 1) : which == 1 ? (mode > 3 ? 0 : 4) : mode;
    const uint8_t expected_cue = which == 2 ? (cue == 0 ? 1 : 0) : cue;
    FUZZ_CHECK(hud_state.hud_mode == expected_mode, "area %zu: mode %u became %u", which, mode, hud_state.hud_mode);
    FUZZ_CHECK(hud_state.guidance_cue_enabled == expected_cue, "area %zu: cue %u became %u", which, cue,
               hud_state.guidance_cue_enabled);
    FUZZ_CHECK(service_log().lookups == 0 && service_log().key_events == 0, "a click called the host");
}

void standard_routine(ByteReader& in) {
    clear_service_log();
    const int n = 1 + static_cast<int>(in.pick(7));
    const uint32_t value = in.u32();
    call_standard_routine(descriptor()->routines, n, value);
    const ServiceLog log = service_log();
    FUZZ_CHECK(log.element_list_calls[n] == 1 && log.element_list_first == gauge.elements()[0].element,
               "standard routine %d did not pass the first element to its service", n);
    if (n == 2 || n == 5)
        FUZZ_CHECK(log.element_list_value == value, "standard routine %d passed 0x%x for 0x%x", n,
                   log.element_list_value, value);
    FUZZ_CHECK(log.lookups == 0 && log.key_events == 0 && log.mouse_prepare == 0 && log.mouse_attach == 0 &&
                   log.mouse_detach == 0,
               "standard routine %d called another service", n);
    clear_service_log();
}

void start_input() {
    static bool tracked = false;
    if (!tracked) {
        fuzz_host(ImportTable);
        driver = new FuzzDriver(Linkage, gauge);
        FUZZ_CHECK(driver->ok(), "the driver refused the gauge: %s", driver->problem().c_str());
        driver->on_call = check_frame_call;
        gauge.track(descriptor()->element_list[0], RecordLayout::Newer700);
        FUZZ_CHECK(gauge.elements().size() == kHudElementCount, "chain of %zu elements", gauge.elements().size());
        gauge.adopt_text_buffers(driver->driver());
        std::memcpy(&vars_at_load, &hud_vars, sizeof vars_at_load);
        tracked = true;
    }
    gauge.restore();
    frames_left = kMaxFramesPerInput;
    hud_state = HudState{};
    std::memcpy(&hud_vars, &vars_at_load, sizeof hud_vars);
    RecordingServices& host = fuzz_host(ImportTable);
    host.driver = &driver->driver();
    host.on_element_list_service2 = [](Element*) { gauge.take_host_word(); };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_input();
    ByteReader in(data, size);
    for (int move = 0; move < kMaxMovesPerInput && !in.done(); ++move) {
        switch (in.byte() % 8) {
            case 0: set_chosen_value(in, kTokens, kTokenCount); break;
            case 1: gauge.write_chosen_slot(in); break;
            case 2: {
                const uint8_t b = in.byte();
                gauge_callback(b < 0xC0 ? kServiceUpdate : (b & 1) ? in.u32() : b);
                break;
            }
            case 3: {
                TrackedElement& t = gauge.elements()[in.pick(gauge.elements().size())];
                if (in.byte() & 1) gauge.refresh_slots(t);
                call_element(t);
                break;
            }
            case 4: host_frame(); break;
            case 5: click(in); break;
            case 6: standard_routine(in); break;
            default: {
                const int frames = 1 + static_cast<int>(in.pick(8));
                for (int f = 0; f < frames; ++f) host_frame();
                break;
            }
        }
        gauge.check_records("a host move");
        check_state("a host move");
    }
    return 0;
}
