// module_host.cpp - loading a gauge module, its service table, and one frame's run.
#include "panel/windows/module_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "panel/core/chain.h"
#include "panel/core/dib.h"
#include "panel/core/mouse_dispatch.h"
#include "panel/core/output_files.h"
#include "panel/core/pe_image.h"
#include "panel/core/picture_index.h"
#include "panel/core/placement.h"
#include "panel/core/var_names.h"

namespace {

// The host serves one module at a time; the service functions reach it here.
ModuleHost* g_host = nullptr;
// Static because the module keeps a pointer to this table after load() returns.
HostServices g_services{};

constexpr uint32_t kEventSetSelectedAirspeed = 0x101F5;
// Every text buffer ends with this many guard bytes, placed after the text and its terminator.
// update_element() fills them before the callbacks run and looks at them afterwards to notice a
// text that ran over.
constexpr int kTextGuardBytes = 16;
constexpr char kTextGuard = static_cast<char>(0xA5);
constexpr int kMaxTextCapacity = 4096;
constexpr int kMaxCalibrationPoints = 256;

std::string hex(uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", v);
    return buffer;
}

// A module's call carries only the element, not which service it meant. Each slot therefore gets a
// function of its own with the number built in, and call_routine() later compares that number with
// the routine it ran.
template <int Number>
void GAUGE_CALL element_list_service(Element* first) {
    g_host->service_element_list(Number, first, 0);
}
template <int Number>
void GAUGE_CALL element_list_service_value(Element* first, uint32_t value) {
    g_host->service_element_list(Number, first, value);
}
void GAUGE_CALL mouse_list_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    g_host->service_mouse_prepare(list, gauge, record_plus_4);
}
void GAUGE_CALL mouse_list_attach(MouseArea* list, GaugeDescriptor* gauge) { g_host->service_mouse_attach(list, gauge); }
void GAUGE_CALL mouse_list_detach(MouseArea* list, GaugeDescriptor* gauge) { g_host->service_mouse_detach(list, gauge); }
void GAUGE_CALL trigger_key_event(uint32_t event_id, uint32_t parameter) {
    g_host->service_trigger_key_event(event_id, parameter);
}
void GAUGE_CALL lookup_var(HostVar* var) { g_host->service_lookup_var(var); }

// One trap per slot that no module may call. Its arguments are unknown, so
// it cannot return safely: it reports the slot and ends the run.
template <int Slot>
void GAUGE_CALL forbidden_slot() {
    std::fprintf(stderr, "panel: fault: the module called host service slot %d, which no gauge module may call\n",
                 Slot);
    std::fflush(stderr);
    // _Exit below runs no destructors and no exit handlers, so the message is flushed and the
    // unfinished files are removed by hand before it.
    remove_unfinished_outputs();
    std::_Exit(kExitModuleFault);
}

// Expands to one assignment per slot number, each with its own instance of the trap, so that a
// trap knows its slot without being given an argument.
template <int... Slots>
void fill_traps(std::integer_sequence<int, Slots...>) {
    ((g_services.slot[Slots] = &forbidden_slot<Slots>), ...);
}

// The table stores one pointer type for functions of different signatures. A slot must be called
// with the signature of the service placed in it, or its arguments are read wrongly.
template <typename Fn>
HostRoutine as_routine(Fn fn) {
    return reinterpret_cast<HostRoutine>(fn);
}

void fill_services() {
    // The traps go in first and the real services replace some of them. In the other order the
    // traps would overwrite the services.
    fill_traps(std::make_integer_sequence<int, kHostServiceSlots>{});
    g_services.slot[host_slot::ElementListService1] = as_routine(&element_list_service<1>);
    g_services.slot[host_slot::ElementListService2] = as_routine(&element_list_service_value<2>);
    g_services.slot[host_slot::ElementListService3] = as_routine(&element_list_service<3>);
    g_services.slot[host_slot::ElementListService4] = as_routine(&element_list_service<4>);
    g_services.slot[host_slot::ElementListService5] = as_routine(&element_list_service_value<5>);
    g_services.slot[host_slot::ElementListService6] = as_routine(&element_list_service<6>);
    g_services.slot[host_slot::ElementListService7] = as_routine(&element_list_service<7>);
    g_services.slot[host_slot::MouseListPrepare] = as_routine(&mouse_list_prepare);
    g_services.slot[host_slot::MouseListAttach] = as_routine(&mouse_list_attach);
    g_services.slot[host_slot::MouseListDetach] = as_routine(&mouse_list_detach);
    g_services.slot[host_slot::TriggerKeyEvent] = as_routine(&trigger_key_event);
    g_services.slot[host_slot::LookupVar] = as_routine(&lookup_var);
}

