// hud_host.cpp - one simulator frame of the HUD, driven through its records.
#include "hud_readouts/hud_host.h"

namespace {

// The variable slots of an element, by kind.
std::vector<VarSlot*> slots_of(Element* e) {
    // The pointers lead into the module's own records, so a value stored through them is what its
    // callbacks read. A kind not listed gives an empty list and is passed over.
    switch (e->kind) {
    case Needle: return {&element_as<NeedleElement>(e)->var};
    case String: {
        StringElement* s = element_as<StringElement>(e);
        return {&s->vars[0], &s->vars[1], &s->vars[2]};
    }
    case Slider: return {&element_as<SliderElement>(e)->x_var, &element_as<SliderElement>(e)->y_var};
    case Icon: return {&element_as<IconElement>(e)->var};
    case MovingImage:
        return {&element_as<MovingImageElement>(e)->x_var, &element_as<MovingImageElement>(e)->y_var};
    case Sprite: {
        SpriteElement* s = element_as<SpriteElement>(e);
        return {&s->x_var, &s->y_var, &s->angle_var};
    }
    default: return {};
    }
}

// The value callbacks of an element, by kind; null entries are skipped.
std::vector<ValueCallback> callbacks_of(Element* e) {
    switch (e->kind) {
    case Needle: return {element_as<NeedleElement>(e)->callback};
    case String: return {element_as<StringElement>(e)->callback};
    case Slider: return {element_as<SliderElement>(e)->y_callback};
    case MovingImage: return {element_as<MovingImageElement>(e)->y_callback};
    case Sprite: {
        SpriteElement* s = element_as<SpriteElement>(e);
        // List order is call order: x, then y, then angle.
        return {s->x_callback, s->y_callback, s->angle_callback};
    }
    default: return {};
    }
}

}  // namespace

// The gauge and the host are kept by pointer and reference, so both must outlive this object. The
// chain is filled first because element_count() in the last loop reads its size.
HudHost::HudHost(GaugeDescriptor* gauge, FakeHost& host) : gauge_(gauge), host_(host) {
    for (Element* e = gauge->element_list[0]; e != nullptr; e = next_element(e)) chain_.push_back(e);
    // Areas without a handler are left out, so a Control value counts handlers only, not records
    // in the list.
    for (MouseArea* a = gauge->mouse_areas; a->kind != MouseListEnd; ++a)
        if (a->kind == MouseAreaWithHandler) controls_.push_back(a);
    for (int i = 0; i < element_count(); ++i)
        if (chain_[i]->kind == String) texts_.emplace(i, GuardedText(element_as<StringElement>(chain_[i])->text_capacity));
}

void HudHost::click(Control control) {
    // at() throws if the gauge has fewer handlers than the Control value needs.
    MouseArea* area = controls_.at(static_cast<size_t>(control));
    const Point inside = {area->box.x + area->box.width / 2, area->box.y + area->box.height / 2};
    area->handler(&inside, area->event_flags);
}

void HudHost::frame() {
    // This comes before any slot is refreshed, so during it the slots still hold the previous
    // frame's values.
    gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
    // Refresh and callbacks alternate element by element: a callback sees its own slots fresh,
    // while elements further along the chain still hold old values.
    for (int i = 0; i < element_count(); ++i) {
        refresh_slots(chain_[i]);
        run_callbacks(i, chain_[i]);
    }
}

void HudHost::refresh_slots(Element* e) {
    for (VarSlot* slot : slots_of(e)) {
        // Token 0 marks an empty slot, whose value stays as it was.
        if (slot->token == 0) continue;
        auto it = host_.values.find(slot->token);
        // A variable the test never set reads as 0.0.
        slot->value = it == host_.values.end() ? 0.0 : it->second;
    }
}

void HudHost::run_callbacks(int index, Element* e) {
    if (e->kind == String) {
        GuardedText& buffer = texts_.at(index);
        // Without the refill, last frame's text could pass for this frame's. The record keeps
        // pointing into texts_ after the frame.
        buffer.refill();
        element_as<StringElement>(e)->text = buffer.buffer();
    }
    for (ValueCallback callback : callbacks_of(e)) {
        if (callback == nullptr) continue;
        const double result = callback(e);
        // A String element with a null callback gets no entry here, so value() throws for it.
        if (e->kind == String) string_values_[index] = result;
    }
}

bool HudHost::texts_sound() const {
    // Before the first frame the buffers hold only filler without a zero, so this returns false if
    // the HUD has any String element.
    for (const auto& entry : texts_)
        if (!entry.second.terminated() || !entry.second.guards_intact()) return false;
    return true;
}
