// windows_gauge.cpp - loading a gauge module, its service table, its pictures
// and texts, and one frame's snapshot.
#include "panel/windows/windows_gauge.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/chain.h"
#include "panel/drawing/dib.h"
#include "panel/drawing/file_io.h"
#include "engine/gauge_plan_reader.h"
#include "engine/mouse_dispatch.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/pe_image.h"
#include "panel/flights/simulation.h"
#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"
#include "panel/windows/watchdog.h"

namespace {

// The one service table of every loaded gauge (a panel loads several):
// each serves it while it calls into its module.
ServiceTable& shared_table() {
    // Created at the first call and kept until the process exits, so the table handed to a module
    // outlives any single gauge.
    static ServiceTable table;
    return table;
}

constexpr int kMaxGauges = 64;  // entries of Linkage's gauge list looked at

// What the watchdog calls each kind of call, by ModuleCall::What.
const char* const kCallNames[] = {"module_init",           "module_deinit",  "standard routine",
                                  "gauge callback with service", "variable callback of slot", "string callback",
                                  "value callback",        "mouse handler of area"};

// "Windows error N: the system's text for it", or the code in hex when the
// system has no text (a status code that the loader passes on).
std::string windows_error_text(DWORD code) {
    char text[256] = {};
    // No argument array is passed, so FORMAT_MESSAGE_IGNORE_INSERTS is needed: placeholders such
    // as %1 stay in the text and are dealt with below.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    if (n == 0) return "Windows error " + hex(code);
    std::string said(text, n);
    // Code 193 reads "%1 is not a valid Win32 application." and becomes "Windows error 193: the
    // file is not a valid Win32 application".
    const size_t insert = said.find("%1");
    if (insert != std::string::npos) said.replace(insert, 2, "the file");
    return "Windows error " + std::to_string(code) + ": " + said;
}

// EnumResourceNamesA calls this for each bitmap; `context` is the id vector of bitmap_resources. A
// numbered resource carries its id in the pointer itself, while one named by a string is skipped.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK collect_bitmap(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<uint32_t>*>(context)->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

}  // namespace

// The size is compared with the room left up to the end, not added to the address, so a huge
// `bytes` cannot wrap round. With an image from 0x10000000 to 0x10005000, 16 bytes at 0x10004FF0
// fit and 17 do not. Before a module is loaded both bounds are 0 and the answer is false.
bool WindowsGauge::in_image(const void* p, size_t bytes) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a >= image_begin_ && a < image_end_ && bytes <= image_end_ - a;
}

// FreeLibrary gives back this gauge's own reference; another gauge of the same module keeps the
// library loaded. The shared table is cleared only if it still points here, since another gauge
// may be the one served by now.
WindowsGauge::~WindowsGauge() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
    if (shared_table().served() == static_cast<ServiceHandler*>(this)) shared_table().serve(nullptr);
}

bool WindowsGauge::load(const std::string& path, std::string* error) { return load(path, "", error); }

// The checks run from the outside in, and each relies on the ones before it: file, library,
// exports, descriptor, plan. The module gets its services only after all of them have passed.
bool WindowsGauge::load(const std::string& path, const std::string& gauge_name, std::string* error) {
    path_ = path;
    std::string bytes;
    if (!read_file(path, kModuleFile, &bytes, error)) return false;
    std::string why;
    // Checked on the file's bytes, because LoadLibraryW already runs the module's entry routine.
    if (!is_pe32_dll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why)) {
        *error = path + ": " + why;
        return false;
    }
    // Keeps Windows from stopping the run with a message box; a failed load comes back as an error
    // code instead. The setting holds for the whole process.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = nullptr;
    {
        // The scope ends the watch as soon as the load returns. At the default limit of 5 seconds
        // the load gets 12 * 5 = 60 seconds of processor time.
        WatchedCall call("entry routine (DllMain, while loading)", kLoadLimitFactor);
        h = LoadLibraryW(file_path(path).c_str());
    }
    if (!h) {
        *error = path + ": the library does not load (" + windows_error_text(GetLastError()) + ")";
        return false;
    }
    // Stored before the remaining checks, so that the destructor frees the library when one of
    // them fails.
    module_ = h;
    {
        // Every record a module hands the host is static module data, inside its image.
        const auto* base = reinterpret_cast<const uint8_t*>(h);
        // An HMODULE is the address the image is mapped at, and e_lfanew is the offset from there
        // to the NT headers. The 32-bit header layout is right because is_pe32_dll has accepted
        // the file.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        image_begin_ = reinterpret_cast<uintptr_t>(base);
        image_end_ = image_begin_ + nt->OptionalHeader.SizeOfImage;
    }
    // Both exports are data, not functions: the address found is that of the record itself.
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
    gauge_ = linkage_->gauges[0];
    if (!gauge_) {
        *error = path + ": Linkage lists no gauge";
        return false;
    }
    // Needs the image bounds set above, since gauge_names checks the list entries against them.
    if (!gauge_name.empty() && !choose_gauge(gauge_name, error)) return false;
    // The part common to both layouts must be readable before `version` is read; the longer 700
    // record is checked once the version shows that it is one.
    if (!in_image(gauge_, sizeof(GaugeDescriptor))) {
        *error = path + ": the gauge descriptor lies outside the module";
        return false;
    }
    if (gauge_->version != kDescriptorVersion700 && gauge_->version != kDescriptorVersion610) {
        *error = path + ": unknown gauge descriptor version " + std::to_string(gauge_->version) + " (700 or 610 are served)";
        return false;
    }
    if (gauge_->version == kDescriptorVersion700 && !in_image(gauge_, sizeof(GaugeDescriptor700))) {
        *error = path + ": the gauge descriptor lies outside the module";
        return false;
    }
    if (!build_plan(error)) return false;

    // Reached only when everything above succeeded: a module that fails a check never gets the
    // service table.
    serve();
    imports_->services = shared_table().services();
    return true;
}

