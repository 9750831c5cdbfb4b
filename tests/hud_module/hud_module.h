// hud_module.h - a test fixture holding a freshly loaded qelmora.gau with the
// fake host installed, and the moves a host makes on it: walk the chain, run
// a frame, click a mouse area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/module.h"
#include "hud/indices.h"
#include "hud_modes/visibility_table.h"
#include "support/recording_services.h"
#include "support/loaded_module.h"

// For each element index: drawn in `mode` under `c`, as the table says.
std::vector<bool> expected_drawn(uint8_t mode, const Conditions& c);
// The drawn element indices, e.g. " 0 1 2", for failure messages.
std::string describe(const std::vector<bool>& drawn);
// Airborne, with every condition that shows something holding, so that each
// mode and cue setting draws its own selection.
Conditions everything_on(bool cue);

class HudModule : public ::testing::Test {
public:
    // Whether `p` lies inside the loaded module's image.
    bool in_module(const void* p) const;

protected:
    void SetUp() override { load(); }

    // Loads the module afresh (after unload()) and installs the fake host.
    void load();
    void unload() { module_.reset(); }
    // The ImportTable's services pointer as it was before the host filled it.
    HostServices* services_at_load() const { return services_at_load_; }

    LoadedModule& module() const { return *module_; }
    GaugeDescriptor* gauge() const { return module_->gauge(); }
    Element* first() const { return module_->first_element(); }

    // Every element along the chain from the descriptor's first element,
    // at most `limit` of them.
    std::vector<Element*> chain(size_t limit = 64) const;
    // Runs the gauge callback as the host does each frame; host.calls then
    // holds this frame's calls only.
    void frame(uint32_t service = kServiceUpdate);
    // The areas that carry a handler, in list order.
    std::vector<const MouseArea*> handler_areas() const;
    // Clicks a control as the host does: its entry of the mouse-area list,
    // with that area's mouse event and a click point the handler must not
    // read. Returns the handler's result.
    uint32_t click(control::Index c);
    // For each element along the chain: hidden flag clear.
    std::vector<bool> drawn() const;
    // Puts the flight conditions into the host's variables.
    void set_conditions(const Conditions& c);

    RecordingServices& host = RecordingServices::get();

private:
    std::unique_ptr<LoadedModule> module_;
    HostServices* services_at_load_ = nullptr;
};
