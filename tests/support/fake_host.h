// fake_host.h - a stand-in for the simulator's service table in tests.
//
// FakeHost fills a HostServices table whose slots the modules may call with
// recorders: every call is logged with its slot and arguments, LookupVar
// answers from a token-to-value table, and any other slot is logged as
// unexpected. Install it into a module's ImportTable (linked or loaded
// with LoadLibrary) and inspect `calls` afterwards.
//
//   FakeHost& host = FakeHost::get();
//   host.reset();
//   ImportTable.services = &host.services;
//   host.set(token::pitch, 5.0);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "host/host_services.h"
#include "host/module.h"

struct HostCall {
    int slot;
    uintptr_t args[3];
};

class FakeHost {
public:
    static FakeHost& get();

    // Clears values, calls and hooks; refills the table.
    void reset();
    void set(uint32_t token, double value) { values[token] = value; }

    // Number of calls recorded for `slot`.
    int count(int slot) const;
    // Calls to slots that no module may call.
    int unexpected_calls() const;
    // Tokens looked up, in order.
    std::vector<uint32_t> lookups() const;

    HostServices services{};
    std::map<uint32_t, double> values;
    std::vector<HostCall> calls;
    // Called inside ElementListService2 with its arguments, e.g. to attach a
    // host record to the first element as a host would.
    std::function<void(Element*, uint32_t)> on_element_list_service2;

private:
    FakeHost() { reset(); }
};
