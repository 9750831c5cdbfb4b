// bench_gauge.h - a minimal host for timing a gauge module's frame.
//
// It does what the panel does each frame, with nothing else around it: the
// flights' FlightState applies the flight's rows, and the values of the
// flight's columns are then copied into a flat table by token, which
// LookupVar reads through the service table and the simulation every host
// uses (engine/service_table.h, panel/flights/simulation.h); the element
// chain is walked once at start, through the
// element-kind table (interface/element_kinds.h), into a list of variable slots
// to refresh and a list of callbacks to call, in chain order.
//
//   BenchGauge host(flight);                  // a parsed flight file
//   host.attach(Linkage.gauges[0], ImportTable);
//   for (int row = 0; row < host.rows(); ++row) {
//       host.apply_row(row);
//       host.refresh_slots();
//       host.run_frame();                    // gauge callback, then every callback
//   }
#pragma once

#include <cstdint>
#include <vector>

#include "engine/service_table.h"
#include "interface/element_kinds.h"
#include "interface/module.h"
#include "panel/flights/flight.h"

class BenchGauge final : private ServiceHandler, private SimulatedValues {
public:
    explicit BenchGauge(const Flight& flight);

    // Fills the module's import table with this host's services and walks
    // the gauge's chain.
    void attach(GaugeDescriptor* gauge, ModuleImportTable& imports);

    int rows() const { return flight_.rows; }
    // The simulation takes the flight's values of `row` (empty cells keep).
    void apply_row(int row);
    // Every non-empty variable slot of every element gets its current value.
    void refresh_slots();
    // The gauge callback with service 10 (where there is one), then every
    // element's callbacks in chain order, hidden elements' too.
    void run_frame() {
        run_gauge_callback();
        run_callbacks(AllCallbacks);
    }
    // The two halves of a frame, for a breakdown of its cost.
    enum CallbackFilter { AllCallbacks, TextCallbacks, OtherCallbacks };
    void run_gauge_callback();
    void run_callbacks(CallbackFilter which);
    int callbacks(CallbackFilter which) const;
    // The frame's traffic across the interface with none of the module's
    // work: `lookups` LookupVar calls, one walk along the chain when the
    // gauge has a gauge callback (its display step must walk it), and every
    // callback of the frame replaced by one that does nothing.
    void run_interface_only(int lookups);

    // Calls the handler of the gauge's mouse area `index` with `event_flags`.
    void click(int index, uint32_t event_flags);

    const std::vector<Element*>& chain() const { return chain_; }
    double value(uint32_t token, bool* known = nullptr) const override {
        if (known) *known = token < kTokenLimit;
        return token < kTokenLimit ? values_[token] : 0.0;
    }
    int events() const { return events_; }
    long long lookups() const { return lookups_; }

private:
    friend class ServiceTable;  // its LookupVar thunk calls lookup_var directly
    // ServiceHandler: LookupVar and the one event; the element-list and
    // mouse-list services have nothing to do in a frame.
    void lookup_var(HostVar* var) override {
        ++lookups_;
        store_variable(var, value(var->token));
    }
    void trigger_key_event(uint32_t event_id, uint32_t parameter) override;
    [[noreturn]] void forbidden_slot(int slot) override;
    // SimulatedValues: an event's effect, in the flight's state and the flat table.
    void set(uint32_t token, double value) override;

    static constexpr uint32_t kTokenLimit = 0x1000;

    // Which of the three callback signatures a call has.
    enum Signature : uint8_t { Value, Variable, StringValue };
    struct Call {
        Signature signature;
        void* routine;
        Element* element;
        VarSlot* slot;  // Variable: the slot passed; StringValue: its first variable
        bool text;      // a String element's
    };

    void add_element(Element* e, RecordLayout layout);
    void add_slot(VarSlot* slot, VariableCallback callback);
    void add_value_call(ValueCallback callback, Element* e, bool text);
    const std::vector<Call>& calls_of(CallbackFilter which) const;
    void dispatch(const std::vector<Call>& calls);

    const Flight& flight_;
    FlightState state_;
    std::vector<uint32_t> columns_;  // the flight's tokens that the flat table holds
    std::vector<double> values_;
    GaugeDescriptor* gauge_ = nullptr;
    std::vector<Element*> chain_;
    std::vector<VarSlot*> slots_;
    std::vector<Call> calls_;  // in chain order
    std::vector<Call> text_calls_;
    std::vector<Call> other_calls_;
    std::vector<Call> empty_calls_;  // the same calls, to routines that do nothing
    std::vector<std::vector<char>> text_buffers_;
    ServiceTable services_;
    int events_ = 0;
    long long lookups_ = 0;
    HostVar scratch_var_{};
    volatile int walked_ = 0;
};
