// service_table.h - the service table every host gives a module: its slots,
// the thunk in each, and the trap in every slot no module may call.
//
// A module reaches its host only through the HostServices table whose
// address the host writes into the module's ImportTable, by slot number
// (interface/host_services.h). A ServiceTable fills one such table, with
// thunks of its own, so that a program may serve several modules at once
// (the page serves two): each slot's thunk passes the call on to the
// ServiceHandler the table serves at that moment.
//
//   class MyGauge : public ServiceHandler { ... };
//   ServiceTable table;             // one of kServiceTables
//   table.serve(&my_gauge);         // the handler its slots reach from now on
//   imports.services = table.services();
//
// LookupVar, which a frame calls some twenty times, reaches the served
// handler's own lookup_var directly: serve() puts into its slot a thunk made
// for the handler's class, so that the call needs no virtual dispatch and the
// handler's lookup, where it is inline, is compiled into the thunk. Every
// other slot passes its call on through ServiceHandler. (A handler whose
// services are private names ServiceTable its friend.)
//
// LookupVar and TriggerKeyEvent go to the handler's own simulation
// (panel/flights/simulation.h holds the one every host uses); the
// element-list and mouse-list services go to the handler's driver, if it
// has one. A call to any other slot reaches forbidden_slot() with the slot's
// number: its arguments are unknown, so a handler that returns leaves the
// module's stack as the module's compiler expects only when it passed none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "interface/host_services.h"
#include "interface/module.h"

class GaugeDriver;

// What a host does with each service a module calls.
class ServiceHandler {
public:
    virtual ~ServiceHandler() = default;
    virtual void lookup_var(HostVar* var) = 0;
    virtual void trigger_key_event(uint32_t event_id, uint32_t parameter) = 0;
    // A call to a slot no module may call.
    virtual void forbidden_slot(int slot) = 0;
    // The driver the element-list and mouse-list services go to; none: they do nothing.
    virtual GaugeDriver* served_driver() { return nullptr; }
    // Element-list service `number` (1 to 7; `value` is 0 but for 2 and 5).
    virtual void element_list(int number, Element* first, uint32_t value);
    virtual void mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4);
    virtual void mouse_attach(MouseArea* list, GaugeDescriptor* gauge);
    virtual void mouse_detach(MouseArea* list, GaugeDescriptor* gauge);
};

// The slot of element-list service `number` (1 to 7).
int element_list_slot(int number);

class ServiceTable {
public:
    static constexpr int kServiceTables = 4;

    // Takes one of the kServiceTables tables (a program that asks for more
    // ends with a message), serving nothing yet.
    ServiceTable();
    ~ServiceTable();
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;

    // The handler every slot reaches from now on (its LookupVar through the
    // thunk made for Handler); nullptr: none.
    template <class Handler>
    void serve(Handler* handler) {
        serve(handler, handler, typed_lookup<Handler>(std::make_integer_sequence<int, kServiceTables>{}));
    }
    void serve(std::nullptr_t);
    ServiceHandler* served() const;
    HostServices* services() const;

private:
    // The LookupVar thunk of table T for handlers of class Handler.
    template <class Handler, int T>
    static void GAUGE_CALL lookup_var(HostVar* var) {
        static_cast<Handler*>(served_objects_[T])->lookup_var(var);
    }
    template <class Handler, int... T>
    HostRoutine typed_lookup(std::integer_sequence<int, T...>) const {
        static constexpr LookupVarFn kThunks[] = {&lookup_var<Handler, T>...};
        return reinterpret_cast<HostRoutine>(kThunks[index_]);
    }
    // Serves `handler` (the same object as `object`), with `lookup` in the LookupVar slot.
    void serve(ServiceHandler* handler, void* object, HostRoutine lookup);

    // The handler each table serves, as its own class sees it.
    static inline void* served_objects_[kServiceTables] = {};
    int index_;
};
