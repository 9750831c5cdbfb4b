// page_gauge.cpp - the page's service tables, pictures from PNG files, the
// drawing plan and one frame's snapshot.
#include "web/wasm/page_gauge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "interface/host_services.h"
#include "panel/drawing/compositor.h"
#include "panel/drawing/dib.h"
#include "engine/gauge_plan_reader.h"
#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

namespace {

constexpr int kHosts = 2;
PageGauge* g_hosts[kHosts] = {};
HostServices g_services[kHosts] = {};

template <int H, int Number>
void GAUGE_CALL element_list_service(Element* first) {
    g_hosts[H]->driver().service_element_list(Number, first, 0);
}
template <int H, int Number>
void GAUGE_CALL element_list_service_value(Element* first, uint32_t value) {
    g_hosts[H]->driver().service_element_list(Number, first, value);
}
template <int H>
void GAUGE_CALL mouse_list_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    g_hosts[H]->driver().service_mouse_prepare(list, gauge, record_plus_4);
}
template <int H>
void GAUGE_CALL mouse_list_attach(MouseArea* list, GaugeDescriptor* gauge) {
    g_hosts[H]->driver().service_mouse_attach(list, gauge);
}
template <int H>
void GAUGE_CALL mouse_list_detach(MouseArea* list, GaugeDescriptor* gauge) {
    g_hosts[H]->driver().service_mouse_detach(list, gauge);
}
template <int H>
void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    g_hosts[H]->service_trigger_key_event(event_id, parameter);
}
template <int H>
void GAUGE_CALL lookup_var(HostVar* var) {
    g_hosts[H]->service_lookup_var(var);
}

// A slot no module may call. Its arguments are unknown, so it cannot return
// safely; in WebAssembly a call with any arguments already traps on the
// signature, and one without them is stopped here.
void GAUGE_CALL forbidden_slot() {
    std::fprintf(stderr, "page: fault: the module called a host service slot no gauge module may call\n");
    __builtin_trap();
}

template <typename Fn>
HostRoutine as_routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

template <int H>
void fill_services() {
    HostServices& s = g_services[H];
    std::fill(std::begin(s.slot), std::end(s.slot), &forbidden_slot);
    s.slot[host_slot::ElementListService1] = as_routine(&element_list_service<H, 1>);
    s.slot[host_slot::ElementListService2] = as_routine(&element_list_service_value<H, 2>);
    s.slot[host_slot::ElementListService3] = as_routine(&element_list_service<H, 3>);
    s.slot[host_slot::ElementListService4] = as_routine(&element_list_service<H, 4>);
    s.slot[host_slot::ElementListService5] = as_routine(&element_list_service_value<H, 5>);
    s.slot[host_slot::ElementListService6] = as_routine(&element_list_service<H, 6>);
    s.slot[host_slot::ElementListService7] = as_routine(&element_list_service<H, 7>);
    s.slot[host_slot::MouseListPrepare] = as_routine(&mouse_list_prepare<H>);
    s.slot[host_slot::MouseListAttach] = as_routine(&mouse_list_attach<H>);
    s.slot[host_slot::MouseListDetach] = as_routine(&mouse_list_detach<H>);
    s.slot[host_slot::TriggerKeyEvent] = as_routine(&trigger_key_event<H>);
    s.slot[host_slot::LookupVar] = as_routine(&lookup_var<H>);
}

}  // namespace

PageGauge::PageGauge(ModuleLinkage& linkage, ModuleImportTable& imports, int host_number)
    : linkage_(linkage), imports_(imports), host_number_(host_number),
      driver_(this) {}

bool PageGauge::load(std::string* error) {
    if (host_number_ < 0 || host_number_ >= kHosts || g_hosts[host_number_]) {
        *error = "host number " + std::to_string(host_number_) + " is taken or out of range";
        return false;
    }
    const GaugeDescriptor* gauge = linkage_.gauges[0];
    if (!gauge) {
        *error = "Linkage lists no gauge";
        return false;
    }
    const auto pictures = [this](uint32_t id, const Picture** out, std::string* why) {
        return load_picture(id, out, why);
    };
    std::string why;
    if (!read_gauge_plan(linkage_, &driver_, nullptr, pictures, &plan_, &text_styles_, &why)) {
        *error = gauge->name + std::string(": ") + why;
        return false;
    }
    const size_t count = driver_.size();
    values_.start(count);
    callbacks_.assign(count, {});

    g_hosts[host_number_] = this;
    if (host_number_ == 0) fill_services<0>();
    else fill_services<1>();
    imports_.services = &g_services[host_number_];
    return true;
}