std::vector<std::string> WindowsGauge::gauge_names() const {
    std::vector<std::string> names;
    if (!linkage_) return names;
    GaugeDescriptor* const* list = linkage_->gauges;  // the module's list, which may be longer than the record's two
    // A null entry ends the list; the image check and kMaxGauges stop a list that has none.
    for (int i = 0; i < kMaxGauges && in_image(&list[i], sizeof list[i]) && list[i]; ++i) {
        const GaugeDescriptor* g = list[i];
        // A gauge whose name cannot be read is listed as "" and not dropped, so index i here stays
        // index i in Linkage, which choose_gauge relies on.
        const char* name = in_image(g, sizeof *g) && g->name && in_image(g->name, 1) ? g->name : "";
        // A name is cut at 64 characters or at the end of the image, whichever comes first, so a
        // missing terminator does not lead the read outside.
        names.emplace_back(name, strnlen(name, std::min<size_t>(64, image_end_ - reinterpret_cast<uintptr_t>(name))));
    }
    return names;
}

// The gauge of that name (in any case) in Linkage, as a gauge line names it.
bool WindowsGauge::choose_gauge(const std::string& name, std::string* error) {
    const std::vector<std::string> names = gauge_names();
    const auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // tolower is undefined for negative values, which a plain char above 127 may
                   // have; hence the casts.
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // The first match wins. load() passes no empty name, so an entry with an unreadable
    // descriptor, listed as "", cannot be chosen.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!same(names[i], name)) continue;
        gauge_ = linkage_->gauges[i];
        return true;
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + ("'" + n + "'");
    *error = path_ + ": the module has no gauge '" + name + "' (its gauges: " + list + ")";
    return false;
}

// Decodes a picture at its first use and keeps it in pictures_. The pointer given out stays valid
// as long as the gauge, because the map owns the picture on the heap. A failure is not remembered.
bool WindowsGauge::load_picture(uint32_t id, const Picture** out, std::string* why) {
    auto it = pictures_.find(id);
    if (it != pictures_.end()) {
        *out = it->second.get();
        return true;
    }
    HMODULE h = static_cast<HMODULE>(module_);
    // A resource number has 16 bits. Without the check, id 0x12012 would be cut to 0x2012 and
    // fetch a different picture.
    HRSRC found = id <= 0xFFFF ? FindResourceA(h, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP)) : nullptr;
    if (!found) {
        *why = "bitmap " + hex(id) + " is missing from the module's resources";
        return false;
    }
    HGLOBAL loaded = LoadResource(h, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(h, found);
    auto picture = std::make_unique<Picture>();
    std::string reason;
    if (!data || !decode_dib(static_cast<const uint8_t*>(data), size, picture.get(), &reason)) {
        *why = "bitmap " + hex(id) + " is not a valid bitmap: " + (data ? reason : "cannot be loaded");
        return false;
    }
    *out = picture.get();
    // Moving the unique_ptr leaves the Picture where it is, so *out stays right.
    pictures_[id] = std::move(picture);
    return true;
}

// The plan reader gets memory checks and pictures through these two functions, so it needs no
// Windows calls of its own for them.
bool WindowsGauge::build_plan(std::string* error) {
    const auto readable = [this](const void* p, size_t bytes) { return in_image(p, bytes); };
    const auto pictures = [this](uint32_t id, const Picture** out, std::string* why) {
        return load_picture(id, out, why);
    };
    std::string why;
    if (!read_gauge_plan(*linkage_, *gauge_, &driver_, readable, pictures, &plan_, &text_styles_, &why)) {
        *error = path_ + ": " + why;
        return false;
    }
    // Comes after the reader, which works on driver_, so that the element count is the loaded
    // gauge's.
    values_.start(driver_.size());
    return true;
}

// Several hosts may be loaded (a panel's gauges): each serves its module's
// calls while it calls into it.
void WindowsGauge::install() {
    serve();
    driver_.install();
}

void WindowsGauge::uninstall() {
    serve();
    driver_.uninstall();
}