bool read_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Asked only to choose the wording: a path without attributes is reported as missing,
        // anything else as unreadable.
        DWORD attributes = GetFileAttributesA(path.c_str());
        *error = path + ": " + (attributes == INVALID_FILE_ATTRIBUTES ? "no such file" : "cannot be read");
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = path + ": cannot be read";
        return false;
    }
    return true;
}

// "Windows error N: the system's text for it", or the code in hex when the
// system has no text (a status code that the loader passes on).
std::string windows_error_text(DWORD code) {
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    if (n == 0) return "Windows error " + hex(code);
    std::string said(text, n);
    // The inserts were ignored above, so the system's text still holds its placeholder. Code 193,
    // "%1 is not a valid Win32 application.", comes out as "Windows error 193: the file is not a
    // valid Win32 application".
    const size_t insert = said.find("%1");
    if (insert != std::string::npos) said.replace(insert, 2, "the file");
    return "Windows error " + std::to_string(code) + ": " + said;
}

// The bytes of an element record of `kind` in the newer or the older layout.
size_t record_bytes(uint32_t kind, bool newer) {
    switch (kind) {
        case Needle: return newer ? sizeof(NeedleElement) : sizeof(NeedleElement610);
        case String: return newer ? sizeof(StringElement) : sizeof(StringElement610);
        case Slider: return sizeof(SliderElement);
        case Icon: return sizeof(IconElement);
        case MovingImage: return sizeof(MovingImageElement);
        case Sprite: return sizeof(SpriteElement);
        // Static images end up here, and so would an unknown kind; build_plan() turns away kinds
        // above Sprite before it asks for a size.
        default: return newer ? sizeof(StaticImageElement) : sizeof(StaticImageElement610);
    }
}

BOOL CALLBACK collect_bitmap(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
    // A resource with a numeric id carries the number in place of the name pointer. Resources with
    // real names are passed over, since elements refer to bitmaps by number.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<uint32_t>*>(context)->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

}  // namespace

// True when the whole range of bytes lies inside the loaded module. The size is compared with the
// room left instead of being added to the address, which could wrap. With the end at 0x10008000,
// an address of 0x10007FF0 has room for 16 bytes: 16 pass and 17 fail.
bool ModuleHost::in_image(const void* p, size_t bytes) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a >= image_begin_ && a < image_end_ && bytes <= image_end_ - a;
}

// The library goes first and g_host is cleared after it, so a service called while the module
// unloads still finds its host. The module's own shutdown routines are not run here; that is the
// work of uninstall().
ModuleHost::~ModuleHost() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
    if (g_host == this) g_host = nullptr;
}

// Checks from the outside in: the file, the loaded image, the exports, the descriptor, the element
// chain and finally the drawing plan. Each step reads only what the steps before it have found to
// be there, so the order matters. The first failure sets *error and returns false.
bool ModuleHost::load(const std::string& path, std::string* error) {
    path_ = path;
    std::vector<uint8_t> bytes;
    if (!read_file(path, &bytes, error)) return false;
    std::string why;
    // Tested on the file's bytes before LoadLibrary, because loading already runs the module's
    // start-up code.
    if (!is_pe32_dll(bytes.data(), bytes.size(), &why)) {
        *error = path + ": " + why;
        return false;
    }
    // Keeps Windows from stopping the run with a message box, for example when a library the
    // module needs is missing. The failure then comes back through GetLastError. The setting holds
    // for the whole process.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) {
        *error = path + ": the library does not load (" + windows_error_text(GetLastError()) + ")";
        return false;
    }
    // Stored at once, so that the destructor frees the library whichever later check fails.
    module_ = h;
    {
        // Every record a module hands the host is static module data, inside its image.
        const auto* base = reinterpret_cast<const uint8_t*>(h);
        // A module handle is the address where the image is mapped, so the headers can be read
        // from memory. SizeOfImage covers all sections as mapped, which is not the size of the
        // file.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        image_begin_ = reinterpret_cast<uintptr_t>(base);
        image_end_ = image_begin_ + nt->OptionalHeader.SizeOfImage;
    }
    linkage_ = reinterpret_cast<ModuleLinkage*>(GetProcAddress(h, "Linkage"));
    imports_ = reinterpret_cast<ModuleImportTable*>(GetProcAddress(h, "ImportTable"));
    if (!linkage_) {
        *error = path + ": no Linkage export: not a gauge module";
        return false;
    }
    if (!imports_) {
        *error = path + ": no ImportTable export: not a gauge module";
        return false;
    }
    if (imports_->id != kImportTableServicesId) {
        *error = path + ": ImportTable starts with id " + hex(imports_->id) + ", expected 0xF";
        return false;
    }
    // Only the first gauge in the list is served.
    gauge_ = linkage_->gauges[0];
    if (!gauge_) {
        *error = path + ": Linkage lists no gauge";
        return false;
    }
    // Comes before the version is read, as the version itself lies in the descriptor.
    if (!in_image(gauge_, sizeof(GaugeDescriptor))) {
        *error = path + ": the gauge descriptor lies outside the module";
        return false;
    }
    if (gauge_->version != kDescriptorVersion700 && gauge_->version != kDescriptorVersion610) {
        *error = path + ": unknown gauge descriptor version " + std::to_string(gauge_->version) + " (700 or 610 are served)";
        return false;
    }
    // Now that the version is known, the descriptor is measured again with the size of the 700
    // type, whose further fields are read later.
    if (gauge_->version == kDescriptorVersion700 && !in_image(gauge_, sizeof(GaugeDescriptor700))) {
        *error = path + ": the gauge descriptor lies outside the module";
        return false;
    }
    // The walk gets the image test as a function, so that it can check the pointers it meets on
    // the way.
    if (!walk_chain(*gauge_, &chain_, &why, [this](const void* p, size_t bytes) { return in_image(p, bytes); })) {
        *error = path + ": " + why;
        return false;
    }
    // The older descriptor has no mouse_areas field, so newer_layout() has to be asked first here
    // and wherever the field is read.
    if (newer_layout() && gauge_->mouse_areas && !in_image(gauge_->mouse_areas, sizeof(MouseArea))) {
        *error = path + ": the gauge's mouse-area list lies outside the module";
        return false;
    }
    if (!build_plan(error)) return false;

    fill_services();
    g_host = this;
    // Handing over the table comes last: a module refused above never receives it, and by now
    // g_host is set for the first service call.
    imports_->services = &g_services;
    return true;
}

