// soak_host.cpp - the lean host of the soak and reload tests.
#include "soak/soak_host.h"

#include <cstring>
#include <utility>

namespace {

// Plays the simulator for a gauge module, with just enough behaviour to run it for long and count
// what it calls. The service routines carry no context argument, so they reach the one SoakHost
// through this accessor and share its values and counters. SoakHost::reset fills the service table
// and has to run before a module uses it. A HostedGauge then lends text buffers to the gauge's
// elements, update_elements feeds them values and runs their callbacks, and text_problem tells
// whether a callback overran a buffer.
SoakHost& host() { return SoakHost::get(); }

void GAUGE_CALL lookup_var(HostVar* var) {
    ++host().lookups;
    var->value = host().value(var->token);
}

constexpr uint32_t kSetSelectedAirspeed = 0x101F5;
constexpr uint32_t kApAirspeedToken = 0x74;

// Storing the parameter answers the request: a later lookup of the airspeed token reads 110. Any
// other event or parameter changes no value and is counted as odd.
void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    ++host().key_events;
    if (event_id == kSetSelectedAirspeed && parameter == 110)
        host().values[kApAirspeedToken] = parameter;
    else
        ++host().odd_key_events;
}

void GAUGE_CALL element_list_service(Element*) { ++host().element_list_calls; }

// The unused second parameter has to stay, since under stdcall the called routine removes its own
// arguments from the stack. reset puts this routine in two slots, so on_service2 runs for a call
// through either.
void GAUGE_CALL element_list_service_arg(Element* first, uint32_t) {
    ++host().element_list_calls;
    if (host().on_service2) host().on_service2(first);
}

void GAUGE_CALL mouse_list_prepare(MouseArea*, GaugeDescriptor*, void*) { ++host().mouse_list_calls; }
void GAUGE_CALL mouse_list(MouseArea*, GaugeDescriptor*) { ++host().mouse_list_calls; }

void GAUGE_CALL unexpected_slot() { ++host().unexpected; }

// The cast makes routines of different signatures fit one table type. A caller has to call a slot
// with the routine's real signature.
template <typename Fn>
HostRoutine as_routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

}  // namespace

SoakHost& SoakHost::get() {
    static SoakHost h;
    return h;
}

void SoakHost::reset() {
    std::memset(values, 0, sizeof values);
    lookups = key_events = odd_key_events = element_list_calls = mouse_list_calls = unexpected = 0;
    // The hook is dropped along with the counts, so a test that wants it sets it after reset.
    on_service2 = nullptr;
    // Only routines without arguments may sit in the other slots: a module
    // calling one with arguments would unbalance its stack under stdcall,
    // which the count makes visible anyway.
    for (HostRoutine& r : services.slot) r = as_routine(&unexpected_slot);
    // The named slots are set after the loop that fills the whole table; the other order would
    // overwrite them with unexpected_slot.
    services.slot[host_slot::ElementListService1] = as_routine(&element_list_service);
    services.slot[host_slot::ElementListService2] = as_routine(&element_list_service_arg);
    services.slot[host_slot::ElementListService3] = as_routine(&element_list_service);
    services.slot[host_slot::ElementListService4] = as_routine(&element_list_service);
    services.slot[host_slot::ElementListService5] = as_routine(&element_list_service_arg);
    services.slot[host_slot::ElementListService6] = as_routine(&element_list_service);
    services.slot[host_slot::ElementListService7] = as_routine(&element_list_service);
    services.slot[host_slot::MouseListPrepare] = as_routine(&mouse_list_prepare);
    services.slot[host_slot::MouseListAttach] = as_routine(&mouse_list);
    services.slot[host_slot::MouseListDetach] = as_routine(&mouse_list);
    services.slot[host_slot::TriggerKeyEvent] = as_routine(&trigger_key_event);
    services.slot[host_slot::LookupVar] = as_routine(&lookup_var);
}

// Zero means there is no size to give: the kind is unknown, or it has no record in the older
// layout. A caller has to check for it before using the result as a length.
size_t element_record_size(uint32_t kind, RecordLayout layout) {
    const bool newer = layout == RecordLayout::Newer700;
    switch (kind) {
        case StaticImage: return newer ? sizeof(StaticImageElement) : sizeof(StaticImageElement610);
        case Needle: return newer ? sizeof(NeedleElement) : sizeof(NeedleElement610);
        case String: return newer ? sizeof(StringElement) : sizeof(StringElement610);
        case Slider: return newer ? sizeof(SliderElement) : 0;
        case Icon: return newer ? sizeof(IconElement) : 0;
        case MovingImage: return newer ? sizeof(MovingImageElement) : 0;
        case Sprite: return newer ? sizeof(SpriteElement) : 0;
        default: return 0;
    }
}

