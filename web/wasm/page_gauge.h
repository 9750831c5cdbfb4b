// page_gauge.h - one gauge module hosted in the web page, around the
// portable GaugeDriver (engine/gauge_driver.h describes the protocol).
//
// In the browser the module is not a library to load: its code is linked
// into the same WebAssembly program, and the page reaches it through its
// Linkage and ImportTable records as the simulator would. Its pictures are
// the module's bitmaps, packed into one file at build time (picture_pack.h),
// which the page fetches and hands over one by one before the gauge is
// loaded; they are decoded with the panel's bitmap decoder. Each gauge has a
// service table of its own (engine/service_table.h): LookupVar answers from
// the flight and TriggerKeyEvent carries out the one event the simulation
// knows (panel/flights/simulation.h), the element-list and mouse-list
// services go to the driver. Texts are left to the page, which
// draws them with the canvas text functions: the frame the host composes
// holds everything else.
//
// The page lays its gauges out in a GaugeSet (engine/gauge_set.h), as the
// panel does.
//
//   PageGauge hud(qelmora_Linkage, qelmora_ImportTable);
//   hud.add_picture(0x2000, "hud_background", bitmap, size, &error); ...
//   if (!hud.load(&error)) ...
//   hud.install();
//   flight.apply_row(row); hud.run_frame(row, &flight, &snapshot); hud.compose(snapshot, true);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interface/module.h"
#include "panel/flights/flight.h"
#include "engine/frame_values.h"
#include "engine/gauge_driver.h"
#include "engine/gauge_set.h"
#include "engine/service_table.h"
#include "panel/drawing/gauge_plan.h"
#include "panel/drawing/text_style.h"

// What one element's callbacks returned in the last frame.
struct CallbackResult {
    ModuleCall::What what;
    int number;     // the slot (variable callback) or which value callback
    double result;
};

class PageGauge final : public HostedGauge, private DriverHooks, private ServiceHandler {
public:
    PageGauge(ModuleLinkage& linkage, ModuleImportTable& imports);
    PageGauge(const PageGauge&) = delete;
    PageGauge& operator=(const PageGauge&) = delete;

    // Decodes one of the module's bitmaps (as a bitmap resource holds it).
    bool add_picture(uint32_t id, const std::string& name, const uint8_t* data, size_t size, std::string* error);
    // Where the pictures' pixels lie: written once, when decoded, and never
    // again while the program runs.
    std::vector<std::pair<const void*, size_t>> picture_memory() const;
    // Checks the records, finds their pictures and builds the drawing plan.
    bool load(std::string* error);
    // Installs afresh (uninstalling first when installed): every frame
    // then starts from the module's state at load, as after a new load.
    void install() override;
    void uninstall() override;
    void run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) override;
    bool click(int x, int y, bool right_button, std::string* what, const MouseArea** taken = nullptr) override;
    // The module's Linkage record: each module is linked in once.
    const void* module() const override { return &linkage_; }
    // Composes a frame without its texts into rgba() (R, G, B, 255 per pixel).
    void compose(const FrameSnapshot& snapshot, bool outside_view);

    const GaugeDriver& driver() const override { return driver_; }
    GaugeDriver& driver() override { return driver_; }
    const GaugePlan& plan() const { return plan_; }
    const TextStyle& text_style(size_t element) const { return text_styles_[element]; }
    const std::vector<CallbackResult>& callbacks(size_t element) const { return callbacks_[element]; }
    // The name of the picture file an element draws ("speed_tape"), or "".
    std::string picture_name(size_t element) const;
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    // Every event the module sent this session, with what the simulation did.
    const std::vector<std::string>& events() const { return events_; }

private:
    bool load_picture(uint32_t id, const Picture** out, std::string* why);
    friend class ServiceTable;  // its LookupVar thunk calls lookup_var directly
    // ServiceHandler: the services the module calls.
    void lookup_var(HostVar* var) override;
    void trigger_key_event(uint32_t event_id, uint32_t parameter) override;
    [[noreturn]] void forbidden_slot(int slot) override;
    GaugeDriver* served_driver() override { return &driver_; }
    // DriverHooks
    void refresh_slot(HostVar* slot) override { lookup_var(slot); }
    void after_call(const ModuleCall& call) override;
    void frame_drawn(int frame) override;

    ModuleLinkage& linkage_;
    ModuleImportTable& imports_;
    ServiceTable services_;
    GaugeDriver driver_;
    GaugePlan plan_;
    std::vector<TextStyle> text_styles_;
    std::map<uint32_t, std::unique_ptr<Picture>> pictures_;
    std::map<uint32_t, std::string> picture_names_;
    FrameValues values_;
    std::vector<std::vector<CallbackResult>> callbacks_;
    FrameSnapshot* snapshot_ = nullptr;  // while a frame runs
    Picture frame_picture_;
    std::vector<uint8_t> rgba_;
    FlightState* flight_ = nullptr;
    int frame_ = -1;
    std::vector<std::string> events_;
};