// Gives the decoded bitmap for an id and keeps it in pictures_, so elements that share a bitmap
// share one picture. pictures_ stays the owner; the plan holds plain pointers that are good only
// as long as this host keeps the entry.
bool ModuleHost::load_picture(uint32_t id, const Picture** out, std::string* why) {
    auto it = pictures_.find(id);
    if (it != pictures_.end()) {
        *out = it->second.get();
        return true;
    }
    HMODULE h = static_cast<HMODULE>(module_);
    // A numeric resource id has 16 bits. Without the range test 0x10005 would be cut to 5 and find
    // some other bitmap.
    HRSRC found = id <= 0xFFFF ? FindResourceA(h, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP)) : nullptr;
    if (!found) {
        *why = "bitmap " + hex(id) + " is missing from the module's resources";
        return false;
    }
    HGLOBAL loaded = LoadResource(h, found);
    // The bytes belong to the loaded module, so there is nothing to unlock or free.
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(h, found);
    auto picture = std::make_unique<Picture>();
    std::string reason;
    if (!data || !decode_dib(static_cast<const uint8_t*>(data), size, picture.get(), &reason)) {
        *why = "bitmap " + hex(id) + " is not a valid bitmap: " + (data ? reason : "cannot be loaded");
        return false;
    }
    *out = picture.get();
    // Entered only after decoding succeeded; a bitmap that failed is never found in the cache.
    pictures_[id] = std::move(picture);
    return true;
}

