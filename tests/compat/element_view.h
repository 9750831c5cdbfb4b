// element_view.h - everything a host touches in one element record, whatever
// its kind and layout: the variable slots it refreshes, the callbacks it
// calls and the text buffer it supplies. Tests that drive a whole module the
// way the host does walk its chain with these views.
//
//   for (Element* e : element_chain(gauge)) {
//       ElementView v = view_of(e, gauge->version);
//       for (int i = 0; i < v.var_count; ++i) v.vars[i]->value = ...;
//       ...
//   }
#pragma once

#include <vector>

#include "host/element.h"
#include "host/module.h"

struct ElementView {
    Element* element = nullptr;
    bool known = false;  // a kind this layout has

    VarSlot* vars[3] = {};
    VariableCallback var_callbacks[3] = {};  // var_callbacks[i] takes vars[i]
    int var_count = 0;

    StringValueCallback string_callback = nullptr;  // takes vars[0]'s value
    char** text = nullptr;                          // String elements
    int32_t text_capacity = 0;

    ValueCallback value_callbacks[3] = {};
    int value_callback_count = 0;

    void add_var(VarSlot& slot, VariableCallback callback) {
        vars[var_count] = &slot;
        var_callbacks[var_count++] = callback;
    }
    void add_value(ValueCallback callback) { value_callbacks[value_callback_count++] = callback; }
};

// The elements of the gauge's chain in order, at most `limit` of them.
inline std::vector<Element*> element_chain(const GaugeDescriptor* gauge, size_t limit = 256) {
    std::vector<Element*> chain;
    for (Element* e = gauge->element_list ? gauge->element_list[0] : nullptr; e && chain.size() < limit;
         e = next_element(e))
        chain.push_back(e);
    return chain;
}

inline ElementView view_of_610(Element* e) {
    ElementView v;
    v.element = e;
    v.known = true;
    switch (e->kind) {
        case StaticImage:
            break;
        case Needle: {
            auto* n = element_as<NeedleElement610>(e);
            v.add_var(n->var, n->var_callback);
            break;
        }
        case String: {
            auto* s = element_as<StringElement610>(e);
            for (VarSlot& slot : s->vars) v.add_var(slot, nullptr);
            v.string_callback = s->string_callback;
            v.text = &s->text;
            v.text_capacity = s->text_capacity;
            break;
        }
        default:
            v.known = false;
    }
    return v;
}

inline ElementView view_of_700(Element* e) {
    ElementView v;
    v.element = e;
    v.known = true;
    switch (e->kind) {
        case StaticImage:
            break;
        case Needle: {
            auto* n = element_as<NeedleElement>(e);
            v.add_var(n->var, n->var_callback);
            v.add_value(n->callback);
            break;
        }
        case String: {
            auto* s = element_as<StringElement>(e);
            for (VarSlot& slot : s->vars) v.add_var(slot, nullptr);
            v.string_callback = s->string_callback;
            v.text = &s->text;
            v.text_capacity = s->text_capacity;
            v.add_value(s->callback);
            break;
        }
        case Slider: {
            auto* s = element_as<SliderElement>(e);
            v.add_var(s->x_var, s->x_var_callback);
            v.add_var(s->y_var, s->y_var_callback);
            v.add_value(s->y_callback);
            break;
        }
        case Icon: {
            auto* i = element_as<IconElement>(e);
            v.add_var(i->var, i->var_callback);
            break;
        }
        case MovingImage: {
            auto* m = element_as<MovingImageElement>(e);
            v.add_var(m->x_var, m->x_var_callback);
            v.add_var(m->y_var, m->y_var_callback);
            v.add_value(m->y_callback);
            break;
        }
        case Sprite: {
            auto* s = element_as<SpriteElement>(e);
            v.add_var(s->x_var, s->x_var_callback);
            v.add_var(s->y_var, s->y_var_callback);
            v.add_var(s->angle_var, s->angle_var_callback);
            v.add_value(s->x_callback);
            v.add_value(s->y_callback);
            v.add_value(s->angle_callback);
            break;
        }
        default:
            v.known = false;
    }
    return v;
}

// The view for a record of a gauge of descriptor `version` (700 or 610).
inline ElementView view_of(Element* e, uint32_t version) {
    return version == kDescriptorVersion610 ? view_of_610(e) : view_of_700(e);
}
