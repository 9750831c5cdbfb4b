// bench_host.cpp - the benchmark's host: flight rows, services, chain walk.
#include "bench/bench_host.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The one host the services below reach; a benchmark program runs one.
BenchHost* current_host = nullptr;

// The service table holds plain function pointers with no room for an object, so the services find
// their host through current_host. attach() sets it and must run before the module calls a
// service.
void GAUGE_CALL lookup_var_service(HostVar* var) { current_host->lookup_var(var); }

void GAUGE_CALL trigger_key_event_service(uint32_t event_id, uint32_t parameter) {
    current_host->trigger_key_event(event_id, parameter);
}

// The element-list and mouse-list services have nothing to do in a frame.
void GAUGE_CALL ignored_service() {}

// Stand-ins for the module's callbacks that do nothing.
double GAUGE_CALL empty_value_callback(Element*) { return 0.0; }
double GAUGE_CALL empty_variable_callback(VarSlot*) { return 0.0; }
double GAUGE_CALL empty_string_callback(double) { return 0.0; }

constexpr uint32_t kSetSelectedAirspeedEvent = 0x101F5;
constexpr uint32_t kSelectedAirspeedToken = 0x74;

}  // namespace

// Flattens the flight into one list of changes, row after row, with row_start_ holding where each
// row begins. Rows with 3 and 1 filled cells give row_start_ 0, 3, 4, so row 1 is changes_[3]
// alone.
BenchHost::BenchHost(const Flight& flight) : values_(kTokenLimit, 0.0) {
    const int columns = flight.columns();
    for (int row = 0; row < flight.rows; ++row) {
        row_start_.push_back(changes_.size());
        for (int c = 0; c < columns; ++c) {
            const size_t cell = static_cast<size_t>(row) * columns + c;
            // Dropping tokens outside the table here lets apply_row index values_ without a check.
            if (flight.present[cell] && flight.tokens[c] < kTokenLimit)
                changes_.push_back(Change{flight.tokens[c], flight.cells[cell]});
        }
    }
    // The extra end entry gives the last row an upper bound in apply_row.
    row_start_.push_back(changes_.size());
}

void BenchHost::attach(GaugeDescriptor* gauge, ModuleImportTable& imports) {
    current_host = this;
    // Fills the whole table first, so that the slots not set below do nothing when called.
    for (HostRoutine& slot : services_.slot) slot = ignored_service;
    services_.slot[host_slot::LookupVar] = reinterpret_cast<HostRoutine>(lookup_var_service);
    services_.slot[host_slot::TriggerKeyEvent] = reinterpret_cast<HostRoutine>(trigger_key_event_service);
    imports.services = &services_;

    gauge_ = gauge;
    // Decides whether the elements' value callbacks are read at all; for any other version
    // add_element leaves those fields alone.
    const bool newer_layout = gauge->version == kDescriptorVersion700;
    for (Element* e = gauge->element_list[0]; e != nullptr; e = next_element(e)) {
        chain_.push_back(e);
        add_element(e, newer_layout);
    }
    // c is a copy, so calls_ keeps the module's routines while empty_calls_ gets the same
    // elements, slots and order with empty ones.
    for (Call c : calls_) {
        (c.text ? text_calls_ : other_calls_).push_back(c);
        if (c.kind == Value) c.routine = reinterpret_cast<void*>(empty_value_callback);
        if (c.kind == Variable) c.routine = reinterpret_cast<void*>(empty_variable_callback);
        if (c.kind == StringValue) c.routine = reinterpret_cast<void*>(empty_string_callback);
        empty_calls_.push_back(c);
    }
}

void BenchHost::add_slot(VarSlot* slot, VariableCallback callback) {
    if (slot->token != 0) slots_.push_back(slot);
    if (callback) calls_.push_back(Call{Variable, reinterpret_cast<void*>(callback), nullptr, slot, false});
}

// Only a String element's value callback counts as text; the flag decides between text_calls_ and
// other_calls_ in attach().
void BenchHost::add_value_call(ValueCallback callback, Element* e) {
    if (callback) calls_.push_back(Call{Value, reinterpret_cast<void*>(callback), e, nullptr, e->kind == String});
}

