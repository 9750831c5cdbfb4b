// display_mode.cpp - the gauges' mode controls and the shortest way through them.
#include "engine/display_mode.h"

#include <deque>

#include "engine/mouse_dispatch.h"

namespace {

// Sizes the mode tables here and the search arrays in plan_mode_clicks, so a gauge's mode count
// must not exceed it.
constexpr int kMaxModes = 8;

// One mouse area that changes the display mode.
struct ModeControl {
    const char* what;
    int entry;  // in the gauge's first mouse-area list
    bool right;
    // Indexed by the current mode: in {4, 4, 4, 4, 0} a click in mode 2 gives 4 and a click in
    // mode 4 gives 0.
    int next[kMaxModes];  // the mode after a click, by the mode before
};

// What a pilot calls a mouse area and what a click on it does (beyond a mode change).
struct NamedArea {
    int entry;  // in the gauge's first mouse-area list
    const char* name;
    const char* does;  // "" for a mode control, whose hint names the mode it goes to
};

struct ModalGauge {
    const char* name;   // the descriptor's name
    const char* label;  // what a pilot calls the gauge: "HUD"
    int modes;          // 0 to modes - 1; every load starts in 0
    const char* mode_names[kMaxModes];
    // The search in plan_mode_clicks tries exactly two controls, so its loop bound must change
    // with this size.
    ModeControl controls[2];
    // An unfilled slot has a null name, which the lookups skip.
    NamedArea areas[3];
};

const ModalGauge kModalGauges[] = {
    // The HUD: the mode area cycles 0, 1, 2, 3 and back to 0 (stowed, 4,
    // also goes to 0); the stow area stows from any mode and un-stows to 0.
    {"qelmor",
     "HUD",
     5,
     {"off", "primary", "approach", "approach, no lines", "stowed"},
     {{"mode area", 1, false, {1, 2, 3, 0, 0}}, {"stow area", 2, true, {4, 4, 4, 4, 0}}},
     {{1, "display mode", ""}, {2, "stow", ""}, {3, "guidance cue", "switches the guidance cue on or off"}}},
};

// Null means the gauge has no entry in the table; the callers turn that into an error, -1, an
// empty title or generic labels.
const ModalGauge* modal_gauge(const std::string& name) {
    for (const ModalGauge& g : kModalGauges)
        if (name == g.name) return &g;
    return nullptr;
}

std::string known_names() {
    std::string names;
    for (const ModalGauge& g : kModalGauges) names += std::string(names.empty() ? "" : ", ") + g.name;
    return names;
}

// Where a pilot clicks the control: the middle of its area, which must be
// the area that takes that click.
bool control_click(const ModalGauge& g, const ModeControl& c, const std::vector<const MouseArea*>& lists,
                   ModeClick* click, std::string* error) {
    const char* button = c.right ? "right" : "left";
    const uint32_t flag = c.right ? kMouseRightSingle : kMouseLeftSingle;
    const std::string expected = "gauge \"" + std::string(g.name) + "\" has no " + c.what + " (entry " +
                                 std::to_string(c.entry) + " of its mouse-area list, taking " + button + " clicks)";
    const MouseArea* list = lists.empty() ? nullptr : lists[0];
    const int length = mouse_list_length(list);
    // The last counted entry is not usable as an area: with a length of 4, entries 0 to 2 can hold
    // the control. A negative length is refused as well.
    if (!list || length < 0 || c.entry >= length - 1) {
        *error = expected;
        return false;
    }
    const MouseArea& area = list[c.entry];
    // The entry must have a handler, accept this button and have a box with a real extent,
    // otherwise the table does not match the module's list.
    if (area.kind != MouseAreaWithHandler || !area.handler || !(area.event_flags & flag) || area.box.width <= 0 ||
        area.box.height <= 0) {
        *error = expected;
        return false;
    }
    // Integer division rounds toward the top left: x 10 with width 5 gives 12, which is still
    // inside the box.
    click->x = area.box.x + area.box.width / 2;
    click->y = area.box.y + area.box.height / 2;
    click->right = c.right;
    click->area = c.entry;
    std::string problem;
    // Comparing addresses proves that the click lands on this very entry and not on another one
    // that takes the same point.
    if (find_mouse_target(list, click->x, click->y, flag, &problem) != &area) {
        *error = "gauge \"" + std::string(g.name) + "\": a " + button + " click at the middle of its " + c.what +
                 " (" + std::to_string(click->x) + ", " + std::to_string(click->y) + ") goes elsewhere" +
                 (problem.empty() ? "" : ": " + problem);
        return false;
    }
    return true;
}

}  // namespace