// Turns the module's records into the plan the drawing works from, and checks what the frames will
// rely on. The plan, text styles, text buffers and needle arrays run parallel to chain_: index i
// means the same element in all of them, so each element must add exactly one plan entry.
bool ModuleHost::build_plan(std::string* error) {
    plan_ = GaugePlan{};
    text_styles_.assign(chain_.size(), TextStyle{});
    text_buffers_.assign(chain_.size(), {});
    needle_shown_.assign(chain_.size(), 0.0);
    needle_started_.assign(chain_.size(), false);
    for (size_t i = 0; i < chain_.size(); ++i) {
        Element* e = chain_[i];
        const std::string where = path_ + ": element " + std::to_string(i) + " (" + kind_name(e->kind) + ")";
        // Has to precede the size check, because record_bytes() takes any kind it does not know
        // for a static image.
        if (e->kind > Sprite) {
            *error = path_ + ": element " + std::to_string(i) + " has unknown kind " + std::to_string(e->kind);
            return false;
        }
        // The fields particular to a kind are read below, so the full record for that kind has to
        // fit first.
        if (!in_image(e, record_bytes(e->kind, newer_layout()))) {
            *error = where + ": its record runs past the end of the module";
            return false;
        }
        ElementPlan p;
        p.kind = e->kind;
        p.position = IntPoint{e->position.x, e->position.y};
        p.offset = IntPoint{e->offset.x, e->offset.y};
        std::string why;
        // A text element has no picture, and p.picture stays null for it.
        if (e->kind != String && !load_picture(e->bitmap_id, &p.picture, &why)) {
            *error = where + ": " + why;
            return false;
        }
        // The mask is the bitmap with the next id: a sprite with bitmap 0x20 needs 0x21 as well.
        if ((e->kind == MovingImage || e->kind == Sprite) && !load_picture(e->bitmap_id + 1, &p.mask, &why)) {
            *error = where + ": its mask: " + why;
            return false;
        }
        switch (e->kind) {
            case Needle: {
                // The 610 record type is used for both versions, for the fields the two have in
                // common. Only the extra callback in update_element() needs the newer type.
                auto* n = element_as<NeedleElement610>(e);
                // Checked before it is multiplied: a count of -1 would turn into a huge unsigned
                // size.
                if (n->calibration_count < 0 || n->calibration_count > kMaxCalibrationPoints) {
                    *error = where + ": calibration count " + std::to_string(n->calibration_count) + " out of range";
                    return false;
                }
                if (n->calibration && n->calibration_count > 0 &&
                    !in_image(n->calibration, sizeof(NeedleCalibrationPoint) * n->calibration_count)) {
                    *error = where + ": its calibration table lies outside the module";
                    return false;
                }
                // With no table, or an empty one, the plan's calibration stays empty and
                // update_element() takes the variable's value itself as the target.
                if (n->calibration && n->calibration_count > 0) {
                    std::vector<IntPoint> points;
                    for (int k = 0; k < n->calibration_count; ++k)
                        points.push_back(IntPoint{n->calibration[k].x, n->calibration[k].y});
                    const std::vector<double> angles = directions_from(p.position, points);
                    for (int k = 0; k < n->calibration_count; ++k) {
                        n->calibration[k].angle = angles[k];  // the host's field
                        p.calibration.push_back(NeedleStep{n->calibration[k].value, angles[k]});
                    }
                }
                p.rate_limit = n->rate_limit;
                break;
            }
            case Slider: {
                auto* s = element_as<SliderElement>(e);
                p.x_scale = s->x_scale;
                p.y_scale = s->y_scale;
                break;
            }
            case MovingImage: {
                auto* m = element_as<MovingImageElement>(e);
                p.x_first = m->x_range.first;
                p.x_last = m->x_range.last;
                p.y_first = m->y_range.first;
                p.y_last = m->y_range.last;
                break;
            }
            case Sprite: {
                auto* s = element_as<SpriteElement>(e);
                p.x_scale = s->x_scale;
                p.y_scale = s->y_scale;
                p.angle_scale = s->angle_scale;
                p.texture_x = s->texture_scale.x;
                p.texture_y = s->texture_scale.y;
                break;
            }
            case String: {
                auto* s = element_as<StringElement610>(e);
                if (s->text_capacity < 0 || s->text_capacity > kMaxTextCapacity) {
                    *error = where + ": text capacity " + std::to_string(s->text_capacity) + " out of range";
                    return false;
                }
                TextStyle& t = text_styles_[i];
                // The name may fill its array without a terminator, so the length is limited to
                // the array.
                t.font_name.assign(s->font_name, strnlen(s->font_name, sizeof s->font_name));
                t.weight = s->font_weight;
                t.charset = s->font_charset;
                t.format = s->text_format;
                // A box side of -5 becomes 0 and one of 5000 becomes 4096; a bad box is adjusted
                // where a bad capacity is refused.
                t.box_width = std::clamp(s->box.width, 0, 4096);
                t.box_height = std::clamp(s->box.height, 0, 4096);
                t.capacity = s->text_capacity;
                p.box_width = t.box_width;
                p.box_height = t.box_height;
                p.text_colour = from_record_colour(s->fore_colour);
                // Text, terminator, guard. A capacity of 32 gives 49 bytes: 0 to 31 for text, 32
                // for the terminator and 33 to 48 for the guard.
                text_buffers_[i].assign(static_cast<size_t>(s->text_capacity) + 1 + kTextGuardBytes, '\0');
                break;
            }
            default:
                break;
        }
        plan_.elements.push_back(p);
    }
    // The chain must hold at least one element by now; this line and later uses of chain_[0] do
    // not test for it.
    const ElementPlan& first = plan_.elements[0];
    // Happens when the chain starts with a text element.
    if (!first.picture) {
        *error = path_ + ": the first element has no picture to give the gauge its size";
        return false;
    }
    // In 64 bits: a record's position may lie anywhere in the 32-bit range.
    const int64_t width = int64_t{first.position.x} + first.picture->width;
    const int64_t height = int64_t{first.position.y} + first.picture->height;
    // A picture 200 wide at x = 10 makes the gauge 210 wide, and a negative position makes it
    // smaller. The upper limit also means that the casts to int below lose nothing.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        *error = path_ + ": gauge size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return false;
    }
    plan_.width = static_cast<int>(width);
    plan_.height = static_cast<int>(height);
    // service_element_list() gives the module the address of this member, so the host object has
    // to stay where it is while the module is in use.
    picture_record_ = HostPictureRecord{chain_[0]->bitmap_id, first.picture->width, first.picture->height, 0};
    index_plan(&plan_);  // so that drawing skips what is see-through
    return true;
}

