// routines.cpp - the GPS dial's seven standard routines and its module init
// and deinit. Each routine passes the call on to its host service with the
// gauge's first element; routines 2 and 7 also register and remove the
// mouse-area list, since a version-610 descriptor does not carry it.
#include <cstring>

#include "gps/tovik.h"

namespace gps {

namespace {

Element* first_element() { return gauge_element_list[0]; }

void element_list_service(int slot) {
    host_service<ElementListServiceFn>(ImportTable, slot)(first_element());
}

void element_list_service(int slot, uint32_t value) {
    host_service<ElementListServiceArgFn>(ImportTable, slot)(first_element(), value);
}

// The host record that ElementListService2 attached to the first element:
// the host keeps its address in the first word of dial_face's working area.
// MouseListPrepare takes a pointer four bytes into it. Computed on the
// integer so that an empty word yields 4, not a null-pointer offset.
void* host_record_plus_4() {
    uint32_t host_record;
    std::memcpy(&host_record, dial_face.host_area, sizeof host_record);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(host_record) + 4);
}

}  // namespace

void GAUGE_CALL standard_routine1() { element_list_service(host_slot::ElementListService1); }

void GAUGE_CALL standard_routine2(uint32_t value) {
    element_list_service(host_slot::ElementListService2, value);
    host_service<MouseListPrepareFn>(ImportTable, host_slot::MouseListPrepare)(mouse_areas, &tovik,
                                                                               host_record_plus_4());
    host_service<MouseListFn>(ImportTable, host_slot::MouseListAttach)(mouse_areas, &tovik);
}

void GAUGE_CALL standard_routine3() { element_list_service(host_slot::ElementListService3); }

void GAUGE_CALL standard_routine4() { element_list_service(host_slot::ElementListService4); }

void GAUGE_CALL standard_routine5(uint32_t value) { element_list_service(host_slot::ElementListService5, value); }

void GAUGE_CALL standard_routine6() { element_list_service(host_slot::ElementListService6); }

void GAUGE_CALL standard_routine7() {
    host_service<MouseListFn>(ImportTable, host_slot::MouseListDetach)(mouse_areas, &tovik);
    element_list_service(host_slot::ElementListService7);
}

void GAUGE_CALL module_init() {}

void GAUGE_CALL module_deinit() {}

}  // namespace gps
