// bench_host.cpp - the benchmark's host: flight rows, services, chain walk.
#include "bench/bench_host.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The one host the services below reach; a benchmark program runs one.
BenchHost* current_host = nullptr;

void GAUGE_CALL lookup_var_service(HostVar* var) { current_host->lookup_var(var); }

void GAUGE_CALL trigger_key_event_service(uint32_t event_id, uint32_t parameter) {
    current_host->trigger_key_event(event_id, parameter);
}

// The element-list and mouse-list services have nothing to do in a frame.
void GAUGE_CALL ignored_service() {}

constexpr uint32_t kSetSelectedAirspeedEvent = 0x101F5;
constexpr uint32_t kSelectedAirspeedToken = 0x74;

}  // namespace

BenchHost::BenchHost(const Flight& flight) : values_(kTokenLimit, 0.0) {
    const int columns = flight.columns();
    for (int row = 0; row < flight.rows; ++row) {
        row_start_.push_back(changes_.size());
        for (int c = 0; c < columns; ++c) {
            const size_t cell = static_cast<size_t>(row) * columns + c;
            if (flight.present[cell] && flight.tokens[c] < kTokenLimit)
                changes_.push_back(Change{flight.tokens[c], flight.cells[cell]});
        }
    }
    row_start_.push_back(changes_.size());
}

void BenchHost::attach(GaugeDescriptor* gauge, ModuleImportTable& imports) {
    current_host = this;
    for (HostRoutine& slot : services_.slot) slot = ignored_service;
    services_.slot[host_slot::LookupVar] = reinterpret_cast<HostRoutine>(lookup_var_service);
    services_.slot[host_slot::TriggerKeyEvent] = reinterpret_cast<HostRoutine>(trigger_key_event_service);
    imports.services = &services_;

    gauge_ = gauge;
    const bool newer_layout = gauge->version == kDescriptorVersion700;
    for (Element* e = gauge->element_list[0]; e != nullptr; e = next_element(e)) {
        chain_.push_back(e);
        add_element(e, newer_layout);
    }
}

void BenchHost::add_slot(VarSlot* slot, VariableCallback callback) {
    if (slot->token != 0) slots_.push_back(slot);
    if (callback) calls_.push_back(Call{Variable, reinterpret_cast<void*>(callback), nullptr, slot, false});
}

void BenchHost::add_value_call(ValueCallback callback, Element* e) {
    if (callback) calls_.push_back(Call{Value, reinterpret_cast<void*>(callback), e, nullptr, e->kind == String});
}

void BenchHost::add_element(Element* e, bool newer) {
    switch (e->kind) {
        case Needle: {
            auto* n = element_as<NeedleElement610>(e);
            add_slot(&n->var, n->var_callback);
            if (newer) add_value_call(element_as<NeedleElement>(e)->callback, e);
            break;
        }
        case String: {
            auto* s = element_as<StringElement610>(e);
            for (VarSlot& slot : s->vars) add_slot(&slot, nullptr);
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

void BenchHost::apply_row(int row) {
    for (size_t i = row_start_[row]; i < row_start_[row + 1]; ++i) values_[changes_[i].token] = changes_[i].value;
}

void BenchHost::refresh_slots() {
    for (VarSlot* slot : slots_) slot->value = value(slot->token);
}

void BenchHost::run_gauge_callback() {
    if (gauge_->gauge_callback) gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
}

namespace {
bool wanted(BenchHost::CallbackFilter which, bool text) {
    return which == BenchHost::AllCallbacks || (which == BenchHost::TextCallbacks) == text;
}
}  // namespace

int BenchHost::callbacks(CallbackFilter which) const {
    int n = 0;
    for (const Call& c : calls_) n += wanted(which, c.text) ? 1 : 0;
    return n;
}

void BenchHost::run_callbacks(CallbackFilter which) {
    for (const Call& c : calls_) {
        if (!wanted(which, c.text)) continue;
        switch (c.kind) {
            case Value: reinterpret_cast<ValueCallback>(c.routine)(c.element); break;
            case Variable: reinterpret_cast<VariableCallback>(c.routine)(c.slot); break;
            case StringValue: reinterpret_cast<StringValueCallback>(c.routine)(c.slot->value); break;
        }
    }
}

void BenchHost::click(int index, uint32_t event_flags) {
    MouseArea& area = gauge_->mouse_areas[index];
    if (!area.handler) {
        std::fprintf(stderr, "bench: mouse area %d of the gauge has no handler\n", index);
        std::exit(1);
    }
    area.handler(nullptr, event_flags);
}

void BenchHost::trigger_key_event(uint32_t event_id, uint32_t parameter) {
    ++events_;
    // The simulation carries it out: the selected airspeed becomes the parameter.
    if (event_id == kSetSelectedAirspeedEvent) values_[kSelectedAirspeedToken] = parameter;
}
