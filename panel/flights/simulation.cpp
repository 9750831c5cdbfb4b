// simulation.cpp - variables stored as the host stores them, and the one event.
#include "panel/flights/simulation.h"

#include <cstring>

#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

void store_variable(HostVar* var, double value) {
    if (stored_as_integer(var->token)) {
        const int64_t whole = value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
        std::memcpy(&var->value, &whole, sizeof whole);
        return;
    }
    var->value = value;
}

double stored_value(const HostVar& var) {
    if (!stored_as_integer(var.token)) return var.value;
    int64_t whole;
    std::memcpy(&whole, &var.value, sizeof whole);
    return static_cast<double>(whole);
}

bool look_up_variable(const SimulatedValues* values, HostVar* var) {
    bool known = false;
    store_variable(var, values ? values->value(var->token, &known) : 0.0);
    return known;
}

std::string carry_out_event(SimulatedValues* values, int frame, uint32_t event_id, uint32_t parameter) {
    std::string line = "frame " + std::to_string(frame) + ": event " + hex(event_id) + " parameter " +
                       std::to_string(parameter) + ": ";
    if (event_id == host_event::set_selected_airspeed && values) {
        values->set(var_token::ap_airspeed, static_cast<double>(parameter));
        return line + "the selected airspeed (ap_airspeed) is now " + std::to_string(parameter);
    }
    return line + "not simulated, ignored";
}
