// readouts.cpp - placeholder until the text readouts are built.
#include "hud/callbacks.h"

double GAUGE_CALL heading_readout_text(Element*) { return 0.0; }
double GAUGE_CALL wind_speed_readout_text(Element*) { return 0.0; }
double GAUGE_CALL mach_readout_text(Element*) { return 0.0; }
double GAUGE_CALL ground_speed_label_text(Element*) { return 0.0; }
double GAUGE_CALL ground_speed_readout_text(Element*) { return 0.0; }
double GAUGE_CALL selected_heading_readout_text(Element*) { return 0.0; }
double GAUGE_CALL course_readout_text(Element*) { return 0.0; }
double GAUGE_CALL gps_distance_readout_text(Element*) { return 0.0; }
double GAUGE_CALL dme_readout_text(Element*) { return 0.0; }
double GAUGE_CALL vertical_speed_readout_text(Element*) { return 0.0; }
double GAUGE_CALL selected_speed_readout_text(Element*) { return 0.0; }
double GAUGE_CALL selected_altitude_readout_text(Element*) { return 0.0; }
double GAUGE_CALL nav_source_readout_text(Element*) { return 0.0; }
double GAUGE_CALL altitude_readout_text(Element*) { return 0.0; }
double GAUGE_CALL radio_altitude_readout_text(Element*) { return 0.0; }
double GAUGE_CALL airspeed_readout_text(Element*) { return 0.0; }
double GAUGE_CALL approach_annunciator_text(Element*) { return 0.0; }