void ModuleHost::fault(const std::string& what) {
    // A negative frame number leaves the prefix off. With the prefix, the same fault in two frames
    // makes two entries; within one frame it is kept once. The list stops growing at 100.
    const std::string text = frame_ >= 0 ? "frame " + std::to_string(frame_) + ": " + what : what;
    if (std::find(faults_.begin(), faults_.end(), text) == faults_.end() && faults_.size() < 100) faults_.push_back(text);
}

// Runs one standard routine and then checks how it behaved. The service functions log their calls
// in service_calls_ while the routine runs. Afterwards the log must show one call to the service
// of the same number, with the gauge's first element and, for 2 and 5, with the value that was
// passed in. Deviations are recorded as faults and the run goes on.
void ModuleHost::call_routine(int number, uint32_t value) {
    const StandardRoutines& r = gauge_->routines;
    // Emptied first so that only calls made by this routine are judged.
    service_calls_.clear();
    switch (number) {
        case 1: if (r.routine1) r.routine1(); break;
        case 2: if (r.routine2) r.routine2(value); break;
        case 3: if (r.routine3) r.routine3(); break;
        case 4: if (r.routine4) r.routine4(); break;
        case 5: if (r.routine5) r.routine5(value); break;
        case 6: if (r.routine6) r.routine6(); break;
        case 7: if (r.routine7) r.routine7(); break;
        default: break;
    }
    const std::string name = "standard routine " + std::to_string(number);
    int calls = 0;
    for (const ServiceCall& c : service_calls_) {
        if (c.number != number) {
            fault(name + " called ElementListService" + std::to_string(c.number));
            // A call to another service is reported but not counted, so a routine that called only
            // the wrong one also gets the count fault below.
            continue;
        }
        ++calls;
        if (c.first != chain_[0]) fault(name + " passed an element other than the gauge's first element");
        if ((number == 2 || number == 5) && c.value != value)
            fault(name + " passed the value " + std::to_string(c.value) + " instead of " + std::to_string(value));
    }
    // A routine missing from the descriptor was skipped above and shows up here as zero calls.
    if (calls != 1) fault(name + " called its service " + std::to_string(calls) + " times instead of once");
}

// Needs a successful load(), which sets linkage_, gauge_ and the service table. The module's own
// start-up comes before its standard routines.
void ModuleHost::install() {
    if (linkage_->module_init) linkage_->module_init();
    call_routine(1, 0);
    call_routine(2, 0);
    call_routine(3, 0);
    call_routine(4, 0);
    installed_ = true;
}

// Does nothing unless install() has run, and a second call does nothing either. Routines 6 and 7
// come before the module's own shutdown, the reverse of install().
void ModuleHost::uninstall() {
    if (!installed_) return;
    call_routine(6, 0);
    call_routine(7, 0);
    // Looks at what is left once routine 7 has returned; service_element_list() makes a similar
    // test at the moment the service is called.
    if (!attached_lists_.empty()) fault("a mouse-area list is still attached after standard routine 7");
    if (linkage_->module_deinit) linkage_->module_deinit();
    installed_ = false;
}

// The descriptor's own list comes first and the attached ones follow in the order they were
// attached. click() tries them in this order, so an earlier list wins where areas overlap.
std::vector<const MouseArea*> ModuleHost::mouse_lists() const {
    std::vector<const MouseArea*> lists;
    if (newer_layout() && gauge_->mouse_areas) lists.push_back(gauge_->mouse_areas);
    for (const MouseArea* a : attached_lists_) lists.push_back(a);
    return lists;
}

