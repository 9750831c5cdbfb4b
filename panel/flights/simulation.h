// simulation.h - the host's simulation as a module meets it: a variable's
// value stored into the module's record and read back, and the one event
// the modules send carried out, with the line it logs. The panel, the page,
// the test host and the benchmarks serve LookupVar and TriggerKeyEvent
// through it (engine/service_table.h has the slots).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "interface/host_services.h"
#include "panel/flights/var_names.h"

// Where the simulation's values live: the flight's state in the panel and
// the page, a token table in the tests.
class SimulatedValues {
public:
    // The current value of `token`; false in *known (when given) where the
    // simulation has never had a value for it (the value is then 0).
    virtual double value(uint32_t token, bool* known) const = 0;
    // Sets a value as the simulation itself would (an event's effect).
    virtual void set(uint32_t token, double value) = 0;

protected:
    ~SimulatedValues() = default;
};

// `value` written into `var` as the host stores var->token: a whole-number
// token (the GPS flags word) as its 64-bit integer's bytes, lowest first,
// truncated toward zero (0 out of range); any other as the double. (Inline,
// as the two below: a frame makes some twenty lookups and refreshes.)
inline void store_variable(HostVar* var, double value) {
    if (stored_as_integer(var->token)) {
        const int64_t whole = value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
        std::memcpy(&var->value, &whole, sizeof whole);
        return;
    }
    var->value = value;
}

// The value a record holds, read back as store_variable wrote it.
inline double stored_value(const HostVar& var) {
    if (!stored_as_integer(var.token)) return var.value;
    int64_t whole;
    std::memcpy(&whole, &var.value, sizeof whole);
    return static_cast<double>(whole);
}

// LookupVar: var gets its token's current value from `values` (0 without
// values), stored as above; false when the values do not know the token.
inline bool look_up_variable(const SimulatedValues* values, HostVar* var) {
    bool known = false;
    store_variable(var, values ? values->value(var->token, &known) : 0.0);
    return known;
}

// TriggerKeyEvent in frame `frame`: 0x101F5 sets the selected airspeed
// (ap_airspeed) to the parameter; the simulation knows no other event.
// Returns the events.log line:
//   "frame 12: event 0x101F5 parameter 110: the selected airspeed (ap_airspeed) is now 110"
//   "frame 12: event 0x10001 parameter 0: not simulated, ignored"
// Without values nothing is carried out, and the line says it is ignored.
std::string carry_out_event(SimulatedValues* values, int frame, uint32_t event_id, uint32_t parameter);
