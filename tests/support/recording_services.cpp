// recording_services.cpp - the test host's service table, call log and token table.
#include "support/recording_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/gauge_driver.h"
#include "panel/flights/var_names.h"

namespace {

constexpr uint32_t kAirspeedFloor = 110;

RecordingServices& host() { return RecordingServices::get(); }

void record(int slot, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0) { host().calls.add(HostCall{slot, {a, b, c}}); }

template <int Number, int Slot>
void GAUGE_CALL element_list_service(Element* first) {
    record(Slot, reinterpret_cast<uintptr_t>(first));
    if (host().driver) host().driver->service_element_list(Number, first, 0);
}

template <int Number, int Slot>
void GAUGE_CALL element_list_service_arg(Element* first, uint32_t value) {
    record(Slot, reinterpret_cast<uintptr_t>(first), value);
    RecordingServices& h = host();
    if (h.driver) {
        h.driver->service_element_list(Number, first, value);
    } else if (Number == 2 && h.service2_record != 0 && first && first->kind == StaticImage) {
        std::memcpy(element_as<StaticImageElement610>(first)->host_area, &h.service2_record, sizeof h.service2_record);
    }
    if (Number == 2 && h.on_element_list_service2) h.on_element_list_service2(first);
}

void GAUGE_CALL mouse_list_prepare(MouseArea* list, GaugeDescriptor* gauge, void* host_record) {
    record(host_slot::MouseListPrepare, reinterpret_cast<uintptr_t>(list), reinterpret_cast<uintptr_t>(gauge),
           reinterpret_cast<uintptr_t>(host_record));
    if (host().driver) host().driver->service_mouse_prepare(list, gauge, host_record);
}

void GAUGE_CALL mouse_list_attach(MouseArea* list, GaugeDescriptor* gauge) {
    record(host_slot::MouseListAttach, reinterpret_cast<uintptr_t>(list), reinterpret_cast<uintptr_t>(gauge));
    if (host().driver) host().driver->service_mouse_attach(list, gauge);
}

void GAUGE_CALL mouse_list_detach(MouseArea* list, GaugeDescriptor* gauge) {
    record(host_slot::MouseListDetach, reinterpret_cast<uintptr_t>(list), reinterpret_cast<uintptr_t>(gauge));
    if (host().driver) host().driver->service_mouse_detach(list, gauge);
}

void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    RecordingServices& h = host();
    record(host_slot::TriggerKeyEvent, event_id, parameter);
    if (event_id != host_event::set_selected_airspeed || parameter != kAirspeedFloor) ++h.odd_events;
    // The simulation carries it out: the selected airspeed becomes the parameter.
    if (h.simulate_events && event_id == host_event::set_selected_airspeed) h.set(var_token::ap_airspeed, parameter);
}

void GAUGE_CALL lookup_var(HostVar* var) {
    record(host_slot::LookupVar, reinterpret_cast<uintptr_t>(var), var->token);
    host().answer_lookup(var);
}

// Any other slot: logged with slot number -1 - N, or the end of the
// program. (Its arguments are unknown; a module calling it is a fault.)
template <int Slot>
void GAUGE_CALL forbidden_slot() {
    if (host().fail_on_forbidden) {
        std::fprintf(stderr, "test host: the module called host slot %d, which no module may call\n", Slot);
        std::abort();
    }
    record(-1 - Slot);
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

void CallLog::add(const HostCall& call) {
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
        dropped_ = 0.0;
        return dropped_;
    }
    other_tokens_[others_] = token;
    other_values_[others_] = 0.0;
    return other_values_[others_++];
}

void TokenTable::clear() {
    std::memset(flat_, 0, sizeof flat_);
    others_ = 0;
}

RecordingServices& RecordingServices::get() {
    static RecordingServices host;
    return host;
}

void RecordingServices::answer_lookup(HostVar* var) const {
    const double v = value(var->token);
    if (whole_number_tokens && stored_as_integer(var->token)) {
        // The whole number's bytes, lowest first, as the panel stores a flags word.
        const int64_t whole = v > -9.2e18 && v < 9.2e18 ? static_cast<int64_t>(v) : 0;
        std::memcpy(&var->value, &whole, sizeof whole);
        return;
    }
    var->value = v;
}

void RecordingServices::reset() {
    values.clear();
    calls.clear();
    odd_events = 0;
    answer = nullptr;
    whole_number_tokens = simulate_events = fail_on_forbidden = false;
    picture_record = PictureRecord{};
    service2_record = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&picture_record));
    on_element_list_service2 = nullptr;
    driver = nullptr;
    using namespace host_slot;
    fill_traps(services, std::make_integer_sequence<int, kHostServiceSlots>{});
    services.slot[ElementListService1] = as_routine(&element_list_service<1, ElementListService1>);
    services.slot[ElementListService2] = as_routine(&element_list_service_arg<2, ElementListService2>);
    services.slot[ElementListService3] = as_routine(&element_list_service<3, ElementListService3>);
    services.slot[ElementListService4] = as_routine(&element_list_service<4, ElementListService4>);
    services.slot[ElementListService5] = as_routine(&element_list_service_arg<5, ElementListService5>);
    services.slot[ElementListService6] = as_routine(&element_list_service<6, ElementListService6>);
    services.slot[ElementListService7] = as_routine(&element_list_service<7, ElementListService7>);
    services.slot[MouseListPrepare] = as_routine(&mouse_list_prepare);
    services.slot[MouseListAttach] = as_routine(&mouse_list_attach);
    services.slot[MouseListDetach] = as_routine(&mouse_list_detach);
    services.slot[TriggerKeyEvent] = as_routine(&trigger_key_event);
    services.slot[LookupVar] = as_routine(&lookup_var);
}

std::vector<uint32_t> RecordingServices::lookups() const {
    std::vector<uint32_t> tokens;
    for (const HostCall& c : calls)
        if (c.slot == host_slot::LookupVar) tokens.push_back(static_cast<uint32_t>(c.args[1]));
    return tokens;
}