// The frame number logged is one more than the last frame run: a click after frame 4 reads "frame
// 5", and one before any frame "frame 0", as frame_ starts at -1.
bool WindowsGauge::click(int x, int y, bool right_button, std::string* what, const MouseArea** taken) {
    serve();
    const GaugeDriver::Click c = send_click(driver_, x, y, right_button, what, taken);
    // A click goes to the frame that runs next.
    log_.push_back("frame " + std::to_string(frame_ + 1) + ": " + (right_button ? "right" : "left") + " click at (" +
                   std::to_string(x) + ", " + std::to_string(y) + "): " + (c.area ? *what : "no mouse area takes it"));
    return c.area != nullptr;
}

// frame_drawn fills the snapshot while the driver runs, so snapshot_ is set only for that time.
// flight_ and frame_ stay set afterwards, because a click between frames may send an event that
// uses them; the flight must therefore outlive such clicks.
void WindowsGauge::run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) {
    serve();
    flight_ = flight;
    frame_ = frame;
    snapshot_ = snapshot;
    snapshot->frame = frame;
    // One fresh entry per element, so nothing of an earlier frame remains in a snapshot used
    // again.
    snapshot->elements.assign(driver_.size(), ElementFrame{});
    watched_frame_ = frame;
    driver_.run_frame(frame);
    // Back to -1, so that a call made between frames is not reported under this one.
    watched_frame_ = -1;
    snapshot_ = nullptr;
}

// Tells the watchdog which call starts. kCallNames is indexed by call.what, so its order must
// follow ModuleCall::What, and its entries are literals as watch_begin requires.
void WindowsGauge::before_call(const ModuleCall& call) {
    const bool numbered = call.what != ModuleCall::ModuleInit && call.what != ModuleCall::ModuleDeinit &&
                          call.what != ModuleCall::StringCallback;
    const char* kind = call.element >= 0 ? kind_name(chain()[static_cast<size_t>(call.element)]->kind) : nullptr;
    watch_begin(kCallNames[call.what], numbered ? call.number : -1, call.element, watched_frame_, kind);
}

void WindowsGauge::after_call(const ModuleCall&) { watch_end(); }

// Runs inside run_frame, the only time snapshot_ is set.
void WindowsGauge::frame_drawn(int) {
    values_.read(driver_, plan_, snapshot_);
    render_texts(texts_, snapshot_);
    snapshot_->pitch = flight_->value(var_token::pitch);
    snapshot_->bank = flight_->value(var_token::bank);
}

void WindowsGauge::render_texts(TextRasterizer* texts, FrameSnapshot* snapshot) const {
    // Both sizes bound the loop, since a caller may pass a snapshot with fewer entries than the
    // gauge has elements.
    for (size_t i = 0; i < driver_.size() && i < snapshot->elements.size(); ++i) {
        if (!driver_.view(i).has_text()) continue;
        // A text may fill its buffer without a terminator, so its length is bounded by the
        // capacity.
        const char* text = driver_.text(i);
        snapshot->elements[i].text =
            texts->render(text_styles_[i], std::string(text, strnlen(text, driver_.text_capacity(i))));
    }
}

void WindowsGauge::serve() { shared_table().serve(this); }

void WindowsGauge::trigger_key_event(uint32_t event_id, uint32_t parameter) {
    const std::string line = carry_out_event(flight_, frame_, event_id, parameter);
    events_.push_back(line);
    log_.push_back(line);
}

void WindowsGauge::lookup_var(HostVar* var) {
    // A token is noted only when there is a flight to ask; reads before the first frame say
    // nothing about it. The set keeps a token read in many frames once.
    if (!look_up_variable(flight_, var) && flight_) unknown_tokens_.insert(var->token);
}

// Its arguments are unknown, so the call cannot return safely: it is
// reported and ends the run.
void WindowsGauge::forbidden_slot(int slot) {
    std::fprintf(stderr, "panel: fault: the module called host service slot %d, which no gauge module may call\n",
                 slot);
    // _Exit runs no destructors or exit handlers, so flushing and removing the output files must
    // be done by hand first.
    std::fflush(stderr);
    remove_unfinished_outputs();
    std::_Exit(kExitModuleFault);
}

std::vector<BitmapResource> WindowsGauge::bitmap_resources() const {
    std::vector<uint32_t> ids;
    HMODULE h = static_cast<HMODULE>(module_);
    EnumResourceNamesA(h, reinterpret_cast<LPCSTR>(RT_BITMAP), collect_bitmap, reinterpret_cast<LONG_PTR>(&ids));
    std::sort(ids.begin(), ids.end());
    std::vector<BitmapResource> out;
    for (uint32_t id : ids) {
        // A resource that cannot be read is still listed, with zeros for what is unknown.
        BitmapResource r{id, 0, 0, 0, 0};
        HRSRC found = FindResourceA(h, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
        HGLOBAL loaded = found ? LoadResource(h, found) : nullptr;
        const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
        r.bytes = found ? SizeofResource(h, found) : 0;
        // The bit count ends at byte 15 of the bitmap header, so 16 bytes are enough for the three
        // fields. The height is passed on with its sign, negative for a bitmap stored top down.
        if (data && r.bytes >= 16) {
            std::memcpy(&r.width, data + 4, 4);
            std::memcpy(&r.height, data + 8, 4);
            r.bits = data[14] | data[15] << 8;
        }
        out.push_back(r);
    }
    return out;
}
