// frame_update.h - the HUD's per-frame prologue, run by its gauge callback.
#pragma once

#include <cstdint>

#include "interface/module.h"

// The gauge callback: on service 10 refreshes the standalone variables,
// derives flight_path_angle and nav_source, then applies the display mode.
// Every other service id returns at once.
void GAUGE_CALL hud_gauge_callback(GaugeDescriptor* gauge, uint32_t service_id, uint32_t extra);

// atan(vertical_speed / ground_speed) in degrees (x kRadiansToDegrees), or 0.0 when
// the ground speed is exactly zero. Taken once a frame, by the gauge
// callback: the symbols read it from hud_state. A quotient the same, bit
// for bit, as the last one gives the angle taken then.
double flight_path_angle_of(double vertical_speed, double ground_speed);
