// gauge_set.h - the gauges a run drives, as one set: each gauge's host (a
// loaded WindowsGauge), the name its messages carry, and the display mode of
// each module. render, render --panel and both views of panel fly put their
// gauges in one and install, run, click and report them through it.
//
// Windows loads a library once however many gauges name it, so the gauges
// of one module share its data, and with it the display mode (two HUD lines
// of one panel.cfg show one mode): --mode N is reached once per module, and
// a click that changes the mode changes it for every gauge of the module.
//
//   GaugeSet set("of the chosen windows");
//   set.add(&host, "panel.cfg:12: ", "qelmora");   // each gauge, in drawing order
//   if (!set.install(mode, &error)) ...            // mode -1: as every load starts
//   set.run_frame(frame, &flight, &snapshots);     // every gauge, in order
//   set.click(g, x, y, right, &what, &area);       // the module's mode follows
//   set.modes_text()                               // "HUD: primary (mode 1)", for titles
//   set.uninstall();
#pragma once

#include <string>
#include <vector>

#include "panel/windows/windows_gauge.h"

class GaugeSet {
public:
    // `which` completes "no gauge ... has display modes": "given", "of the
    // chosen windows"; empty: the set's one gauge says why it has none.
    explicit GaugeSet(std::string which = "given") : which_(std::move(which)) {}

    // Adds a loaded gauge; `where` starts its messages ("tovik.gau: ",
    // "panel.cfg:12: "), `module_name` names its module in modes_text().
    void add(WindowsGauge* host, const std::string& where, const std::string& module_name);
    size_t size() const { return gauges_.size(); }
    WindowsGauge& host(size_t g) const { return *gauges_[g].host; }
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
        WindowsGauge* host;
        std::string where;
        size_t module;  // into modules_
    };
    struct Module {
        const void* library;  // the HMODULE its gauges share
        std::string name;
        size_t first_gauge;
        int mode = -1;        // -1: no display modes
    };

    std::string which_;
    std::vector<Gauge> gauges_;
    std::vector<Module> modules_;
};

// The descriptor's name of a loaded gauge (at most 64 characters read).
std::string descriptor_name(const WindowsGauge& host);