HostedGauge::HostedGauge(GaugeDescriptor* gauge, RecordLayout layout) : gauge_(gauge), layout_(layout) {
    // The limit of 64 ends the walk even if the list loops back on itself; elements beyond it are
    // neither updated nor checked.
    for (Element* e = gauge->element_list[0]; e != nullptr && chain_.size() < 64; e = next_element(e)) {
        chain_.push_back(e);
        std::vector<char> text;
        if (e->kind == String) {
            // The 610 record is used for both layouts, which relies on these fields having the
            // same offsets in the newer one.
            StringElement610* s = element_as<StringElement610>(e);
            // One byte is for the terminator, then come the guard bytes. With a capacity of 15,
            // indices 0 to 15 belong to the text and the guard starts at 16.
            text.assign(static_cast<size_t>(s->text_capacity) + 1 + kGuardBytes, kGuard);
            text[0] = '\0';
        }
        // Elements without text get an empty entry, which keeps index n the same element in chain_
        // and texts_.
        texts_.push_back(std::move(text));
    }
    // Pointers are handed out once texts_ has stopped growing. The buffers belong to this object,
    // so it has to outlive the module's writes to them.
    for (size_t n = 0; n < chain_.size(); ++n)
        if (!texts_[n].empty()) element_as<StringElement610>(chain_[n])->text = texts_[n].data();
}

namespace {

// Token 0 marks a slot with no variable, and its value is left as it was. The read bypasses
// lookup_var, so it does not add to that routine's count.
void refresh(VarSlot& slot, const SoakHost& host) {
    if (slot.token != 0) slot.value = host.value(slot.token);
}

void call_var_callback(VarSlot& slot, VariableCallback cb) {
    if (cb) cb(&slot);
}

void call_value_callback(Element* e, ValueCallback cb) {
    if (cb) cb(e);
}

}  // namespace

void HostedGauge::update_elements(const SoakHost& host) {
    for (Element* e : chain_) {
        switch (e->kind) {
            case Needle: refresh(element_as<NeedleElement610>(e)->var, host); break;
            case String:
                for (VarSlot& v : element_as<StringElement610>(e)->vars) refresh(v, host);
                break;
            case Slider:
                refresh(element_as<SliderElement>(e)->x_var, host);
                refresh(element_as<SliderElement>(e)->y_var, host);
                break;
            case Icon: refresh(element_as<IconElement>(e)->var, host); break;
            case MovingImage:
                refresh(element_as<MovingImageElement>(e)->x_var, host);
                refresh(element_as<MovingImageElement>(e)->y_var, host);
                break;
            case Sprite:
                refresh(element_as<SpriteElement>(e)->x_var, host);
                refresh(element_as<SpriteElement>(e)->y_var, host);
                refresh(element_as<SpriteElement>(e)->angle_var, host);
                break;
            default: break;
        }
    }
    // Callbacks wait for a second pass so that one reading another element's variable finds this
    // update's value, not the last one's.
    for (Element* e : chain_) call_callbacks(e);
}

// Variable callbacks run before value callbacks, so the latter see values already adjusted. The
// callback field of needles and strings is read for the newer layout alone; the kinds without a
// layout check have no older record.
void HostedGauge::call_callbacks(Element* e) {
    const bool newer = layout_ == RecordLayout::Newer700;
    switch (e->kind) {
        case Needle: {
            NeedleElement* n = element_as<NeedleElement>(e);
            call_var_callback(n->var, n->var_callback);
            if (newer) call_value_callback(e, n->callback);
            break;
        }
        case String: {
            StringElement* s = element_as<StringElement>(e);
            // A string callback receives the first variable's value, although update_elements
            // refreshes all of the element's variables.
            if (s->string_callback) s->string_callback(s->vars[0].value);
            if (newer) call_value_callback(e, s->callback);
            break;
        }
        case Slider: {
            SliderElement* s = element_as<SliderElement>(e);
            call_var_callback(s->x_var, s->x_var_callback);
            call_var_callback(s->y_var, s->y_var_callback);
            call_value_callback(e, s->y_callback);
            break;
        }
        case Icon: {
            IconElement* i = element_as<IconElement>(e);
            call_var_callback(i->var, i->var_callback);
            break;
        }
        case MovingImage: {
            MovingImageElement* m = element_as<MovingImageElement>(e);
            call_var_callback(m->x_var, m->x_var_callback);
            call_var_callback(m->y_var, m->y_var_callback);
            call_value_callback(e, m->y_callback);
            break;
        }
        case Sprite: {
            SpriteElement* s = element_as<SpriteElement>(e);
            call_var_callback(s->x_var, s->x_var_callback);
            call_var_callback(s->y_var, s->y_var_callback);
            call_var_callback(s->angle_var, s->angle_var_callback);
            call_value_callback(e, s->x_callback);
            call_value_callback(e, s->y_callback);
            call_value_callback(e, s->angle_callback);
            break;
        }
        default: break;
    }
}

std::string HostedGauge::text_problem() const {
    for (size_t n = 0; n < chain_.size(); ++n) {
        const std::vector<char>& t = texts_[n];
        if (t.empty()) continue;
        const size_t room = t.size() - kGuardBytes;
        // The search is bounded by the room for text, so an unterminated string is reported
        // without reading on into the guard.
        if (std::memchr(t.data(), '\0', room) == nullptr)
            return "element " + std::to_string(n) + ": text not terminated within its capacity";
        // The byte reported counts from the start of the buffer: for a capacity of 15, the first
        // byte past the end is 16.
        for (size_t i = room; i < t.size(); ++i)
            if (t[i] != kGuard)
                return "element " + std::to_string(n) + ": text written past its buffer (byte " + std::to_string(i) + ")";
    }
    return {};
}
