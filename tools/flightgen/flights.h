// flights.h - the sample flights and what every flight records the same way.
#pragma once

#include <string>
#include <vector>

#include "flight_file.h"
#include "flight_model/model.h"

namespace flightgen {

Flight approach_flight();
Flight takeoff_flight();
Flight gps_leg_flight();

// Stops a flight whose laws never reach its end: throws once a flight has
// run for more than half an hour.
void check_duration(const char* flight, int frame);

// The comment lines every flight file starts with after its own title.
std::vector<std::string> model_description(const World& world);

}  // namespace flightgen
