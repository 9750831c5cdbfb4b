// gauge_driver.cpp - install, frames, clicks and uninstall of a gauge module,
// and the element-list and mouse-list services.
#include "engine/gauge_driver.h"

#include <algorithm>
#include <cstring>

#include "engine/mouse_dispatch.h"

namespace {

// The largest calibration table attach accepts. It also bounds the byte count that attach
// multiplies out when it asks whether the table is readable.
constexpr int kMaxCalibrationPoints = 256;

}  // namespace

// Works in stages, each relying on the one before: the chain is walked, then for each element the
// kind is checked, then the record's readability, then the caller's check, then the fields only
// some kinds have. The first failure ends it with *problem set, leaving the members filled so far
// as they are, so a driver whose attach returned false must not be run.
bool GaugeDriver::attach(ModuleLinkage& linkage, GaugeDescriptor& gauge, std::string* problem,
                         const ReadableTest& readable, const ElementCheck& check) {
    linkage_ = &linkage;
    gauge_ = &gauge;
    layout_ = record_layout(*gauge_);
    readable_ = readable;
    if (!walk_chain(*gauge_, &chain_, problem, readable_)) return false;
    // The descriptor's own list is looked at only in the newer layout, here as in mouse_lists.
    if (layout_ == RecordLayout::Newer700 && gauge_->mouse_areas && !can_read(gauge_->mouse_areas, sizeof(MouseArea))) {
        *problem = "the gauge's mouse-area list lies outside the module";
        return false;
    }
    results_.assign(chain_.size(), Results{});
    texts_.clear();
    for (size_t i = 0; i < chain_.size(); ++i) {
        Element* e = chain_[i];
        const std::string where = "element " + std::to_string(i) + " (" + kind_name(e->kind) + ")";
        // The kind comes before anything else, because the view's record size and field positions
        // depend on it.
        if (!kind_fields(e->kind)) {
            *problem = "element " + std::to_string(i) + " has unknown kind " + std::to_string(e->kind);
            return false;
        }
        const ElementView v(e, layout_);
        // The whole record must be readable before the caller's check or the kind's fields touch
        // it.
        if (!can_read(e, v.record_size())) {
            *problem = where + ": its record runs past the end of the module";
            return false;
        }
        if (check && !check(i, v, problem)) return false;
        if (v.has_calibration()) {
            const int32_t count = v.calibration_count();
            // A negative count would turn into a huge size in the multiplication below, so the
            // range is settled first. A count of 0 or a null table passes without a readability
            // test.
            if (count < 0 || count > kMaxCalibrationPoints) {
                *problem = where + ": calibration count " + std::to_string(count) + " out of range";
                return false;
            }
            if (v.calibration() && count > 0 && !can_read(v.calibration(), sizeof(NeedleCalibrationPoint) * count)) {
                *problem = where + ": its calibration table lies outside the module";
                return false;
            }
        }
        if (v.has_text()) {
            const int32_t capacity = v.text_capacity();
            if (capacity < 0 || capacity > kMaxTextCapacity) {
                *problem = where + ": text capacity " + std::to_string(capacity) + " out of range";
                return false;
            }
            // Room for the text, its zero and the guard bytes: a capacity of 15 gives 15 + 1 + 32
            // = 48 bytes, of which 0 to 15 belong to the module and 16 to 47 are guard.
            texts_.emplace_back(static_cast<size_t>(capacity) + 1 + kTextGuardBytes, '\0');
            // Stored after the push, so it is the index plus one, and 0 stays free to mean that
            // the element has no text.
            results_[i].text_buffer = texts_.size();
            results_[i].capacity = capacity;
        }
    }
    // Width and height start at 0 here, so set_picture_size has to come after attach or its values
    // are lost.
    picture_record_ = HostPictureRecord{chain_[0]->bitmap_id, 0, 0, 0};
    return true;
}

// Writes into the record in place. A module that already holds its address from service 2 sees the
// new size without another call.
void GaugeDriver::set_picture_size(int width, int height) {
    picture_record_.width = width;
    picture_record_.height = height;
}

