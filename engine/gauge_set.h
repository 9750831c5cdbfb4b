// gauge_set.h - the gauges a run drives, as one set: each gauge, the name
// its messages carry, the module it belongs to and the display mode of each
// module. Every host lays its gauges out through one: render, render
// --panel and both views of panel fly (WindowsGauge), the web page
// (PageGauge) and the tests (TestGauge), each over the HostedGauge below.
//
// A module's gauges share its data, and with it the display mode (two HUD
// lines of one panel.cfg show one mode): --mode N is reached once per
// module, and a click that changes the mode changes it for every gauge of
// the module.
//
//   GaugeSet set("of the chosen windows");
//   set.add(&gauge, "panel.cfg:12: ", "qelmora");  // each gauge, in drawing order
//   if (!set.install(mode, &error)) ...            // mode -1: as every load starts
//   set.run_frame(frame, &flight, &snapshots);     // every gauge, in order
//   set.click(g, x, y, right, &what, &area);       // the module's mode follows
//   set.modes_text()                               // "HUD: primary (mode 1)", for titles
//   set.uninstall();
#pragma once

#include <string>
#include <vector>

#include "engine/gauge_driver.h"
#include "panel/drawing/gauge_plan.h"

class FlightState;

// A loaded gauge as a host serves it: the driver around its module's
// records and the calls that go through the host (which makes itself the
// one the module's services reach before each).
class HostedGauge {
public:
    virtual void install() = 0;
    virtual void uninstall() = 0;
    // Runs one frame against the flight's current state and fills *snapshot.
    virtual void run_frame(int frame, FlightState* flight, FrameSnapshot* snapshot) = 0;
    // Sends a click to the mouse area under (x, y); false when none takes
    // it. *what says which area took it ("area 2 (110, 51, 28 x 49)") or why none did.
    virtual bool click(int x, int y, bool right_button, std::string* what, const MouseArea** taken = nullptr) = 0;
    virtual GaugeDriver& driver() = 0;
    virtual const GaugeDriver& driver() const = 0;
    // The descriptor the gauge was loaded as.
    virtual const GaugeDescriptor& gauge() const { return driver().gauge(); }
    // What the module is: gauges that share it share the module's data.
    virtual const void* module() const = 0;

    // The mouse-area lists the gauge uses: the descriptor's and any attached one.
    std::vector<const MouseArea*> mouse_lists() const { return driver().mouse_lists(); }
    // Problems found in the module's behaviour.
    const std::vector<std::string>& faults() const { return driver().faults(); }

protected:
    ~HostedGauge() = default;
};

// The descriptor's name of a loaded gauge (at most 64 characters read).
std::string descriptor_name(const HostedGauge& gauge);

// A click through `driver` as HostedGauge::click makes it: *taken gets
// the area that took it, *what says which ("area 2 (110, 51, 28 x 49)") or
// that none did ("no mouse area takes a left click at (5, 5)").
GaugeDriver::Click send_click(GaugeDriver& driver, int x, int y, bool right_button, std::string* what,
                              const MouseArea** taken);

class GaugeSet {
public:
    // `which` completes "no gauge ... has display modes": "given", "of the
    // chosen windows"; empty: the set's one gauge says why it has none.
    explicit GaugeSet(std::string which = "given") : which_(std::move(which)) {}

    // Adds a loaded gauge; `where` starts its messages ("tovik.gau: ",
    // "panel.cfg:12: "), `module_name` names its module in modes_text().
    void add(HostedGauge* gauge, const std::string& where, const std::string& module_name);
    size_t size() const { return gauges_.size(); }
    HostedGauge& gauge(size_t g) const { return *gauges_[g].gauge; }
    const std::string& where(size_t g) const { return gauges_[g].where; }

    // Installs every gauge, and with mode >= 0 brings each module that has
    // display modes to it (through its first gauge). False with *error, the
    // gauges uninstalled again, when none has display modes or one cannot
    // reach the mode.
    bool install(int mode, std::string* error);
    // Runs one frame of every gauge, in order; `snapshots` gets one per gauge.
    void run_frame(int frame, FlightState* flight, std::vector<FrameSnapshot>* snapshots);
    // A click at gauge point (x, y) of gauge `g`; false when no mouse area
    // takes it (*what says why). The module's display mode follows it.
    bool click(size_t g, int x, int y, bool right_button, std::string* what, const MouseArea** taken = nullptr);
    void uninstall();

    // The display mode of gauge g's module as its mode areas set it; -1
    // for a module without display modes.
    int mode(size_t g) const { return modules_[gauges_[g].module].mode; }
    // Every module's mode for a title: "HUD: primary (mode 1)" with one
    // module that has display modes, "qelmora HUD: primary (mode 1), hud2
    // HUD: approach, no lines (mode 3)" with several, "" with none.
    std::string modes_text() const;

    // Whether a module misbehaved.
    bool faulted() const;

private:
    struct Gauge {
        HostedGauge* gauge;
        std::string where;
        size_t module;  // into modules_
    };
    struct Module {
        const void* identity;  // HostedGauge::module() of its gauges
        std::string name;
        size_t first_gauge;
        int mode = -1;  // -1: no display modes
    };

    std::string which_;
    std::vector<Gauge> gauges_;
    std::vector<Module> modules_;
};
