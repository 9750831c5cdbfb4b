// bench_gauge.cpp - the benchmark's host: flight rows, services, chain walk.
#include "bench/bench_gauge.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Stand-ins for the module's callbacks that do nothing.
double GAUGE_CALL empty_value_callback(Element*) { return 0.0; }
// Takes the same argument type as the module's variable callbacks, so dispatch makes the same kind
// of call for either.
double GAUGE_CALL empty_variable_callback(VarSlot*) { return 0.0; }
double GAUGE_CALL empty_string_callback(double) { return 0.0; }

}  // namespace

// Keeps a reference to flight, so the Flight must outlive this host. Tokens of 0x1000 and above
// stay out of columns_, which lets apply_row index values_ without a check.
BenchGauge::BenchGauge(const Flight& flight) : flight_(flight), state_(flight), values_(kTokenLimit, 0.0) {
    for (uint32_t token : flight.tokens)
        if (token < kTokenLimit) columns_.push_back(token);
}

void BenchGauge::attach(GaugeDescriptor* gauge, ModuleImportTable& imports) {
    services_.serve(this);
    imports.services = services_.services();

    gauge_ = gauge;
    const RecordLayout layout = record_layout(*gauge);
    for (Element* e = gauge->element_list[0]; e != nullptr; e = next_element(e)) {
        chain_.push_back(e);
        add_element(e, layout);
    }
    // Each call is copied by value: the list for its filter gets the module's routine first, and
    // only then does the copy get an empty routine of the same signature, so that dispatch can
    // treat both lists alike.
    for (Call c : calls_) {
        (c.text ? text_calls_ : other_calls_).push_back(c);
        if (c.signature == Value) c.routine = reinterpret_cast<void*>(empty_value_callback);
        if (c.signature == Variable) c.routine = reinterpret_cast<void*>(empty_variable_callback);
        if (c.signature == StringValue) c.routine = reinterpret_cast<void*>(empty_string_callback);
        empty_calls_.push_back(c);
    }
}

// Token 0 marks an empty slot, which is not refreshed, but its callback is still registered and
// called.
void BenchGauge::add_slot(VarSlot* slot, VariableCallback callback) {
    if (slot->token != 0) slots_.push_back(slot);
    if (callback) calls_.push_back(Call{Variable, reinterpret_cast<void*>(callback), nullptr, slot, false});
}

void BenchGauge::add_value_call(ValueCallback callback, Element* e, bool text) {
    if (callback) calls_.push_back(Call{Value, reinterpret_cast<void*>(callback), e, nullptr, text});
}

// The element's slots with their variable callbacks, its string callback,
// then its value callbacks: the panel's order.
void BenchGauge::add_element(Element* e, RecordLayout layout) {
    const ElementView v(e, layout);
    for (int s = 0; s < v.slot_count(); ++s) add_slot(&v.slot(s), v.var_callback(s));
    if (v.has_text()) {
        // One byte more than the capacity leaves room for the final zero. When the outer vector
        // grows, the inner vectors are moved and keep their storage, so the pointers already given
        // to elements stay valid.
        text_buffers_.emplace_back(static_cast<size_t>(v.text_capacity()) + 1, '\0');
        v.text() = text_buffers_.back().data();
        if (const StringValueCallback callback = v.string_callback())
            calls_.push_back(Call{StringValue, reinterpret_cast<void*>(callback), e, &v.slot(0), true});
    }
    for (int c = 0; c < v.value_callback_count(); ++c) add_value_call(v.value_callback(c), e, v.has_text());
}

// Copies only the flight's own columns; a token outside them keeps what set() last put in values_,
// or 0.0.
void BenchGauge::apply_row(int row) {
    state_.apply_row(row);
    for (uint32_t token : columns_) values_[token] = state_.value(token);
}

void BenchGauge::refresh_slots() {
    for (VarSlot* slot : slots_) store_variable(slot, value(slot->token));
}

void BenchGauge::run_gauge_callback() {
    if (gauge_->gauge_callback) gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
}

const std::vector<BenchGauge::Call>& BenchGauge::calls_of(CallbackFilter which) const {
    return which == TextCallbacks ? text_calls_ : which == OtherCallbacks ? other_calls_ : calls_;
}

int BenchGauge::callbacks(CallbackFilter which) const { return static_cast<int>(calls_of(which).size()); }

void BenchGauge::run_callbacks(CallbackFilter which) { dispatch(calls_of(which)); }

// The routine is stored as void*, so the signature must name its real type for the cast back. A
// string callback gets the slot's value as it is at the time of the call, so refresh_slots has to
// run first.
void BenchGauge::dispatch(const std::vector<Call>& calls) {
    for (const Call& c : calls) {
        switch (c.signature) {
            case Value: reinterpret_cast<ValueCallback>(c.routine)(c.element); break;
            case Variable: reinterpret_cast<VariableCallback>(c.routine)(c.slot); break;
            case StringValue: reinterpret_cast<StringValueCallback>(c.routine)(c.slot->value); break;
        }
    }
}

void BenchGauge::run_interface_only(int lookups) {
    // Takes the routine from the service table that the module is given, so the cost of the
    // indirect call is included. These calls also raise lookups_.
    const LookupVarFn lookup = reinterpret_cast<LookupVarFn>(services_.services()->slot[host_slot::LookupVar]);
    for (int i = 0; i < lookups; ++i) lookup(&scratch_var_);
    if (gauge_->gauge_callback) {
        int elements = 0;
        for (Element* e = chain_[0]; e != nullptr; e = next_element(e)) ++elements;
        // The volatile store keeps the compiler from dropping the walk.
        walked_ = elements;
    }
    dispatch(empty_calls_);
}

void BenchGauge::click(int index, uint32_t event_flags) {
    MouseArea& area = gauge_->mouse_areas[index];
    if (!area.handler) {
        std::fprintf(stderr, "bench: mouse area %d of the gauge has no handler\n", index);
        std::exit(1);
    }
    area.handler(nullptr, event_flags);
}

void BenchGauge::trigger_key_event(uint32_t event_id, uint32_t parameter) {
    ++events_;
    carry_out_event(this, 0, event_id, parameter);
}

// Both copies are written: values_ so that a lookup later in the same frame sees the change,
// state_ so that the next apply_row does not copy the old value back over it.
void BenchGauge::set(uint32_t token, double value) {
    state_.set(token, value);
    if (token < kTokenLimit) values_[token] = value;
}

void BenchGauge::forbidden_slot(int slot) {
    std::fprintf(stderr, "bench: the module called host service slot %d, which no gauge module may call\n", slot);
    std::exit(1);
}
