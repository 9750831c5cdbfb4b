// module_host.h - the simulator's panel system in miniature: loads a gauge
// module and serves it.
//
// Loading: the file is checked to be a PE32 DLL, loaded with LoadLibraryA,
// and its exported Linkage and ImportTable are found with GetProcAddress.
// ImportTable gets the host's service table. The gauge's element chain is
// walked (loops and chains past 4096 elements are refused) and every
// picture and mask is loaded from the module's own bitmap resources.
//
// The order of calls, as a simulator makes them:
//   install:   module_init, standard routine 1, routine 2 (value 0),
//              routine 3, routine 4
//   per frame: queued mouse clicks, the gauge callback with service 10
//              (when the descriptor has one), then every variable slot of
//              every element refreshed from the flight (a callback may read
//              another element's slots), then for every element in chain
//              order, hidden ones too, its variable callbacks, string
//              callback and value callbacks; then the frame's snapshot is
//              taken and routine 5 is called with the frame number
//   uninstall: routine 6, routine 7, module_deinit, FreeLibrary
// Each routine must pass its call on to its element-list service with the
// gauge's first element (routines 2 and 5 also with their value unchanged);
// anything else is recorded as a module fault.
//
// ElementListService2 stores, in the first word of the first element's host
// working area (record offset 0x3C), the address of the host's picture
// record for the gauge: bytes 4 to 11 of it hold the gauge picture's width
// and height. MouseListPrepare must receive that address plus 4.
//
// A call to a service slot that no module may call is reported, naming the
// slot, and ends the run at once (exit code 3): such a call cannot return
// safely, since the host cannot know how many arguments it carries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/module.h"
#include "panel/core/flight.h"
#include "panel/core/gauge_plan.h"
#include "panel/core/text_style.h"

constexpr int kExitModuleFault = 3;

struct HostPictureRecord {
    uint32_t bitmap_id;
    int32_t width;
    int32_t height;
    uint32_t reserved;
};

struct BitmapResource {
    uint32_t id;
    uint32_t bytes;
    int width;
    int height;
    int bits;
};

class ModuleHost {
public:
    explicit ModuleHost(TextRasterizer* texts) : texts_(texts) {}
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // Loads and checks the module and builds the drawing plan; false with
    // *error on any problem.
    bool load(const std::string& path, std::string* error);
    void install();
    // Runs one frame against the flight's current state and fills *snapshot.
    void run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot);
    // Sends a click to the mouse area under (x, y); false when none takes it.
    bool click(int x, int y, bool right_button, std::string* what);
    void uninstall();

    const GaugePlan& plan() const { return plan_; }
    const GaugeDescriptor& gauge() const { return *gauge_; }
    const ModuleLinkage& linkage() const { return *linkage_; }
    const std::vector<Element*>& chain() const { return chain_; }
    bool newer_layout() const { return gauge_->version == kDescriptorVersion700; }
    // The mouse-area lists the gauge uses: the descriptor's and any attached one.
    std::vector<const MouseArea*> mouse_lists() const;
    std::vector<BitmapResource> bitmap_resources() const;
    const TextStyle& text_style(size_t element) const { return text_styles_[element]; }

    // Problems found in the module's behaviour; any fails the run.
    const std::vector<std::string>& faults() const { return faults_; }
    // Every event the module sent, with what the simulation did.
    const std::vector<std::string>& events() const { return events_; }
    // Tokens the module read that the flight never gave a value (read as 0).
    const std::set<uint32_t>& unknown_tokens() const { return unknown_tokens_; }

    // Called by the service table; public for the service functions only.
    void service_element_list(int number, Element* first, uint32_t value);
    void service_mouse_prepare(MouseArea* list, GaugeDescriptor* gauge, void* record_plus_4);
    void service_mouse_attach(MouseArea* list, GaugeDescriptor* gauge);
    void service_mouse_detach(MouseArea* list, GaugeDescriptor* gauge);
    void service_trigger_key_event(uint32_t event_id, uint32_t parameter);
    void service_lookup_var(HostVar* var);

private:
    // Whether `bytes` bytes at `p` lie inside the loaded module's image.
    bool in_image(const void* p, size_t bytes) const;
    bool build_plan(std::string* error);
    bool load_picture(uint32_t id, const Picture** out, std::string* why);
    void call_routine(int number, uint32_t value);
    void fault(const std::string& what);
    void update_element(size_t index, ElementFrame* out);
    void refresh_slots(Element* e);
    double axis_value(HostVar* slot, VariableCallback callback);

    TextRasterizer* texts_;
    std::string path_;
    void* module_ = nullptr;  // HMODULE
    uintptr_t image_begin_ = 0, image_end_ = 0;
    ModuleLinkage* linkage_ = nullptr;
    ModuleImportTable* imports_ = nullptr;
    GaugeDescriptor* gauge_ = nullptr;
    std::vector<Element*> chain_;
    GaugePlan plan_;
    std::vector<TextStyle> text_styles_;
    std::map<uint32_t, std::unique_ptr<Picture>> pictures_;
    HostPictureRecord picture_record_{};
    std::vector<MouseArea*> attached_lists_;
    std::vector<std::vector<char>> text_buffers_;
    std::vector<double> needle_shown_;
    std::vector<bool> needle_started_;

    // What the current routine's services did, checked after it returns.
    struct ServiceCall {
        int number;
        Element* first;
        uint32_t value;
    };
    std::vector<ServiceCall> service_calls_;
    std::vector<std::string> mouse_calls_;

    FlightState* flight_ = nullptr;
    int frame_ = -1;
    bool installed_ = false;
    std::vector<std::string> faults_;
    std::vector<std::string> events_;
    std::set<uint32_t> unknown_tokens_;
};