bool ModuleHost::click(int x, int y, bool right_button, std::string* what) {
    const uint32_t button = right_button ? kMouseRightSingle : kMouseLeftSingle;
    for (const MouseArea* list : mouse_lists()) {
        std::string problem;
        // A problem in a list is recorded, but the search goes on to the next list when no target
        // was found.
        const MouseArea* target = find_mouse_target(list, x, y, button, &problem);
        if (!problem.empty()) fault(problem);
        if (!target) continue;
        // Lives only until the handler returns, so the handler must not keep the pointer.
        struct {
            int32_t x, y;
        } point{x, y};
        // Handlers are module code and may call the services, for instance to trigger a key event,
        // before this returns.
        target->handler(&point, button);
        *what = "area " + std::to_string(target - list) + " (" + std::to_string(target->box.x) + ", " +
                std::to_string(target->box.y) + ", " + std::to_string(target->box.width) + " x " +
                std::to_string(target->box.height) + ")";
        return true;
    }
    *what = "no mouse area takes a " + std::string(right_button ? "right" : "left") + " click at (" +
            std::to_string(x) + ", " + std::to_string(y) + ")";
    return false;
}

void ModuleHost::refresh_slots(Element* e) {
    auto refresh = [this](HostVar& slot) {
        // A token of 0 marks a slot without a variable; its value is left as the module set it.
        if (slot.token != 0) service_lookup_var(&slot);
    };
    switch (e->kind) {
        case Needle: refresh(element_as<NeedleElement610>(e)->var); break;
        case String:
            for (HostVar& slot : element_as<StringElement610>(e)->vars) refresh(slot);
            break;
        case Slider:
            refresh(element_as<SliderElement>(e)->x_var);
            refresh(element_as<SliderElement>(e)->y_var);
            break;
        case Icon: refresh(element_as<IconElement>(e)->var); break;
        case MovingImage:
            refresh(element_as<MovingImageElement>(e)->x_var);
            refresh(element_as<MovingImageElement>(e)->y_var);
            break;
        case Sprite:
            refresh(element_as<SpriteElement>(e)->x_var);
            refresh(element_as<SpriteElement>(e)->y_var);
            refresh(element_as<SpriteElement>(e)->angle_var);
            break;
        default:
            break;
    }
}

// A callback's result takes the place of the slot's value. The callback receives the slot, which
// run_frame() has already refreshed.
double ModuleHost::axis_value(HostVar* slot, VariableCallback callback) {
    return callback ? callback(slot) : slot->value;
}

// Works out one element's values for the frame. The sources have a fixed rank: the slot's value,
// then the slot's callback, then the callback that only newer records have. The last one present
// decides, but those before it are still called.
void ModuleHost::update_element(size_t i, ElementFrame* out) {
    Element* e = chain_[i];
    const bool newer = newer_layout();
    switch (e->kind) {
        case Needle: {
            auto* n = element_as<NeedleElement610>(e);
            double v = axis_value(&n->var, n->var_callback);
            // The version is tested first because the older record ends before this field.
            if (newer && element_as<NeedleElement>(e)->callback) v = element_as<NeedleElement>(e)->callback(e);
            const double target = plan_.elements[i].calibration.empty() ? v : calibrated_angle(plan_.elements[i].calibration, v);
            // The first frame puts the needle straight on its target; later frames move it from
            // where it was last shown, within the rate limit. This makes a frame depend on the one
            // before, so frames have to run in order.
            needle_shown_[i] = needle_started_[i] ? rate_limited(needle_shown_[i], target, plan_.elements[i].rate_limit) : target;
            needle_started_[i] = true;
            out->value[0] = needle_shown_[i];
            break;
        }
        case String: {
            auto* s = element_as<StringElement610>(e);
            std::vector<char>& buffer = text_buffers_[i];
            // The reverse of the sum in build_plan(): 49 bytes less the terminator and 16 guard
            // bytes give 32.
            const size_t capacity = buffer.size() - 1 - kTextGuardBytes;
            // Filled again each frame, so that one overrun is not reported for every later frame.
            // The text part is not cleared: a callback that writes nothing leaves the previous
            // text standing.
            std::fill(buffer.begin() + capacity + 1, buffer.end(), kTextGuard);
            // The module writes through this pointer, so text_buffers_ must not be resized once
            // frames run.
            s->text = buffer.data();
            if (s->string_callback) s->string_callback(s->vars[0].value);
            if (newer && element_as<StringElement>(e)->callback) element_as<StringElement>(e)->callback(e);
            for (size_t k = capacity + 1; k < buffer.size(); ++k) {
                if (buffer[k] != kTextGuard) {
                    fault("element " + std::to_string(i) + " wrote past the end of its text buffer");
                    break;
                }
            }
            // Set only after the guard has been examined, so that a text without a terminator
            // still ends within its capacity.
            buffer[capacity] = '\0';
            out->text = texts_->render(text_styles_[i], std::string(buffer.data(), strnlen(buffer.data(), capacity)));
            break;
        }
        case Slider: {
            auto* s = element_as<SliderElement>(e);
            out->value[0] = axis_value(&s->x_var, s->x_var_callback);
            out->value[1] = axis_value(&s->y_var, s->y_var_callback);
            // Replaces the y value from the line above; x has no such second callback in this kind
            // of record.
            if (newer && s->y_callback) out->value[1] = s->y_callback(e);
            break;
        }
        case Icon: {
            auto* c = element_as<IconElement>(e);
            out->value[0] = axis_value(&c->var, c->var_callback);
            break;
        }
        case MovingImage: {
            auto* m = element_as<MovingImageElement>(e);
            out->value[0] = axis_value(&m->x_var, m->x_var_callback);
            out->value[1] = axis_value(&m->y_var, m->y_var_callback);
            if (newer && m->y_callback) out->value[1] = m->y_callback(e);
            break;
        }
        case Sprite: {
            auto* s = element_as<SpriteElement>(e);
            out->value[0] = axis_value(&s->x_var, s->x_var_callback);
            out->value[1] = axis_value(&s->y_var, s->y_var_callback);
            out->value[2] = axis_value(&s->angle_var, s->angle_var_callback);
            if (newer && s->x_callback) out->value[0] = s->x_callback(e);
            if (newer && s->y_callback) out->value[1] = s->y_callback(e);
            if (newer && s->angle_callback) out->value[2] = s->angle_callback(e);
            break;
        }
        default:
            break;
    }
}

