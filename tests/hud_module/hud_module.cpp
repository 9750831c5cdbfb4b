// hud_module.cpp - the loaded-module fixture of the HUD module tests.
#include "hud_module/hud_module.h"

#include <windows.h>

// Loads the module and plays the host's part towards it. The services pointer must be copied
// before install(), which overwrites it, and the shared recording host is reset first so that an
// earlier test's state does not carry over. The other methods work through the descriptor of the
// module now loaded, so element and area pointers must be fetched again after a reload.
void HudModule::load() {
    module_ = std::make_unique<LoadedModule>(QELMORA_GAU);
    ASSERT_TRUE(module_->ok()) << module_->error();
    services_at_load_ = module_->imports()->services;
    host.reset();
    module_->install(host);
    ASSERT_NE(gauge(), nullptr);
    ASSERT_NE(gauge()->element_list, nullptr);
}

bool HudModule::in_module(const void* p) const {
    const auto* base = static_cast<const uint8_t*>(module_->handle());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto* q = static_cast<const uint8_t*>(p);
    // The end is exclusive: an image of 0x5000 bytes at 0x10000000 ends with 0x10004FFF. Null lies
    // below the base and gives false.
    return q >= base && q < base + nt->OptionalHeader.SizeOfImage;
}

std::vector<Element*> HudModule::chain(size_t limit) const {
    std::vector<Element*> elements;
    // The limit ends the walk even if the chain loops back on itself.
    for (Element* e = first(); e != nullptr && elements.size() < limit; e = next_element(e)) elements.push_back(e);
    return elements;
}

void HudModule::frame(uint32_t service) {
    host.calls.clear();
    gauge()->gauge_callback(gauge(), service, 0);
}

std::vector<const MouseArea*> HudModule::handler_areas() const {
    std::vector<const MouseArea*> areas;
    for (const MouseArea* a = gauge()->mouse_areas; a->kind != MouseListEnd; ++a)
        if (a->kind == MouseAreaWithHandler) areas.push_back(a);
    return areas;
}

uint32_t HudModule::click(control::Index c) {
    const MouseArea* area = &gauge()->mouse_areas[mouse_area_entry(c)];
    // Windows keeps the lowest addresses unmapped, so a handler that read this point would fault.
    const void* unreadable_point = reinterpret_cast<const void*>(uintptr_t{0x10});
    return area->handler(unreadable_point, area->event_flags);
}

std::vector<bool> HudModule::drawn() const {
    std::vector<bool> result;
    for (const Element* e : chain()) result.push_back((e->image_flags & kHiddenFlag) == 0);
    return result;
}

// c.cue is not passed on, because the cue is changed by clicks and not by a host variable.
void HudModule::set_conditions(const Conditions& c) {
    host.set(0x4E, c.pitch);
    host.set(0x40, c.mach_raw);
    host.set(0x157, c.wind_speed);
    host.set(0x354, c.glideslope_flag);
    host.set(0x3C, c.ground_flag);
    host.set(0x31, c.vor_nav_flag);
    host.set(0x14, c.bearing_pointer_flag);
}

std::vector<bool> expected_drawn(uint8_t mode, const Conditions& c) {
    std::vector<bool> drawn;
    // One entry per table row, so comparing with drawn() also fails when the chain has another
    // length.
    for (const VisibilityRow& row : kVisibility) drawn.push_back(shown(row.in_mode[mode], c));
    return drawn;
}

std::string describe(const std::vector<bool>& drawn) {
    std::string out;
    for (size_t n = 0; n < drawn.size(); ++n)
        if (drawn[n]) out += " " + std::to_string(n);
    return out.empty() ? " none" : out;
}

Conditions everything_on(bool cue) {
    return Conditions{0, true, true, 9000, true, 5, true, 1, true, 0, false, 1, true, 1, true, cue};
}
