// hud_host.h - runs HUD frames through the gauge's records alone, as the
// simulator does, for a module linked into the test or loaded from the .gau.
//
//   FakeHost& host = FakeHost::get();      // already installed in ImportTable
//   HudHost hud(gauge, host);
//   hud.click(HudHost::ModeCycle);         // through the descriptor's mouse areas
//   host.set(token::marker_beacon, 1.0);
//   hud.frame();
//   EXPECT_EQ(hud.text(50), "OM");
//
// frame(): the gauge callback with service 10, then every variable slot of
// every element refreshed from the host's values, then every value callback
// in chain order, hidden elements' too, each String element writing into a
// guarded buffer of text_capacity + 1 bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/module.h"
#include "support/fake_host.h"
#include "hud_readouts/guarded_text.h"

class HudHost {
public:
    // The HUD's mouse areas with a handler, in list order.
    enum Control { ModeCycle = 0, Stow = 1, GuidanceCue = 2 };

    HudHost(GaugeDescriptor* gauge, FakeHost& host);

    void click(Control control);
    void frame();

    int element_count() const { return static_cast<int>(chain_.size()); }
    Element* element(int index) const { return chain_.at(static_cast<size_t>(index)); }
    // The text and returned value of the String element `index` in the last frame.
    std::string text(int index) const { return texts_.at(index).text(); }
    double value(int index) const { return string_values_.at(index); }
    // Every text of the last frame is zero-terminated within its capacity
    // and no buffer was written past its end.
    bool texts_sound() const;
    bool hidden(int index) const { return (element(index)->image_flags & kHiddenFlag) != 0; }

private:
    void refresh_slots(Element* e);
    void run_callbacks(int index, Element* e);

    GaugeDescriptor* gauge_;
    FakeHost& host_;
    std::vector<Element*> chain_;
    std::vector<MouseArea*> controls_;
    std::map<int, GuardedText> texts_;
    std::map<int, double> string_values_;
};
