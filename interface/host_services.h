// host_services.h - the host's service table and its variable record.
//
// A gauge module reaches every host service through the one pointer that the
// host writes into the module's exported ImportTable. Services are addressed
// by slot number; the typed call helpers below read that slot and call it
// with the host's calling convention.
#pragma once

#include <cstddef>
#include <cstdint>

// Every routine that crosses the module boundary, in either direction, uses
// the Windows callback convention.
#if defined(_WIN32)
#define GAUGE_CALL __stdcall
#else
#define GAUGE_CALL __attribute__((stdcall))
#endif

// Marks the two exported data records of a module.
#if defined(_WIN32)
#define GAUGE_EXPORT __declspec(dllexport)
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif

#pragma pack(push, 4)

// A simulation variable as the host delivers it: the module sets the token,
// the host fills the value on LookupVar (or, for the copies held inside
// element records, before it calls the element's callbacks).
struct HostVar {
    uint32_t token;
    uint32_t host_words[2];
    double value;
    uint8_t host_tail[8];
};
static_assert(sizeof(HostVar) == 28, "HostVar is 28 bytes");
static_assert(offsetof(HostVar, token) == 0x00, "HostVar.token");
static_assert(offsetof(HostVar, value) == 0x0C, "HostVar.value");

// A host service as stored in the table; each slot is cast back to its own
// signature before it is called.
using HostRoutine = void(GAUGE_CALL*)();

constexpr int kHostServiceSlots = 64;

struct HostServices {
    HostRoutine slot[kHostServiceSlots];
};

// Exported by every module: one (id, pointer) pair that the host fills with
// the address of its HostServices, then the all-zero end pair.
struct ModuleImportTable {
    uint32_t id;
    HostServices* services;
    uint32_t end_id;
    void* end_pointer;
};
static_assert(sizeof(ModuleImportTable) == 16, "ImportTable is two pairs");
static_assert(offsetof(ModuleImportTable, services) == 4, "ImportTable.services");

constexpr uint32_t kImportTableServicesId = 0x0F;

#pragma pack(pop)

struct Element;
struct GaugeDescriptor;
struct MouseArea;

// The slots the modules call; no other slot is ever called.
namespace host_slot {
constexpr int ElementListService1 = 24;
constexpr int ElementListService2 = 25;
constexpr int ElementListService3 = 26;
constexpr int ElementListService4 = 27;
constexpr int ElementListService5 = 28;
constexpr int ElementListService6 = 29;
constexpr int ElementListService7 = 31;
constexpr int MouseListPrepare = 32;
constexpr int MouseListAttach = 33;
constexpr int MouseListDetach = 34;
constexpr int TriggerKeyEvent = 36;
constexpr int LookupVar = 40;
}  // namespace host_slot

// Signatures of those services. No result is read, so all return nothing.
using ElementListServiceFn = void(GAUGE_CALL*)(Element* first);
using ElementListServiceArgFn = void(GAUGE_CALL*)(Element* first, uint32_t value);
using MouseListPrepareFn = void(GAUGE_CALL*)(MouseArea* list, GaugeDescriptor* gauge,
                                             void* host_record_plus_4);
using MouseListFn = void(GAUGE_CALL*)(MouseArea* list, GaugeDescriptor* gauge);
using TriggerKeyEventFn = void(GAUGE_CALL*)(uint32_t event_id, uint32_t parameter);
using LookupVarFn = void(GAUGE_CALL*)(HostVar* var);

// The events the modules send through TriggerKeyEvent.
namespace host_event {
// Sets the autopilot's selected airspeed to the parameter (the HUD's one event).
constexpr uint32_t set_selected_airspeed = 0x101F5;
}  // namespace host_event

// The service in `slot` of the table the host put into `imports`, typed.
template <typename Fn>
inline Fn host_service(const ModuleImportTable& imports, int slot) {
    return reinterpret_cast<Fn>(imports.services->slot[slot]);
}
