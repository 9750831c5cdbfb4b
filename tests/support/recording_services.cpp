// recording_services.cpp - the test host's service table, call log and token table.
#include "support/recording_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/gauge_driver.h"
#include "panel/flights/var_names.h"

namespace {

// Logs the host services a module calls and then answers them, from values a test sets, from
// simulated events or through an attached GaugeDriver. The service overrides write the log entry
// before they serve the call, so the log shows the order in which the module made its calls. One
// host object is shared by the whole process, so reset() has to come before a test to clear what
// the last one left.
constexpr uint32_t kAirspeedFloor = 110;

uintptr_t word(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

void RecordingServices::element_list(int number, Element* first, uint32_t value) {
    calls.add(HostCall{element_list_slot(number), {word(first), value, 0}});
    if (driver) {
        driver->service_element_list(number, first, value);
    } else if (number == 2 && service2_record != 0 && first && first->kind == StaticImage) {
        std::memcpy(element_as<StaticImageElement610>(first)->host_area, &service2_record, sizeof service2_record);
    }
    if (number == 2 && on_element_list_service2) on_element_list_service2(first);
}

void RecordingServices::mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    calls.add(HostCall{host_slot::MouseListPrepare, {word(list), word(gauge), word(record_plus_4)}});
    ServiceHandler::mouse_prepare(list, gauge, record_plus_4);
}

void RecordingServices::mouse_attach(MouseArea* list, GaugeDescriptor* gauge) {
    calls.add(HostCall{host_slot::MouseListAttach, {word(list), word(gauge), 0}});
    ServiceHandler::mouse_attach(list, gauge);
}

void RecordingServices::mouse_detach(MouseArea* list, GaugeDescriptor* gauge) {
    calls.add(HostCall{host_slot::MouseListDetach, {word(list), word(gauge), 0}});
    ServiceHandler::mouse_detach(list, gauge);
}

void RecordingServices::trigger_key_event(uint32_t event_id, uint32_t parameter) {
    calls.add(HostCall{host_slot::TriggerKeyEvent, {event_id, parameter, 0}});
    // Both parts must match, so the right event with parameter 109 counts as odd too. An odd event
    // is still carried out when simulate_events is on.
    if (event_id != host_event::set_selected_airspeed || parameter != kAirspeedFloor) ++odd_events;
    if (simulate_events) carry_out_event(this, 0, event_id, parameter);
}

void RecordingServices::lookup_var(HostVar* var) {
    calls.add(HostCall{host_slot::LookupVar, {word(var), var->token, 0}});
    answer_lookup(var);
}

// Logged with slot number -1 - N, or the end of the program. (Its
// arguments are unknown; a module calling it is a fault.)
void RecordingServices::forbidden_slot(int slot) {
    if (fail_on_forbidden) {
        std::fprintf(stderr, "test host: the module called host slot %d, which no module may call\n", slot);
        std::abort();
    }
    // Slot 0 becomes -1 and slot 5 becomes -6, so add() sees a negative number and counts it as
    // unexpected.
    calls.add(HostCall{-1 - slot, {0, 0, 0}});
}

void CallLog::add(const HostCall& call) {
    // Call 4097 is counted but its arguments are lost, which is why lookups() can be shorter than
    // count(LookupVar).
    if (count_ < kLogSize) calls_[count_] = call;
    ++count_;
    if (call.slot >= 0 && call.slot < kHostServiceSlots)
        ++by_slot_[call.slot];
    else
        ++unexpected_;
}

double TokenTable::get(uint32_t token) const {
    if (token < kFlatTokens) return flat_[token];
    for (int i = 0; i < others_; ++i)
        if (other_tokens_[i] == token) return other_values_[i];
    return 0.0;
}

double& TokenTable::operator[](uint32_t token) {
    if (token < kFlatTokens) return flat_[token];
    for (int i = 0; i < others_; ++i)
        if (other_tokens_[i] == token) return other_values_[i];
    if (others_ == kOtherTokens) {
        // The spare value is shared by all tokens that found no room, so it is zeroed before it is
        // handed out again.
        dropped_ = 0.0;
        return dropped_;
    }
    other_tokens_[others_] = token;
    other_values_[others_] = 0.0;
    return other_values_[others_++];
}

void TokenTable::clear() {
    std::memset(flat_, 0, sizeof flat_);
    // Old entries may stay in the arrays, because searches stop at others_ and a new token
    // overwrites its entry first.
    others_ = 0;
}

RecordingServices& RecordingServices::get() {
    static RecordingServices host;
    return host;
}

void RecordingServices::reset() {
    values.clear();
    calls.clear();
    odd_events = 0;
    answer = nullptr;
    simulate_events = fail_on_forbidden = false;
    picture_record = PictureRecord{};
    service2_record = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&picture_record));
    on_element_list_service2 = nullptr;
    driver = nullptr;
    // Runs from the constructor as well, so the table is served before get() first returns.
    table_.serve(this);
}

std::vector<uint32_t> RecordingServices::lookups() const {
    std::vector<uint32_t> tokens;
    for (const HostCall& c : calls)
        if (c.slot == host_slot::LookupVar) tokens.push_back(static_cast<uint32_t>(c.args[1]));
    return tokens;
}