// Runs the module for one frame and collects the result in *snapshot. The order is the gauge's
// callback, fresh variable slots, the elements' callbacks, visibility, and last routine 5.
void ModuleHost::run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) {
    // Kept after the call returns: a click between frames changes this same flight through
    // service_trigger_key_event(), so it has to outlive such calls.
    flight_ = flight;
    frame_ = frame;
    if (gauge_->gauge_callback) gauge_->gauge_callback(gauge_, kServiceUpdate, 0);
    snapshot->frame = frame;
    snapshot->elements.assign(chain_.size(), ElementFrame{});
    // Every slot holds its current value before any callback runs: a
    // callback may read another element's slots.
    for (Element* e : chain_) refresh_slots(e);
    for (size_t i = 0; i < chain_.size(); ++i) update_element(i, &snapshot->elements[i]);
    // A loop of its own after all updates, because a callback may hide or show an element that was
    // handled before it.
    for (size_t i = 0; i < chain_.size(); ++i) snapshot->elements[i].visible = !(chain_[i]->image_flags & kHiddenFlag);
    snapshot->pitch = flight->value(var_token::pitch);
    snapshot->bank = flight->value(var_token::bank);
    // Comes after the values were collected, so what this routine changes in the elements shows
    // from the next frame on. The frame number is the value call_routine() expects to get back.
    call_routine(5, static_cast<uint32_t>(frame));
}

void ModuleHost::service_element_list(int number, Element* first, uint32_t value) {
    // Logged whatever the arguments are; call_routine() judges them after the routine has
    // returned.
    service_calls_.push_back(ServiceCall{number, first, value});
    if (number == 2 && first == chain_[0] && first->kind == StaticImage) {
        // The host's record for the gauge picture, in the first word of the
        // first element's host working area.
        HostPictureRecord* record = &picture_record_;
        // Copies the address of the record, not the record. The module later adds 4 to this
        // address and passes it to MouseListPrepare.
        std::memcpy(element_as<StaticImageElement610>(first)->host_area, &record, sizeof record);
    }
    if (number == 7 && !attached_lists_.empty())
        fault("ElementListService7 came while a mouse-area list was still attached (MouseListDetach comes first)");
}

// Only checks its arguments and stores nothing; a list takes clicks once it is attached, or if it
// is the descriptor's own.
void ModuleHost::service_mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4) {
    if (gauge != gauge_) fault("MouseListPrepare was given another descriptor than the gauge's");
    if (!list) fault("MouseListPrepare was given no mouse-area list");
    // The right value can be had only after ElementListService2 has put the record's address into
    // the first element, so this also notices a prepare that comes too early.
    if (record_plus_4 != reinterpret_cast<char*>(&picture_record_) + 4)
        fault("MouseListPrepare was not given the host picture record plus 4 bytes");
    if (list && !in_image(list, sizeof(MouseArea))) {
        fault("MouseListPrepare was given a mouse-area list outside the module");
        return;
    }
    // A negative length means that no end entry was found.
    if (list && mouse_list_length(list) < 0) fault("mouse-area list has no end entry");
}