bool PageGauge::add_picture(uint32_t id, const std::string& name, const uint8_t* data, size_t size,
                            std::string* error) {
    auto picture = std::make_unique<Picture>();
    std::string why;
    if (pictures_.count(id) || !decode_dib(data, size, picture.get(), &why)) {
        *error = "bitmap " + hex(id) + " (" + name + "): " + (why.empty() ? "given twice" : why);
        return false;
    }
    pictures_[id] = std::move(picture);
    picture_names_[id] = name;
    return true;
}

std::vector<std::pair<const void*, size_t>> PageGauge::picture_memory() const {
    std::vector<std::pair<const void*, size_t>> out;
    for (const auto& p : pictures_) out.emplace_back(p.second->pixels.data(), p.second->pixels.size() * sizeof(uint32_t));
    return out;
}

bool PageGauge::load_picture(uint32_t id, const Picture** out, std::string* why) {
    auto it = pictures_.find(id);
    if (it == pictures_.end()) {
        *why = "bitmap " + hex(id) + " is missing from the page's pictures";
        return false;
    }
    *out = it->second.get();
    return true;
}

std::string PageGauge::picture_name(size_t element) const {
    if (!plan_.elements[element].picture) return "";
    auto it = picture_names_.find(driver_.chain()[element]->bitmap_id);
    return it == picture_names_.end() ? "" : it->second;
}

void PageGauge::install() {
    if (driver_.installed()) driver_.uninstall();
    values_.start(driver_.size());
    flight_ = nullptr;
    driver_.install();
}

GaugeDriver::Click PageGauge::click(int x, int y, bool right_button) { return driver_.click(x, y, right_button); }

void PageGauge::run_frame(int frame, FlightState* flight) {
    flight_ = flight;
    frame_ = frame;
    for (auto& c : callbacks_) c.clear();
    snapshot_.frame = frame;
    snapshot_.elements.assign(driver_.size(), ElementFrame{});
    driver_.run_frame(frame);
}

void PageGauge::after_call(const ModuleCall& call) {
    if (call.element < 0 || static_cast<size_t>(call.element) >= callbacks_.size()) return;
    if (call.what == ModuleCall::VariableCallback || call.what == ModuleCall::StringCallback ||
        call.what == ModuleCall::ValueCallback)
        callbacks_[call.element].push_back(CallbackResult{call.what, call.number, call.result});
}

void PageGauge::frame_drawn(int) {
    values_.read(driver_, plan_, &snapshot_);  // texts stay null: the page draws them
    snapshot_.pitch = flight_ ? flight_->value(var_token::pitch) : 0.0;
    snapshot_.bank = flight_ ? flight_->value(var_token::bank) : 0.0;
}

void PageGauge::compose(bool outside_view) {
    RenderOptions options;
    options.outside_view = outside_view;
    render_frame(plan_, snapshot_, options, &frame_picture_);
    rgba_.resize(frame_picture_.pixels.size() * 4);
    uint8_t* o = rgba_.data();
    for (uint32_t p : frame_picture_.pixels) {
        *o++ = static_cast<uint8_t>(red_of(p));
        *o++ = static_cast<uint8_t>(green_of(p));
        *o++ = static_cast<uint8_t>(blue_of(p));
        *o++ = 255;
    }
}

void PageGauge::service_trigger_key_event(uint32_t event_id, uint32_t parameter) {
    std::string line = "frame " + std::to_string(frame_) + ": event " + hex(event_id) + " parameter " +
                       std::to_string(parameter) + ": ";
    if (event_id == host_event::set_selected_airspeed && flight_) {
        flight_->set(var_token::ap_airspeed, static_cast<double>(parameter));
        line += "the selected airspeed (ap_airspeed) is now " + std::to_string(parameter);
    } else {
        line += "not simulated, ignored";
    }
    if (events_.size() < 1000) events_.push_back(line);
}

void PageGauge::service_lookup_var(HostVar* var) {
    const double value = flight_ ? flight_->value(var->token) : 0.0;
    if (stored_as_integer(var->token)) {
        // The whole number's bytes, lowest first, as the host stores a flags word.
        const int64_t whole = value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
        std::memcpy(&var->value, &whole, sizeof whole);
        return;
    }
    var->value = value;
}
