// page_gauge.cpp - the page's services, pictures from the packs, the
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

// Runs one gauge module for the page: bitmaps are decoded and kept by id, load() builds a drawing
// plan that points at them, and each frame goes through the driver, which calls back into this
// object. Pictures have to be added before load(), because the plan looks them up there.
// run_frame() keeps the flight, frame number and snapshot in members, since the driver's hooks and
// the module's service calls are not handed them. compose() then needs just the plan and a
// finished snapshot.
PageGauge::PageGauge(ModuleLinkage& linkage, ModuleImportTable& imports)
    : linkage_(linkage), imports_(imports), driver_(this) {}

bool PageGauge::load(std::string* error) {
    GaugeDescriptor* gauge = linkage_.gauges[0];
    if (!gauge) {
        *error = "Linkage lists no gauge";
        return false;
    }
    const auto pictures = [this](uint32_t id, const Picture** out, std::string* why) {
        return load_picture(id, out, why);
    };
    std::string why;
    if (!read_gauge_plan(linkage_, *gauge, &driver_, nullptr, pictures, &plan_, &text_styles_, &why)) {
        *error = gauge->name + std::string(": ") + why;
        return false;
    }
    const size_t count = driver_.size();
    values_.start(count);
    callbacks_.assign(count, {});

    // Comes last, so a load that fails above leaves the module's import table as this method found
    // it.
    services_.serve(this);
    imports_.services = services_.services();
    return true;
}

bool PageGauge::add_picture(uint32_t id, const std::string& name, const uint8_t* data, size_t size,
                            std::string* error) {
    auto picture = std::make_unique<Picture>();
    std::string why;
    // The id is tested first, so a repeated one is not decoded and the first picture stays. An
    // empty why then tells the message that the id was a duplicate.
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
    // Sizes are in bytes: a 100 by 50 picture has 5000 pixels and reports 20000.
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
    // The element number indexes both the plan and the driver's chain and is not range-checked, so
    // callers must pass a valid one.
    if (!plan_.elements[element].picture) return "";
    auto it = picture_names_.find(driver_.chain()[element]->bitmap_id);
    return it == picture_names_.end() ? "" : it->second;
}

void PageGauge::install() {
    if (driver_.installed()) driver_.uninstall();
    values_.start(driver_.size());
    // A lookup made before the next run_frame() then gets a null flight instead of the last
    // frame's.
    flight_ = nullptr;
    driver_.install();
}

void PageGauge::uninstall() { driver_.uninstall(); }

bool PageGauge::click(int x, int y, bool right_button, std::string* what, const MouseArea** taken) {
    return send_click(driver_, x, y, right_button, what, taken).area != nullptr;
}

void PageGauge::run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) {
    // The flight pointer stays set after the frame, so events and lookups that arrive between
    // frames still act on it; the flight must outlive them.
    flight_ = flight;
    frame_ = frame;
    snapshot_ = snapshot;
    // Empties each list but keeps one per element, the count after_call() checks against.
    for (auto& c : callbacks_) c.clear();
    snapshot->frame = frame;
    snapshot->elements.assign(driver_.size(), ElementFrame{});
    driver_.run_frame(frame);
    snapshot_ = nullptr;
}

void PageGauge::after_call(const ModuleCall& call) {
    if (call.element < 0 || static_cast<size_t>(call.element) >= callbacks_.size()) return;
    if (call.what == ModuleCall::VariableCallback || call.what == ModuleCall::StringCallback ||
        call.what == ModuleCall::ValueCallback)
        callbacks_[call.element].push_back(CallbackResult{call.what, call.number, call.result});
}

void PageGauge::frame_drawn(int) {
    values_.read(driver_, plan_, snapshot_);  // texts stay null: the page draws them
    // Copied into the snapshot so that compose() needs no flight; both are 0 when there is none.
    snapshot_->pitch = flight_ ? flight_->value(var_token::pitch) : 0.0;
    snapshot_->bank = flight_ ? flight_->value(var_token::bank) : 0.0;
}

void PageGauge::compose(const FrameSnapshot& snapshot, bool outside_view) {
    RenderOptions options;
    options.outside_view = outside_view;
    render_frame(plan_, snapshot, options, &frame_picture_);
    // Sized before the write pointer is taken, because resizing can move the buffer.
    rgba_.resize(frame_picture_.pixels.size() * 4);
    uint8_t* o = rgba_.data();
    for (uint32_t p : frame_picture_.pixels) {
        *o++ = static_cast<uint8_t>(red_of(p));
        *o++ = static_cast<uint8_t>(green_of(p));
        *o++ = static_cast<uint8_t>(blue_of(p));
        *o++ = 255;
    }
}

void PageGauge::trigger_key_event(uint32_t event_id, uint32_t parameter) {
    const std::string line = carry_out_event(flight_, frame_, event_id, parameter);
    // Past 1000 entries the event is still carried out and just its log line is dropped.
    if (events_.size() < 1000) events_.push_back(line);
}

void PageGauge::lookup_var(HostVar* var) { look_up_variable(flight_, var); }

// Its arguments are unknown, so it cannot return safely; in WebAssembly a
// call with any arguments already traps on the signature, and one without
// them is stopped here.
void PageGauge::forbidden_slot(int slot) {
    std::fprintf(stderr, "page: fault: the module called host service slot %d, which no gauge module may call\n", slot);
    __builtin_trap();
}
