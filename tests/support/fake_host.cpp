// fake_host.cpp - recorders for every host service slot.
#include "support/fake_host.h"

#include <utility>

namespace {

// Logs the service calls a gauge module makes and answers its variable lookups from a table. The
// module calls through the slots of services, every recorder ends here, and count,
// unexpected_calls and lookups later scan the shared calls list. That list grows until reset,
// which empties it and rewrites the slots in place, so a pointer to services held by a module
// stays valid.
void record(int slot, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0) {
    FakeHost::get().calls.push_back(HostCall{slot, {a, b, c}});
}

template <int Slot>
void GAUGE_CALL element_list_service(Element* first) {
    record(Slot, reinterpret_cast<uintptr_t>(first));
}

template <int Slot>
void GAUGE_CALL element_list_service_arg(Element* first, uint32_t value) {
    record(Slot, reinterpret_cast<uintptr_t>(first), value);
    // The call is already in the log when the hook runs, so a hook can inspect calls. Slot 5
    // shares this template but never reaches the hook.
    if (Slot == host_slot::ElementListService2 && FakeHost::get().on_element_list_service2)
        FakeHost::get().on_element_list_service2(first, value);
}

void GAUGE_CALL mouse_list_prepare(MouseArea* list, GaugeDescriptor* gauge, void* host_record) {
    record(host_slot::MouseListPrepare, reinterpret_cast<uintptr_t>(list),
           reinterpret_cast<uintptr_t>(gauge), reinterpret_cast<uintptr_t>(host_record));
}

template <int Slot>
void GAUGE_CALL mouse_list(MouseArea* list, GaugeDescriptor* gauge) {
    record(Slot, reinterpret_cast<uintptr_t>(list), reinterpret_cast<uintptr_t>(gauge));
}

void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    record(host_slot::TriggerKeyEvent, event_id, parameter);
}

void GAUGE_CALL lookup_var(HostVar* var) {
    FakeHost& host = FakeHost::get();
    record(host_slot::LookupVar, reinterpret_cast<uintptr_t>(var), var->token);
    // find leaves the table unchanged for a token without a value; the module then reads 0.0.
    auto it = host.values.find(var->token);
    var->value = it == host.values.end() ? 0.0 : it->second;
}

// Any other slot: logged with slot number -1 - N so that it never matches a
// real service. (Its arguments are unknown; a module calling it is a fault.)
template <int Slot>
void GAUGE_CALL unexpected_slot() {
    // Slot 0 is logged as -1 and slot 5 as -6, so the result is negative for every slot and
    // unexpected_calls needs only a sign test.
    record(-1 - Slot);
}

template <int... Slots>
void fill_traps(HostServices& s, std::integer_sequence<int, Slots...>) {
    ((s.slot[Slots] = &unexpected_slot<Slots>), ...);
}

template <typename Fn>
HostRoutine as_routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

}  // namespace

FakeHost& FakeHost::get() {
    static FakeHost host;
    return host;
}

void FakeHost::reset() {
    values.clear();
    calls.clear();
    on_element_list_service2 = nullptr;
    // Traps go into every slot first and the recorders then replace the permitted ones. In the
    // opposite order the traps would overwrite the recorders. The constructor also runs this
    // function, so nothing here may call get(), whose static object is still being built at that
    // point.
    fill_traps(services, std::make_integer_sequence<int, kHostServiceSlots>{});
    services.slot[host_slot::ElementListService1] = as_routine(&element_list_service<host_slot::ElementListService1>);
    services.slot[host_slot::ElementListService2] = as_routine(&element_list_service_arg<host_slot::ElementListService2>);
    services.slot[host_slot::ElementListService3] = as_routine(&element_list_service<host_slot::ElementListService3>);
    services.slot[host_slot::ElementListService4] = as_routine(&element_list_service<host_slot::ElementListService4>);
    services.slot[host_slot::ElementListService5] = as_routine(&element_list_service_arg<host_slot::ElementListService5>);
    services.slot[host_slot::ElementListService6] = as_routine(&element_list_service<host_slot::ElementListService6>);
    services.slot[host_slot::ElementListService7] = as_routine(&element_list_service<host_slot::ElementListService7>);
    services.slot[host_slot::MouseListPrepare] = as_routine(&mouse_list_prepare);
    services.slot[host_slot::MouseListAttach] = as_routine(&mouse_list<host_slot::MouseListAttach>);
    services.slot[host_slot::MouseListDetach] = as_routine(&mouse_list<host_slot::MouseListDetach>);
    services.slot[host_slot::TriggerKeyEvent] = as_routine(&trigger_key_event);
    services.slot[host_slot::LookupVar] = as_routine(&lookup_var);
}

int FakeHost::count(int slot) const {
    int n = 0;
    for (const HostCall& c : calls) n += c.slot == slot;
    return n;
}

int FakeHost::unexpected_calls() const {
    int n = 0;
    for (const HostCall& c : calls) n += c.slot < 0;
    return n;
}

std::vector<uint32_t> FakeHost::lookups() const {
    std::vector<uint32_t> tokens;
    // args[1] holds the token that lookup_var recorded; args[0] is the address of the variable.
    // Repeated lookups of one token stay in the result.
    for (const HostCall& c : calls)
        if (c.slot == host_slot::LookupVar) tokens.push_back(static_cast<uint32_t>(c.args[1]));
    return tokens;
}
