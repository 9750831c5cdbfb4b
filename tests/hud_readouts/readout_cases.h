// readout_cases.h - the expected texts, values and events of the HUD
// readouts that read only their own element's variables, as tables shared
// by the linked and the loaded tests, and the check that runs one table on
// an element record the way the host calls it.
#pragma once

#include <cstdint>
#include <vector>

#include "interface/element.h"
#include "support/recording_services.h"

struct ReadoutCase {
    double first;      // the element's first variable
    double second;     // its second variable (where the slot is not empty)
    const char* text;  // the exact text written
    double value;      // the value returned; a NaN stands for any NaN
    int events;        // calls of TriggerKeyEvent(0x101F5, 110)
};

struct ReadoutTable {
    const char* name;
    int index;     // element index along the chain
    int capacity;  // the element's text_capacity, which the cut texts assume
    std::vector<ReadoutCase> cases;
};

// Fifteen readouts: all but the navigation source readout and the approach
// annunciator, which read HUD state.
const std::vector<ReadoutTable>& element_variable_readouts();

// Element indices of the two readouts that read HUD state.
constexpr int kNavSourceReadout = 41;
constexpr int kApproachAnnunciator = 50;
// Every String element of the HUD, in chain order.
const std::vector<int>& every_readout_index();

// A double with exactly these 64 bits.
double from_bits(uint64_t bits);
// Equal, or both NaN, or within a relative 1e-12 (for computed products).
bool same_result(double got, double want);

// Calls the element's callback once per case as the host does (non-empty
// slots refreshed, a guarded buffer in `text`) and checks text, value,
// events, termination and guard bytes. The element's text pointer and slot
// values are restored afterwards.
void check_readout_table(Element* element, const ReadoutTable& table, RecordingServices& host);
