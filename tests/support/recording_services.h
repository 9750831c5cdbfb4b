// recording_services.h - the host service table of every module test, the soak, the
// fuzz targets and the compat tests.
//
// RecordingServices is a recording wrapper over the service table every
// host uses (engine/service_table.h) and the host's simulation
// (panel/flights/simulation.h):
//   - every call goes into a fixed-size log (the first kLogSize calls with
//     their arguments, every call counted by slot), so nothing allocates
//     while a module runs;
//   - LookupVar answers from a token table (or from an `answer` function),
//     stored as the panel stores it (the GPS flags word as a whole number);
//   - TriggerKeyEvent is logged and, with simulate_events, carried out as
//     the panel does (0x101F5 sets the selected airspeed);
//   - ElementListService2 attaches the host record (service2_record) to
//     the first element, as the panel does;
//   - a call to any other slot is counted as unexpected, or with
//     fail_on_forbidden ends the program at once with a message.
// While a TestGauge (test_gauge.h) drives the module, the element-list and
// mouse-list services also go to its GaugeDriver, as in the panel.
//
//   RecordingServices& host = RecordingServices::get();
//   host.reset();
//   ImportTable.services = &host.services;
//   host.set(token::pitch, 5.0);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/service_table.h"
#include "interface/host_services.h"
#include "interface/module.h"
#include "panel/flights/simulation.h"

class GaugeDriver;

struct HostCall {
    int slot;  // -1 - N for a call to slot N, which no module may call
    uintptr_t args[3];
};

// The calls since the last clear(): the first kLogSize in order, all counted.
class CallLog {
public:
    static constexpr int kLogSize = 4096;

    void clear() {
        count_ = 0;
        for (long& n : by_slot_) n = 0;
        unexpected_ = 0;
    }
    void add(const HostCall& call);
    // Every call, kept or not.
    size_t size() const { return static_cast<size_t>(count_); }
    bool empty() const { return count_ == 0; }
    // Calls past kLogSize are counted but not kept.
    bool overflowed() const { return count_ > kLogSize; }
    const HostCall& operator[](size_t i) const { return calls_[i]; }
    const HostCall* begin() const { return calls_; }
    const HostCall* end() const { return calls_ + (count_ < kLogSize ? count_ : kLogSize); }
    long count(int slot) const { return slot >= 0 && slot < kHostServiceSlots ? by_slot_[slot] : 0; }
    long unexpected() const { return unexpected_; }

private:
    HostCall calls_[kLogSize];
    long count_ = 0;
    long by_slot_[kHostServiceSlots] = {};
    long unexpected_ = 0;
};

// Values by token: a flat table for tokens below kFlatTokens, a few more
// slots for any other token. A token never set reads 0.
class TokenTable {
public:
    static constexpr uint32_t kFlatTokens = 0x1000;
    static constexpr int kOtherTokens = 64;

    double get(uint32_t token) const;
    // The value of `token` for writing; once the other slots are full, a
    // further token's value is dropped and reads 0.
    double& operator[](uint32_t token);
    void clear();

private:
    double flat_[kFlatTokens] = {};
    uint32_t other_tokens_[kOtherTokens] = {};
    double other_values_[kOtherTokens] = {};
    int others_ = 0;
    double dropped_ = 0;
};

class RecordingServices final : public ServiceHandler, public SimulatedValues {
public:
    static RecordingServices& get();

    // Clears values, calls and options; serves the table again.
    void reset();
    void set(uint32_t token, double value) override { values[token] = value; }
    // Every token is known: one never set reads 0.
    double value(uint32_t token, bool* known = nullptr) const override {
        if (known) *known = true;
        return answer ? answer(token) : values.get(token);
    }
    // What LookupVar writes into `var` (also the driver's refresh of element slots).
    void answer_lookup(HostVar* var) const { look_up_variable(this, var); }

    // Number of calls recorded for `slot`.
    int count(int slot) const { return static_cast<int>(calls.count(slot)); }
    // Calls to slots that no module may call.
    int unexpected_calls() const { return static_cast<int>(calls.unexpected()); }
    // Tokens looked up, in order (of the calls kept).
    std::vector<uint32_t> lookups() const;

private:
    ServiceTable table_;

public:
    HostServices& services = *table_.services();
    TokenTable values;
    CallLog calls;
    // Events that were not 0x101F5 with parameter 110, the one event a
    // module sends, since reset().
    long odd_events = 0;

    // Options, all off after reset() but service2_record.
    double (*answer)(uint32_t token) = nullptr;  // instead of the token table
    bool simulate_events = false;
    bool fail_on_forbidden = false;
    // The word ElementListService2 writes into the first element's host
    // working area when no driver serves it: the address of picture_record
    // after reset(); 0 writes nothing.
    uint32_t service2_record = 0;
    struct PictureRecord {
        uint32_t bitmap_id;
        int32_t width, height;
        uint32_t reserved;
    } picture_record = {};
    // Called inside ElementListService2, after the record is attached.
    void (*on_element_list_service2)(Element* first) = nullptr;
    // Set by a TestGauge while it drives the module.
    GaugeDriver* driver = nullptr;

private:
    RecordingServices() { reset(); }
    friend class ServiceTable;  // its LookupVar thunk calls lookup_var directly
    // ServiceHandler: each call recorded, then served.
    void lookup_var(HostVar* var) override;
    void trigger_key_event(uint32_t event_id, uint32_t parameter) override;
    void forbidden_slot(int slot) override;
    GaugeDriver* served_driver() override { return driver; }
    void element_list(int number, Element* first, uint32_t value) override;
    void mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) override;
    void mouse_attach(MouseArea* list, GaugeDescriptor* gauge) override;
    void mouse_detach(MouseArea* list, GaugeDescriptor* gauge) override;
};
