// windows_gauge.h - the simulator's panel system in miniature, under Windows:
// loads a gauge module and serves it, around the portable GaugeDriver
// (engine/gauge_driver.h, which describes the protocol).
//
// Loading: the file is checked to be a PE32 DLL, loaded with LoadLibraryA,
// and its exported Linkage and ImportTable are found with GetProcAddress.
// Every record the module hands over must lie inside its image. The driver
// walks and checks the chain and the drawing plan is read from it
// (gauge_plan_reader.h); every picture and mask is loaded from the module's
// own bitmap resources, and texts are drawn with GDI. ImportTable
// gets the service table (engine/service_table.h), which every loaded gauge
// shares, each serving it while it calls its module: LookupVar answers from
// the flight and TriggerKeyEvent carries out the one event the simulation
// knows (panel/flights/simulation.h), the element-list and mouse-list
// services go to the driver.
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

#include "interface/module.h"
#include "panel/flights/flight.h"
#include "engine/frame_values.h"
#include "engine/gauge_driver.h"
#include "engine/gauge_set.h"
#include "engine/service_table.h"
#include "panel/drawing/gauge_plan.h"
#include "panel/drawing/text_style.h"

constexpr int kExitModuleFault = 3;

struct BitmapResource {
    uint32_t id;
    uint32_t bytes;
    int width;
    int height;
    int bits;
};

class WindowsGauge final : public HostedGauge, private DriverHooks, private ServiceHandler {
public:
    explicit WindowsGauge(TextRasterizer* texts) : texts_(texts), driver_(this) {}
    ~WindowsGauge();
    WindowsGauge(const WindowsGauge&) = delete;
    WindowsGauge& operator=(const WindowsGauge&) = delete;

    // Loads and checks the module and builds the drawing plan; false with
    // *error on any problem.
    bool load(const std::string& path, std::string* error);
    // The same, for the gauge of that name (any case) in the module's
    // Linkage; an empty name takes the first. An unknown name fails with
    // the names the module has.
    bool load(const std::string& path, const std::string& gauge_name, std::string* error);
    // The names of the gauges the module's Linkage lists.
    std::vector<std::string> gauge_names() const;
    // HostedGauge: each call serves the gauge first; a click is logged.
    void install() override;
    void run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) override;
    bool click(int x, int y, bool right_button, std::string* what, const MouseArea** taken = nullptr) override;
    void uninstall() override;

    const GaugePlan& plan() const { return plan_; }
    // The last frame's texts rendered again through `texts` into *snapshot:
    // for a drawing at another size, through a ScaledTextRasterizer.
    void render_texts(TextRasterizer* texts, FrameSnapshot* snapshot) const;
    const GaugeDescriptor& gauge() const override { return *gauge_; }
    const ModuleLinkage& linkage() const { return *linkage_; }
    // The loaded library (its HMODULE): gauges of one module share it.
    const void* module() const override { return module_; }
    const std::vector<Element*>& chain() const { return driver_.chain(); }
    bool newer_layout() const { return driver_.layout() == RecordLayout::Newer700; }
    ElementView view(size_t element) const { return driver_.view(element); }
    std::vector<BitmapResource> bitmap_resources() const;
    const TextStyle& text_style(size_t element) const { return text_styles_[element]; }

    // Every event the module sent, with what the simulation did.
    const std::vector<std::string>& events() const { return events_; }
    // The events and the clicks, in the order they came, one line each
    // ("frame N: ..."): what a render keeps in events.log.
    const std::vector<std::string>& log() const { return log_; }
    // Tokens the module read that the flight never gave a value (read as 0).
    const std::set<uint32_t>& unknown_tokens() const { return unknown_tokens_; }

    // The portable part that runs the protocol.
    GaugeDriver& driver() override { return driver_; }
    const GaugeDriver& driver() const override { return driver_; }

private:
    // Whether `bytes` bytes at `p` lie inside the loaded module's image.
    bool in_image(const void* p, size_t bytes) const;
    bool build_plan(std::string* error);
    bool choose_gauge(const std::string& name, std::string* error);
    bool load_picture(uint32_t id, const Picture** out, std::string* why);
    // Makes this gauge the one the shared service table serves.
    void serve();
    friend class ServiceTable;  // its LookupVar thunk calls lookup_var directly
    // ServiceHandler: the services the module calls.
    void lookup_var(HostVar* var) override;
    void trigger_key_event(uint32_t event_id, uint32_t parameter) override;
    [[noreturn]] void forbidden_slot(int slot) override;
    GaugeDriver* served_driver() override { return &driver_; }
    // DriverHooks: element slots are refreshed as LookupVar answers; the
    // snapshot is taken when the frame's callbacks are done.
    void refresh_slot(HostVar* slot) override { lookup_var(slot); }
    void frame_drawn(int frame) override;
    // Every call into the module runs under the watchdog (watchdog.h).
    void before_call(const ModuleCall& call) override;
    void after_call(const ModuleCall& call) override;

    TextRasterizer* texts_;
    GaugeDriver driver_;
    std::string path_;
    void* module_ = nullptr;  // HMODULE
    uintptr_t image_begin_ = 0, image_end_ = 0;
    ModuleLinkage* linkage_ = nullptr;
    ModuleImportTable* imports_ = nullptr;
    GaugeDescriptor* gauge_ = nullptr;
    GaugePlan plan_;
    std::vector<TextStyle> text_styles_;
    std::map<uint32_t, std::unique_ptr<Picture>> pictures_;
    FrameValues values_;
    int watched_frame_ = -1;  // the frame whose calls run, for the watchdog's report

    FlightState* flight_ = nullptr;
    FrameSnapshot* snapshot_ = nullptr;
    int frame_ = -1;
    std::vector<std::string> events_;
    std::vector<std::string> log_;
    std::set<uint32_t> unknown_tokens_;
};
