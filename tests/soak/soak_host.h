// soak_host.h - a lean host for long runs of a loaded gauge module (win32).
//
// SoakHost answers LookupVar from a table indexed by token, carries out the
// HUD's one event as the simulation would (0x101F5 sets the selected
// airspeed), and counts every service call; a call to a slot no module may
// call is counted as unexpected. HostedGauge walks a loaded module's chain
// and drives it as a host does each frame: refresh every variable slot of
// every element, call every callback of every element in chain order,
// hidden ones too, with text buffers of text_capacity + 1 bytes followed by
// guard bytes. Nothing here allocates after set-up, so the process's memory
// measures the module alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/element.h"
#include "host/host_services.h"
#include "host/module.h"

struct SoakHost {
    static SoakHost& get();
    void reset();

    static constexpr uint32_t kTokens = 0x400;
    double values[kTokens] = {};
    double value(uint32_t token) const { return token < kTokens ? values[token] : 0.0; }

    HostServices services{};
    long lookups = 0;
    long key_events = 0;
    long odd_key_events = 0;     // any event other than 0x101F5 with 110
    long element_list_calls = 0;
    long mouse_list_calls = 0;
    long unexpected = 0;
    // Called inside ElementListService2 with the first element.
    void (*on_service2)(Element* first) = nullptr;
};

enum class RecordLayout { Newer700, Older610 };

// Record size of an element kind, 0 for a kind the layout does not have.
size_t element_record_size(uint32_t kind, RecordLayout layout);

class HostedGauge {
public:
    static constexpr int kGuardBytes = 16;
    static constexpr char kGuard = '\x5A';

    // Walks the chain (at most 64 elements) and gives every String element
    // a guarded text buffer.
    HostedGauge(GaugeDescriptor* gauge, RecordLayout layout);

    const std::vector<Element*>& chain() const { return chain_; }

    // One host update of every element: refresh, then every callback.
    void update_elements(const SoakHost& host);

    // Empty when every text is terminated within its capacity and every
    // guard is intact; otherwise what is wrong.
    std::string text_problem() const;

private:
    void call_callbacks(Element* e);

    GaugeDescriptor* gauge_;
    RecordLayout layout_;
    std::vector<Element*> chain_;
    std::vector<std::vector<char>> texts_;  // by chain index; empty for other kinds
};