// Keeps each distinct text once, up to kMaxFaults. The frame number is part of the text, so the
// same problem in frames 3 and 4 takes two entries, while a repeat within frame 3 takes one.
// Before the first run_frame, frame_ is -1 and no prefix is added.
void GaugeDriver::fault(const std::string& what) {
    const std::string text = frame_ >= 0 ? "frame " + std::to_string(frame_) + ": " + what : what;
    if (faults_.size() < kMaxFaults && std::find(faults_.begin(), faults_.end(), text) == faults_.end())
        faults_.push_back(text);
}

void GaugeDriver::telling(ModuleCall::What what, int number, int element) {
    host_->before_call(ModuleCall{what, number, element, 0.0});
}

void GaugeDriver::told(ModuleCall::What what, int number, int element, double result) {
    host_->after_call(ModuleCall{what, number, element, result});
}

// Resets the service count, runs the routine, then judges what service_element_list recorded
// meanwhile. Exactly one call of the service with the routine's own number is expected. A routine
// that calls only a different service gets two faults: one for the wrong number and one for 0
// calls of its own.
void GaugeDriver::call_routine(int number, uint32_t value) {
    service_call_count_ = 0;
    telling(ModuleCall::Routine, number, -1);
    call_standard_routine(gauge_->routines, number, value);
    told(ModuleCall::Routine, number, -1);
    // Made only for a fault: a frame allocates nothing.
    const auto name = [number] { return "standard routine " + std::to_string(number); };
    // Calls past the kept ones count without a look at their number: with 18 calls, 16 are
    // examined and 2 are added here, so the total cannot pass as one.
    int calls = std::max(service_call_count_ - kMaxServiceCalls, 0);  // beyond those kept
    for (int n = 0; n < std::min(service_call_count_, kMaxServiceCalls); ++n) {
        const ServiceCall& c = service_calls_[n];
        if (c.number != number) {
            fault(name() + " called ElementListService" + std::to_string(c.number));
            continue;
        }
        ++calls;
        if (c.first != chain_[0]) fault(name() + " passed an element other than the gauge's first element");
        if ((number == 2 || number == 5) && c.value != value)
            fault(name() + " passed the value " + std::to_string(c.value) + " instead of " + std::to_string(value));
    }
    if (calls != 1) fault(name() + " called its service " + std::to_string(calls) + " times instead of once");
}

void GaugeDriver::install() {
    if (linkage_->module_init) {
        telling(ModuleCall::ModuleInit, 0, -1);
        linkage_->module_init();
        told(ModuleCall::ModuleInit, 0, -1);
    }
    for (int routine = 1; routine <= 4; ++routine) call_routine(routine, 0);
    installed_ = true;
}

// Does nothing unless install has completed, so a second call is harmless. The attached lists are
// checked after routine 7 and before module_deinit, the last call into the module.
void GaugeDriver::uninstall() {
    if (!installed_) return;
    call_routine(6, 0);
    call_routine(7, 0);
    if (!attached_lists_.empty()) fault("a mouse-area list is still attached after standard routine 7");
    if (linkage_->module_deinit) {
        telling(ModuleCall::ModuleDeinit, 0, -1);
        linkage_->module_deinit();
        told(ModuleCall::ModuleDeinit, 0, -1);
    }
    installed_ = false;
}

void GaugeDriver::refresh_slots(size_t element) {
    const ElementView v = view(element);
    // A token of 0 marks an empty slot, which the host is never asked to fill.
    for (int s = 0; s < v.slot_count(); ++s)
        if (v.slot(s).token != 0) host_->refresh_slot(&v.slot(s));
}

