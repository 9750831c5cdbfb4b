// simulation.cpp - the one event the modules send, carried out.
#include "panel/flights/simulation.h"

#include "panel/flights/text_format.h"
#include "panel/flights/var_names.h"

// Writes the opening of the log line first and appends the outcome, so that an ignored event is
// logged too; only set_selected_airspeed with values present changes anything, storing the
// parameter as a double.
std::string carry_out_event(SimulatedValues* values, int frame, uint32_t event_id, uint32_t parameter) {
    std::string line = "frame " + std::to_string(frame) + ": event " + hex(event_id) + " parameter " +
                       std::to_string(parameter) + ": ";
    if (event_id == host_event::set_selected_airspeed && values) {
        values->set(var_token::ap_airspeed, static_cast<double>(parameter));
        return line + "the selected airspeed (ap_airspeed) is now " + std::to_string(parameter);
    }
    return line + "not simulated, ignored";
}