// Plans the clicks from mode 0 without sending any. Asking for mode 0 succeeds with an empty plan,
// even when there are no mouse lists.
bool plan_mode_clicks(const std::string& gauge_name, const std::vector<const MouseArea*>& lists, int mode,
                      std::vector<ModeClick>* clicks, std::string* error) {
    clicks->clear();
    const ModalGauge* g = modal_gauge(gauge_name);
    if (!g) {
        *error = "gauge \"" + gauge_name + "\" has no display modes to choose (the panel knows the mode controls of " +
                 known_names() + ")";
        return false;
    }
    if (mode < 0 || mode >= g->modes) {
        *error = "gauge \"" + gauge_name + "\" has display modes 0 to " + std::to_string(g->modes - 1) + ", not " +
                 std::to_string(mode);
        return false;
    }
    // Breadth first from mode 0: the fewest clicks to each mode.
    int came_from[kMaxModes], by_control[kMaxModes];
    bool seen[kMaxModes] = {};
    std::deque<int> queue{0};
    seen[0] = true;
    // The search ends as soon as the wanted mode is seen; its route is already recorded by then.
    while (!queue.empty() && !seen[mode]) {
        const int m = queue.front();
        queue.pop_front();
        for (int c = 0; c < 2; ++c) {
            const int n = g->controls[c].next[m];
            // A mode seen before keeps its first route, which is the shortest because modes are
            // queued in order of distance.
            if (n < 0 || n >= g->modes || seen[n]) continue;
            seen[n] = true;
            came_from[n] = m;
            by_control[n] = c;
            queue.push_back(n);
        }
    }
    if (!seen[mode]) {
        *error = "display mode " + std::to_string(mode) + " of gauge \"" + gauge_name +
                 "\" cannot be reached with its mode controls";
        return false;
    }
    std::vector<int> path;  // controls, last first
    // Walks back from the wanted mode to 0, touching only modes the search has recorded, as the
    // rest of came_from is unset. For the HUD's mode 3 it goes 3, 2, 1, 0 and collects three mode
    // area clicks; mode 4 takes one stow area click.
    for (int m = mode; m != 0; m = came_from[m]) path.push_back(by_control[m]);
    for (auto c = path.rbegin(); c != path.rend(); ++c) {
        ModeClick click;
        if (!control_click(*g, g->controls[*c], lists, &click, error)) {
            // A failure leaves no half plan for the caller to send.
            clicks->clear();
            return false;
        }
        clicks->push_back(click);
    }
    return true;
}

// Returns -1 for a gauge without display modes. An area that is no mode control, or a mode out of
// range, gives the mode back unchanged.
int mode_after_click(const std::string& gauge_name, const std::vector<const MouseArea*>& lists,
                     const MouseArea* area, int mode) {
    const ModalGauge* g = modal_gauge(gauge_name);
    if (!g) return -1;
    if (lists.empty() || !area || mode < 0 || mode >= g->modes) return mode;
    for (const ModeControl& c : g->controls) {
        // Areas are matched by address, so the area must point into the same first list and not be
        // a copy.
        if (area != lists[0] + c.entry) continue;
        const int next = c.next[mode];
        return next >= 0 && next < g->modes ? next : mode;
    }
    return mode;
}

