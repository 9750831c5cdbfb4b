// service_table.cpp - the slots of the service table, their thunks and traps.
#include "engine/service_table.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/gauge_driver.h"

namespace {

// Keeps a fixed pool of service tables and routes each module call to the handler its table serves
// at that moment. The thunks receive no table argument, so they are instantiated per table number
// T and look up g_handlers[T]. The first ServiceTable constructed fills all the tables, and each
// one claims a free index until it is destroyed. A handler must be served before a module calls a
// slot, because the thunks use the pointer without checking it. By default, element-list and
// mouse-list calls go on from the handler to its driver.
constexpr int kTables = ServiceTable::kServiceTables;
HostServices g_tables[kTables];
ServiceHandler* g_handlers[kTables] = {};
bool g_taken[kTables] = {};

// The call does not carry the service's number, so it is fixed in the thunk as a template
// argument.
template <int T, int Number>
void GAUGE_CALL element_list(Element* first) {
    // These services pass no value; the handler's common signature gets 0 in its place.
    g_handlers[T]->element_list(Number, first, 0);
}
template <int T, int Number>
void GAUGE_CALL element_list_value(Element* first, uint32_t value) {
    g_handlers[T]->element_list(Number, first, value);
}
template <int T>
void GAUGE_CALL mouse_list_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    g_handlers[T]->mouse_prepare(list, gauge, record_plus_4);
}
template <int T>
void GAUGE_CALL mouse_list_attach(MouseArea* list, GaugeDescriptor* gauge) {
    g_handlers[T]->mouse_attach(list, gauge);
}
template <int T>
void GAUGE_CALL mouse_list_detach(MouseArea* list, GaugeDescriptor* gauge) {
    g_handlers[T]->mouse_detach(list, gauge);
}
template <int T>
void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    g_handlers[T]->trigger_key_event(event_id, parameter);
}
// One trap is made per slot, so that the handler learns which slot was called.
template <int T, int Slot>
void GAUGE_CALL forbidden_slot() {
    g_handlers[T]->forbidden_slot(Slot);
}

// The cast drops the signature from the type, so a caller has to convert the pointer back to the
// thunk's real type before calling through it.
template <typename Fn>
HostRoutine as_routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

// Every slot of table T: a trap, then the services the modules call.
template <int T, int... Slots>
void fill(std::integer_sequence<int, Slots...>) {
    // The traps go into every slot first and the services then overwrite theirs; in the other
    // order the traps would wipe the services out.
    HostServices& s = g_tables[T];
    ((s.slot[Slots] = as_routine(&forbidden_slot<T, Slots>)), ...);
    using namespace host_slot;
    s.slot[ElementListService1] = as_routine(&element_list<T, 1>);
    // Services 2 and 5 take a second argument, so they get the thunk with the value parameter.
    s.slot[ElementListService2] = as_routine(&element_list_value<T, 2>);
    s.slot[ElementListService3] = as_routine(&element_list<T, 3>);
    s.slot[ElementListService4] = as_routine(&element_list<T, 4>);
    s.slot[ElementListService5] = as_routine(&element_list_value<T, 5>);
    s.slot[ElementListService6] = as_routine(&element_list<T, 6>);
    s.slot[ElementListService7] = as_routine(&element_list<T, 7>);
    s.slot[MouseListPrepare] = as_routine(&mouse_list_prepare<T>);
    s.slot[MouseListAttach] = as_routine(&mouse_list_attach<T>);
    s.slot[MouseListDetach] = as_routine(&mouse_list_detach<T>);
    s.slot[TriggerKeyEvent] = as_routine(&trigger_key_event<T>);
    // LookupVar: a trap until serve() puts the served handler's thunk in.
}

template <int... Tables>
void fill_tables(std::integer_sequence<int, Tables...>) {
    (fill<Tables>(std::make_integer_sequence<int, kHostServiceSlots>{}), ...);
}

}  // namespace

int element_list_slot(int number) {
    using namespace host_slot;
    // Listed in service order, so service 3 reads kSlots[2]. A number outside 1 to 7 gives -1,
    // which is not a slot and must not be used as an index.
    static constexpr int kSlots[] = {ElementListService1, ElementListService2, ElementListService3,
                                     ElementListService4, ElementListService5, ElementListService6,
                                     ElementListService7};
    return number >= 1 && number <= 7 ? kSlots[number - 1] : -1;
}

void ServiceHandler::element_list(int number, Element* first, uint32_t value) {
    // Without a driver the call is dropped, here and in the three mouse services below.
    if (GaugeDriver* d = served_driver()) d->service_element_list(number, first, value);
}
void ServiceHandler::mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    if (GaugeDriver* d = served_driver()) d->service_mouse_prepare(list, gauge, record_plus_4);
}
void ServiceHandler::mouse_attach(MouseArea* list, GaugeDescriptor* gauge) {
    if (GaugeDriver* d = served_driver()) d->service_mouse_attach(list, gauge);
}
void ServiceHandler::mouse_detach(MouseArea* list, GaugeDescriptor* gauge) {
    if (GaugeDriver* d = served_driver()) d->service_mouse_detach(list, gauge);
}

ServiceTable::ServiceTable() : index_(-1) {
    // A local static runs its initialiser once. Filling again for a later table would put the trap
    // back over the LookupVar thunk of tables already in use.
    static const bool filled = (fill_tables(std::make_integer_sequence<int, kTables>{}), true);
    (void)filled;
    // Takes the lowest free index; index_ is still -1 afterwards when every table is taken.
    for (int t = 0; t < kTables && index_ < 0; ++t)
        if (!g_taken[t]) index_ = t;
    if (index_ < 0) {
        std::fprintf(stderr, "service table: all %d tables are taken\n", kTables);
        std::abort();
    }
    g_taken[index_] = true;
}

ServiceTable::~ServiceTable() {
    // Only the handler pointers are cleared and the slots keep their thunks, so a module must not
    // call through this table until another owner serves a handler.
    g_handlers[index_] = nullptr;
    served_objects_[index_] = nullptr;
    g_taken[index_] = false;
}

void ServiceTable::serve(ServiceHandler* handler, void* object, HostRoutine lookup) {
    // Both pointers name one object. The untyped one must be the address as the handler's own
    // class sees it, since the lookup thunk casts it straight back to that class, and a base-class
    // address may differ.
    g_handlers[index_] = handler;
    served_objects_[index_] = object;
    // Written only when it changes: the panel's gauges take turns at one
    // table, all with the same thunk.
    HostRoutine& slot = g_tables[index_].slot[host_slot::LookupVar];
    if (slot != lookup) slot = lookup;
}

void ServiceTable::serve(std::nullptr_t) {
    // The LookupVar thunk stays in its slot, so no module may call the table until a handler is
    // served again.
    g_handlers[index_] = nullptr;
    served_objects_[index_] = nullptr;
}

ServiceHandler* ServiceTable::served() const { return g_handlers[index_]; }

// Points into static storage, so the address stays the same however often the handler changes.
HostServices* ServiceTable::services() const { return &g_tables[index_]; }