// Registers an element's calls in a fixed order: variable callbacks, then the string callback,
// then value callbacks. A kind without a case adds nothing here but stays in chain_.
void BenchHost::add_element(Element* e, bool newer) {
    switch (e->kind) {
        case Needle: {
            // The slot and its callback are read through the 610 record for either version; only
            // the value callback needs the other record type.
            auto* n = element_as<NeedleElement610>(e);
            add_slot(&n->var, n->var_callback);
            if (newer) add_value_call(element_as<NeedleElement>(e)->callback, e);
            break;
        }
        case String: {
            auto* s = element_as<StringElement610>(e);
            // String slots are refreshed like the others but are given no variable callback.
            for (VarSlot& slot : s->vars) add_slot(&slot, nullptr);
            // The host owns the text storage, with one byte beyond the capacity for the final
            // zero.
            text_buffers_.emplace_back(static_cast<size_t>(s->text_capacity) + 1, '\0');
            s->text = text_buffers_.back().data();
            if (s->string_callback)
                calls_.push_back(
                    Call{StringValue, reinterpret_cast<void*>(s->string_callback), e, &s->vars[0], true});
            if (newer) add_value_call(element_as<StringElement>(e)->callback, e);
            break;
        }
        case Slider: {
            auto* s = element_as<SliderElement>(e);
            add_slot(&s->x_var, s->x_var_callback);
            add_slot(&s->y_var, s->y_var_callback);
            if (newer) add_value_call(s->y_callback, e);
            break;
        }
        case Icon: {
            auto* c = element_as<IconElement>(e);
            add_slot(&c->var, c->var_callback);
            break;
        }
        case MovingImage: {
            auto* m = element_as<MovingImageElement>(e);
            add_slot(&m->x_var, m->x_var_callback);
            add_slot(&m->y_var, m->y_var_callback);
            if (newer) add_value_call(m->y_callback, e);
            break;
        }
        case Sprite: {
            auto* s = element_as<SpriteElement>(e);
            add_slot(&s->x_var, s->x_var_callback);
            add_slot(&s->y_var, s->y_var_callback);
            add_slot(&s->angle_var, s->angle_var_callback);
            if (newer) {
                add_value_call(s->x_callback, e);
                add_value_call(s->y_callback, e);
                add_value_call(s->angle_callback, e);
            }
            break;
        }
        default:
            break;
    }
}

// Touches only the cells filled in this row, so other tokens keep their values from earlier rows;
// rows must therefore be applied in order from 0. Starting a new pass does not clear values_.
void BenchHost::apply_row(int row) {
    for (size_t i = row_start_[row]; i < row_start_[row + 1]; ++i) values_[changes_[i].token] = changes_[i].value;
}

void BenchHost::refresh_slots() {
    for (VarSlot* slot : slots_) slot->value = value(slot->token);
}

void BenchHost::run_gauge_callback() {
    if (gauge_->gauge_callback) gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
}

const std::vector<BenchHost::Call>& BenchHost::calls_of(CallbackFilter which) const {
    return which == TextCallbacks ? text_calls_ : which == OtherCallbacks ? other_calls_ : calls_;
}

int BenchHost::callbacks(CallbackFilter which) const { return static_cast<int>(calls_of(which).size()); }

void BenchHost::run_callbacks(CallbackFilter which) { dispatch(calls_of(which)); }

void BenchHost::dispatch(const std::vector<Call>& calls) {
    for (const Call& c : calls) {
        switch (c.kind) {
            case Value: reinterpret_cast<ValueCallback>(c.routine)(c.element); break;
            case Variable: reinterpret_cast<VariableCallback>(c.routine)(c.slot); break;
            case StringValue: reinterpret_cast<StringValueCallback>(c.routine)(c.slot->value); break;
        }
    }
}

void BenchHost::run_interface_only(int lookups) {
    // Calls through the table entry rather than lookup_var directly, to include the cost of the
    // module's way in.
    const LookupVarFn lookup = reinterpret_cast<LookupVarFn>(services_.slot[host_slot::LookupVar]);
    for (int i = 0; i < lookups; ++i) lookup(&scratch_var_);
    if (gauge_->gauge_callback) {
        int elements = 0;
        for (Element* e = chain_[0]; e != nullptr; e = next_element(e)) ++elements;
        walked_ = elements;
    }
    dispatch(empty_calls_);
}

// The index must lie within the gauge's mouse areas. A missing handler ends the program instead of
// letting the run go on as if the click had worked.
void BenchHost::click(int index, uint32_t event_flags) {
    MouseArea& area = gauge_->mouse_areas[index];
    if (!area.handler) {
        std::fprintf(stderr, "bench: mouse area %d of the gauge has no handler\n", index);
        std::exit(1);
    }
    area.handler(nullptr, event_flags);
}

// A new value is seen by lookups at once and by variable slots after the next refresh_slots, and
// it lasts until a row fills that token's cell.
void BenchHost::trigger_key_event(uint32_t event_id, uint32_t parameter) {
    ++events_;
    // The simulation carries it out: the selected airspeed becomes the parameter.
    if (event_id == kSetSelectedAirspeedEvent) values_[kSelectedAirspeedToken] = parameter;
}