std::string mode_title(const std::string& gauge_name, int mode) {
    const ModalGauge* g = modal_gauge(gauge_name);
    if (!g || mode < 0 || mode >= g->modes) return "";
    return std::string(g->label) + ": " + g->mode_names[mode];
}

// Each result points into the given lists, so those must outlive it. Entries without a handler or
// with an empty box are left out.
std::vector<LabelledArea> labelled_areas(const std::string& gauge_name, const std::vector<const MouseArea*>& lists) {
    const ModalGauge* g = modal_gauge(gauge_name);
    std::vector<LabelledArea> out;
    for (size_t l = 0; l < lists.size(); ++l) {
        const int length = mouse_list_length(lists[l]);
        for (int i = 0; i + 1 < length; ++i) {
            const MouseArea& a = lists[l][i];
            if (a.kind != MouseAreaWithHandler || a.box.width <= 0 || a.box.height <= 0) continue;
            LabelledArea labelled{&a, a.box, (a.event_flags & kMouseLeftSingle) != 0,
                                  (a.event_flags & kMouseRightSingle) != 0, ""};
            // The table's entry numbers refer to the first list only; areas in other lists get
            // generated names.
            if (g && l == 0)
                for (const NamedArea& n : g->areas)
                    if (n.name && n.entry == i) labelled.name = n.name;
            // The list number counts from 1 and the entry from 0: entry 3 of the second list is
            // "area 2.3", or "area 3" when there is just one list.
            if (labelled.name.empty())
                labelled.name = "area " + (lists.size() > 1 ? std::to_string(l + 1) + "." : std::string()) +
                                std::to_string(i);
            out.push_back(labelled);
        }
    }
    return out;
}

std::string area_hint(const std::string& gauge_name, const std::vector<const MouseArea*>& lists,
                      const MouseArea* area, int mode) {
    if (!area) return "";
    const ModalGauge* g = modal_gauge(gauge_name);
    for (const LabelledArea& a : labelled_areas(gauge_name, lists)) {
        if (a.area != area) continue;
        const std::string button = a.left && a.right ? "a click" : a.right ? "a right click" : "a left click";
        if (g && !lists.empty()) {
            for (const NamedArea& n : g->areas) {
                if (!n.name || area != lists[0] + n.entry) continue;
                // A fixed description wins; only areas with an empty one have their hint worked
                // out from the mode.
                if (n.does[0]) return a.name + ": " + button + " " + n.does;
                // The hint follows the current mode: the HUD's display mode area goes to "primary"
                // (mode 1) from mode 0, but to "off" (mode 0) from mode 4.
                const int next = mode_after_click(gauge_name, lists, area, mode);
                if (next != mode && next >= 0)
                    return a.name + ": " + button + " goes to " + g->mode_names[next] + " (mode " +
                           std::to_string(next) + ")";
                return a.name + ": " + button + " leaves the mode as it is";
            }
        }
        return a.name + ": " + button + " goes to the gauge's own handler";
    }
    return "";
}

// The driver must still be in mode 0, as after a load, because the plan starts there. The clicks
// go through the gauge's own mouse handling, and a failure midway does not undo those already
// sent.
bool reach_display_mode(GaugeDriver& driver, int mode, std::string* error) {
    const std::string gauge_name = descriptor_name(driver.gauge());
    const std::vector<const MouseArea*> lists = driver.mouse_lists();
    std::vector<ModeClick> clicks;
    if (!plan_mode_clicks(gauge_name, lists, mode, &clicks, error)) return false;
    for (const ModeClick& c : clicks) {
        const GaugeDriver::Click sent = driver.click(c.x, c.y, c.right);
        // Reading lists[0] is valid here: a plan with any click in it exists only if control_click
        // found its area in that list.
        if (sent.area != lists[0] + c.area) {
            *error = "gauge \"" + gauge_name + "\": the click at (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ") on the way to display mode " + std::to_string(mode) +
                     " reached no mode control";
            return false;
        }
    }
    return true;
}