// Runs one element's callbacks in a fixed order: variable, string, value. Later results replace
// earlier ones, so a value callback has the last word on the axis or text result it names. The
// text buffer is made ready before the first callback and inspected after the last.
void GaugeDriver::run_callbacks(size_t i) {
    const ElementView v = view(i);
    Results& r = results_[i];
    const int element = static_cast<int>(i);
    char* buffer = nullptr;
    if (r.text_buffer) {
        std::vector<char>& bytes = texts_[r.text_buffer - 1];
        buffer = bytes.data();
        // The text area includes the byte for the final zero; the guard starts right after it, at
        // index capacity + 1.
        const size_t room = static_cast<size_t>(r.capacity) + 1;
        if (options_.mark_unwritten_texts) std::fill(bytes.begin(), bytes.begin() + room, kUnwrittenText);
        std::fill(bytes.begin() + room, bytes.end(), kTextGuard);
        // Set again each frame, so the callbacks find the driver's buffer even if the module
        // changed the pointer in its record.
        v.text() = buffer;
    }
    for (int s = 0; s < v.slot_count(); ++s) {
        const VariableCallback callback = v.var_callback(s);
        double value = v.slot(s).value;
        if (callback) {
            telling(ModuleCall::VariableCallback, s, element);
            value = callback(&v.slot(s));
            told(ModuleCall::VariableCallback, s, element, value);
        }
        // A slot without a callback passes its refreshed value straight through. Slots beyond the
        // kind's axes still have their callbacks run, but the result goes only to the host's
        // after_call.
        if (s < v.axis_count()) r.axis[s] = value;
    }
    if (v.has_text()) {
        if (const StringValueCallback callback = v.string_callback()) {
            telling(ModuleCall::StringCallback, 0, element);
            r.text_result = callback(v.slot(0).value);
            told(ModuleCall::StringCallback, 0, element, r.text_result);
        }
    }
    for (int c = 0; c < v.value_callback_count(); ++c) {
        const ValueCallback callback = v.value_callback(c);
        if (!callback) continue;
        telling(ModuleCall::ValueCallback, c, element);
        const double result = callback(chain_[i]);
        const int axis = v.value_callback_axis(c);
        (axis == kTextResult ? r.text_result : r.axis[axis]) = result;
        told(ModuleCall::ValueCallback, c, element, result);
    }
    if (buffer) {
        const size_t room = static_cast<size_t>(r.capacity) + 1;
        // Looked for before the cut below, which would otherwise put a zero there itself and hide
        // an unterminated text.
        r.terminated = std::memchr(buffer, '\0', room) != nullptr;
        if (!text_guards_intact(i)) fault("element " + std::to_string(i) + " wrote past the end of its text buffer");
        if (options_.cut_texts_at_capacity) buffer[r.capacity] = '\0';
    }
}

// frame_ is set first so that faults raised during this frame carry its number. The host draws
// before routine 5 runs, so what that routine changes shows in the next frame at the earliest.
void GaugeDriver::run_frame(int frame) {
    frame_ = frame;
    if (gauge_->gauge_callback) {
        telling(ModuleCall::GaugeCallback, static_cast<int>(kServiceUpdate), -1);
        gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
        told(ModuleCall::GaugeCallback, static_cast<int>(kServiceUpdate), -1);
    }
    // Every slot holds its current value before any callback runs: a
    // callback may read another element's slots.
    for (size_t i = 0; i < chain_.size(); ++i) refresh_slots(i);
    for (size_t i = 0; i < chain_.size(); ++i) run_callbacks(i);
    host_->frame_drawn(frame);
    call_routine(5, static_cast<uint32_t>(frame));
}

const char* GaugeDriver::text(size_t element) const {
    const Results& r = results_[element];
    return r.text_buffer ? texts_[r.text_buffer - 1].data() : nullptr;
}

bool GaugeDriver::text_guards_intact(size_t element) const {
    const Results& r = results_[element];
    if (!r.text_buffer) return true;
    const std::vector<char>& bytes = texts_[r.text_buffer - 1];
    return std::all_of(bytes.begin() + r.capacity + 1, bytes.end(), [](char c) { return c == kTextGuard; });
}

// Returns a fresh vector, so a handler that attaches or detaches a list during click does not
// disturb the loop going over it.
std::vector<const MouseArea*> GaugeDriver::mouse_lists() const {
    std::vector<const MouseArea*> lists;
    if (layout_ == RecordLayout::Newer700 && gauge_->mouse_areas) lists.push_back(gauge_->mouse_areas);
    for (const MouseArea* a : attached_lists_) lists.push_back(a);
    return lists;
}

GaugeDriver::Click GaugeDriver::click_list(const MouseArea* list, int x, int y, uint32_t button) {
    std::string problem;
    const MouseArea* target = find_mouse_target(list, x, y, button, &problem);
    if (!problem.empty()) fault(problem);
    if (!target) return Click{};
    // The handler gets the address of this local pair of coordinates, which is valid only while
    // the call lasts.
    const struct {
        int32_t x, y;
    } point{x, y};
    // The target points into the list's array, so the difference is its entry number: the third
    // entry gives 2.
    Click c{target, static_cast<int>(target - list), 0};
    telling(ModuleCall::MouseHandler, c.index, -1);
    c.handled = target->handler(&point, button);
    told(ModuleCall::MouseHandler, c.index, -1, c.handled);
    return c;
}

