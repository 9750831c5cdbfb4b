// gauge_set.cpp - installing, running and clicking a run's gauges, one display mode per module.
#include "engine/gauge_set.h"

#include "engine/display_mode.h"

// Drives a list of gauges as one set and tracks one display mode per distinct module. Adding a
// gauge stores an index into modules_, and every later step goes from gauge to module through that
// index. Installing settles each module's mode through its first gauge, and a click on any gauge
// then updates the mode its whole module shares. The set keeps plain pointers, so the gauges must
// outlive it, and the host calls uninstall itself when the run ends.
std::string descriptor_name(const HostedGauge& gauge) { return descriptor_name(gauge.gauge()); }

// Both outputs are written whether or not an area takes the click: *taken becomes null on a miss,
// and *what then names the button and the point.
GaugeDriver::Click send_click(GaugeDriver& driver, int x, int y, bool right_button, std::string* what,
                              const MouseArea** taken) {
    const GaugeDriver::Click c = driver.click(x, y, right_button);
    if (taken) *taken = c.area;
    if (c.area) {
        const MouseBox& box = c.area->box;
        *what = "area " + std::to_string(c.index) + " (" + std::to_string(box.x) + ", " + std::to_string(box.y) +
                ", " + std::to_string(box.width) + " x " + std::to_string(box.height) + ")";
    } else {
        *what = "no mouse area takes a " + std::string(right_button ? "right" : "left") + " click at (" +
                std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return c;
}

void GaugeSet::add(HostedGauge* gauge, const std::string& where, const std::string& module_name) {
    // Modules are told apart by identity pointer, not by name. If the search finds none, `module`
    // equals modules_.size(), which is the index the new entry gets.
    size_t module = 0;
    while (module < modules_.size() && modules_[module].identity != gauge->module()) ++module;
    // gauges_.size() is the index this gauge is about to get, so the module has to be added before
    // the gauge is. A later gauge of the same module leaves first_gauge alone.
    if (module == modules_.size()) modules_.push_back(Module{gauge->module(), module_name, gauges_.size()});
    gauges_.push_back(Gauge{gauge, where, module});
}

bool GaugeSet::install(int mode, std::string* error) {
    for (Gauge& g : gauges_) g.gauge->install();
    std::string first_why;
    int with_modes = 0;
    for (Module& m : modules_) {
        HostedGauge& gauge = *gauges_[m.first_gauge].gauge;
        std::vector<ModeClick> none;
        std::string why;
        // A gauge without display modes the panel knows cannot even stay in mode 0.
        m.mode = plan_mode_clicks(descriptor_name(gauge), gauge.mouse_lists(), 0, &none, &why) ? 0 : -1;
        // Having no display modes is not a failure by itself. The first reason is kept in case no
        // module turns out to have any.
        if (m.mode < 0) {
            if (first_why.empty()) first_why = why;
            continue;
        }
        ++with_modes;
        // With a negative mode no clicks are sent, and the module is recorded as being in mode 0.
        if (mode < 0) continue;
        // The mode clicks go straight to the driver: they are the load's,
        // not a pilot's, and no log keeps them.
        if (!reach_display_mode(gauge.driver(), mode, &why)) {
            // This takes down the whole set, including modules that already reached the mode.
            uninstall();
            *error = gauges_[m.first_gauge].where + "--mode " + std::to_string(mode) + ": " + why;
            return false;
        }
        m.mode = mode;
    }
    // One module with modes is enough: for mode 2, a module without any stays at -1 while the
    // others go to 2. With an empty which_ the message uses gauges_[0], so the set must hold a
    // gauge.
    if (mode >= 0 && with_modes == 0) {
        uninstall();
        *error = which_.empty() ? gauges_[0].where + "--mode " + std::to_string(mode) + ": " + first_why
                                : "--mode " + std::to_string(mode) + ": no gauge " + which_ + " has display modes";
        return false;
    }
    return true;
}

void GaugeSet::run_frame(int frame, FlightState* flight, std::vector<FrameSnapshot>* snapshots) {
    // Resized before the loop, so that the element addresses handed to the gauges stay valid;
    // snapshot g belongs to gauge g.
    snapshots->resize(gauges_.size());
    for (size_t g = 0; g < gauges_.size(); ++g) gauges_[g].gauge->run_frame(frame, flight, &(*snapshots)[g]);
}

bool GaugeSet::click(size_t g, int x, int y, bool right_button, std::string* what, const MouseArea** taken) {
    const Gauge& gauge = gauges_[g];
    const MouseArea* area = nullptr;
    // On a miss *taken is left as the caller had it, and the module's mode does not change.
    if (!gauge.gauge->click(x, y, right_button, what, &area)) return false;
    if (taken) *taken = area;
    Module& m = modules_[gauge.module];
    // The new mode is worked out from the old one and the area hit, using the clicked gauge's own
    // lists. A module at -1 stays there.
    if (m.mode >= 0) m.mode = mode_after_click(descriptor_name(*gauge.gauge), gauge.gauge->mouse_lists(), area, m.mode);
    return true;
}

void GaugeSet::uninstall() {
    for (Gauge& g : gauges_) g.gauge->uninstall();
}

std::string GaugeSet::modes_text() const {
    // "HUD: approach (mode 2)": the mode by the name the table of gauges with modes gives it.
    auto text_of = [this](const Module& m) {
        const std::string title = mode_title(descriptor_name(*gauges_[m.first_gauge].gauge), m.mode);
        // A mode without a title gives just "mode 2", with no brackets.
        return (title.empty() ? "mode" : title + " (mode") + " " + std::to_string(m.mode) + (title.empty() ? "" : ")");
    };
    std::vector<const Module*> with_modes;
    for (const Module& m : modules_)
        if (m.mode >= 0) with_modes.push_back(&m);
    // A single module needs no name to tell it apart; with several, each text is preceded by its
    // module's name.
    if (with_modes.size() == 1) return text_of(*with_modes[0]);
    std::string text;
    for (const Module* m : with_modes) text += (text.empty() ? "" : ", ") + m->name + " " + text_of(*m);
    return text;
}

bool GaugeSet::faulted() const {
    for (const Gauge& g : gauges_)
        if (!g.gauge->faults().empty()) return true;
    return false;
}