void ModuleHost::service_mouse_attach(MouseArea* list, GaugeDescriptor* gauge) {
    if (gauge != gauge_) fault("MouseListAttach was given another descriptor than the gauge's");
    if (!list) {
        fault("MouseListAttach was given no mouse-area list");
        return;
    }
    if (!in_image(list, sizeof(MouseArea))) {
        fault("MouseListAttach was given a mouse-area list outside the module");
        return;
    }
    // Refused and not just reported, because click() would search this list later.
    if (mouse_list_length(list) < 0) {
        fault("MouseListAttach was given a mouse-area list with no end entry");
        return;
    }
    // Attaching a list twice keeps one entry, so a single detach removes it.
    if (std::find(attached_lists_.begin(), attached_lists_.end(), list) == attached_lists_.end())
        attached_lists_.push_back(list);
}

void ModuleHost::service_mouse_detach(MouseArea* list, GaugeDescriptor* gauge) {
    // Reported only: the list is still detached if it is found below.
    if (gauge != gauge_) fault("MouseListDetach was given another descriptor than the gauge's");
    auto it = std::find(attached_lists_.begin(), attached_lists_.end(), list);
    if (it == attached_lists_.end()) {
        fault("MouseListDetach was given a list that is not attached");
        return;
    }
    attached_lists_.erase(it);
}

// Carries out the one event the host knows and logs every event in events_, simulated or not. The
// new airspeed goes into the flight, where the next variable lookup finds it.
void ModuleHost::service_trigger_key_event(uint32_t event_id, uint32_t parameter) {
    std::string line = "frame " + std::to_string(frame_) + ": event " + hex(event_id) + " parameter " +
                       std::to_string(parameter) + ": ";
    // Without a flight the event has nothing to act on and is logged as ignored, like an unknown
    // one.
    if (event_id == kEventSetSelectedAirspeed && flight_) {
        flight_->set(var_token::ap_airspeed, static_cast<double>(parameter));
        line += "the selected airspeed (ap_airspeed) is now " + std::to_string(parameter);
    } else {
        line += "not simulated, ignored";
    }
    events_.push_back(line);
}

void ModuleHost::service_lookup_var(HostVar* var) {
    if (!flight_) {
        // The bytes of 0.0 are all zero, so a variable stored as an integer reads as 0 here too.
        var->value = 0.0;
        return;
    }
    bool known = false;
    const double value = flight_->value(var->token, &known);
    // Collected in a set, so a token asked for in every frame is listed once; the flight's value
    // for it is used all the same.
    if (!known) unknown_tokens_.insert(var->token);
    // Some variables are whole numbers stored in the bytes of the double: a value of 5 is stored
    // as the byte 05 and seven zero bytes, not as the double 5.0. Values near or beyond the 64-bit
    // limit of about 9.22e18, and NaN, fail the range test and become 0, since converting them is
    // undefined.
    if (stored_as_integer(var->token)) {
        // The whole number's bytes, lowest first, as the host stores a flags word.
        const int64_t whole = value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
        std::memcpy(&var->value, &whole, sizeof whole);
        return;
    }
    var->value = value;
}

// Lists the module's numbered bitmaps in ascending order, so a mask directly follows its picture.
// It reads the headers only, without decoding, so a bitmap that load_picture() would refuse is
// listed too.
std::vector<BitmapResource> ModuleHost::bitmap_resources() const {
    std::vector<uint32_t> ids;
    HMODULE h = static_cast<HMODULE>(module_);
    EnumResourceNamesA(h, reinterpret_cast<LPCSTR>(RT_BITMAP), collect_bitmap, reinterpret_cast<LONG_PTR>(&ids));
    std::sort(ids.begin(), ids.end());
    std::vector<BitmapResource> out;
    for (uint32_t id : ids) {
        BitmapResource r{id, 0, 0, 0, 0};
        HRSRC found = FindResourceA(h, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
        HGLOBAL loaded = found ? LoadResource(h, found) : nullptr;
        const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
        r.bytes = found ? SizeofResource(h, found) : 0;
        // A bitmap resource starts with its info header, without the file header of a .bmp file:
        // width at byte 4, height at 8 and bits per pixel at 14. All of these lie in the first 16
        // bytes. A shorter resource keeps zeros but is still listed.
        if (data && r.bytes >= 16) {
            std::memcpy(&r.width, data + 4, 4);
            std::memcpy(&r.height, data + 8, 4);
            // Put together from two bytes, the low one first: 18 00 in hex gives 24 bits per
            // pixel.
            r.bits = data[14] | data[15] << 8;
        }
        out.push_back(r);
    }
    return out;
}