// The first list with a matching area takes the click, whatever its handler returns; later lists
// are not tried.
GaugeDriver::Click GaugeDriver::click(int x, int y, bool right_button) {
    const uint32_t button = right_button ? kMouseRightSingle : kMouseLeftSingle;
    for (const MouseArea* list : mouse_lists()) {
        const Click c = click_list(list, x, y, button);
        if (c.area) return c;
    }
    return Click{};
}

// Called from within a standard routine. It only records the call, and call_routine compares it
// once the routine has returned. Calls beyond the array are counted but not stored.
void GaugeDriver::service_element_list(int number, Element* first, uint32_t value) {
    if (service_call_count_ < kMaxServiceCalls) service_calls_[service_call_count_] = ServiceCall{number, first, value};
    ++service_call_count_;
    if (number == 2 && !chain_.empty() && first == chain_[0] && first->kind == StaticImage) {
        // The host's record for the gauge picture, in the first word of the
        // first element's host working area.
        HostPictureRecord* record = &picture_record_;
        // Copies the address of the record, not its contents. The module then holds a pointer into
        // this driver, which must therefore stay in place while the module is in use; copying the
        // class is deleted.
        std::memcpy(element_as<StaticImageElement610>(first)->host_area, &record, sizeof record);
    }
    if (number == 7 && !attached_lists_.empty())
        fault("ElementListService7 came while a mouse-area list was still attached (MouseListDetach comes first)");
}

// Checks the arguments and attaches nothing; a list takes clicks only after service_mouse_attach.
void GaugeDriver::service_mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    if (gauge != gauge_) fault("MouseListPrepare was given another descriptor than the gauge's");
    if (!list) fault("MouseListPrepare was given no mouse-area list");
    if (record_plus_4 != reinterpret_cast<char*>(&picture_record_) + 4)
        fault("MouseListPrepare was not given the host picture record plus 4 bytes");
    // Readability comes first, because finding the list's length reads its entries.
    if (list && !can_read(list, sizeof(MouseArea))) {
        fault("MouseListPrepare was given a mouse-area list outside the module");
        return;
    }
    if (list && mouse_list_length(list) < 0) fault("mouse-area list has no end entry");
}

// A foreign descriptor is recorded but does not stop the attachment. A null, unreadable or endless
// list does, since clicks would later walk it.
void GaugeDriver::service_mouse_attach(MouseArea* list, GaugeDescriptor* gauge) {
    if (gauge != gauge_) fault("MouseListAttach was given another descriptor than the gauge's");
    if (!list) {
        fault("MouseListAttach was given no mouse-area list");
        return;
    }
    if (!can_read(list, sizeof(MouseArea))) {
        fault("MouseListAttach was given a mouse-area list outside the module");
        return;
    }
    if (mouse_list_length(list) < 0) {
        fault("MouseListAttach was given a mouse-area list with no end entry");
        return;
    }
    // A list attached twice is held once, so a single detach removes it. New lists go to the end,
    // which sets their turn in click.
    if (std::find(attached_lists_.begin(), attached_lists_.end(), list) == attached_lists_.end())
        attached_lists_.push_back(list);
}

void GaugeDriver::service_mouse_detach(MouseArea* list, GaugeDescriptor* gauge) {
    if (gauge != gauge_) fault("MouseListDetach was given another descriptor than the gauge's");
    auto it = std::find(attached_lists_.begin(), attached_lists_.end(), list);
    if (it == attached_lists_.end()) {
        fault("MouseListDetach was given a list that is not attached");
        return;
    }
    attached_lists_.erase(it);
}

// A null name gives an empty string. The bounded length means a name without a zero is cut at 64
// characters instead of being read further.
std::string descriptor_name(const GaugeDescriptor& gauge) {
    return gauge.name ? std::string(gauge.name, strnlen(gauge.name, 64)) : "";
}
