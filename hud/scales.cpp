// scales.cpp - placeholder until the speed and altitude tapes, drums and bugs are built.
#include "hud/callbacks.h"

double GAUGE_CALL speed_tape_y(Element*) { return 0.0; }
double GAUGE_CALL speed_drum_ones_y(Element*) { return 0.0; }
double GAUGE_CALL speed_drum_tens_y(Element*) { return 0.0; }
double GAUGE_CALL speed_drum_hundreds_y(Element*) { return 0.0; }
double GAUGE_CALL speed_bug_y(Element*) { return 0.0; }
double GAUGE_CALL altitude_tape_y(Element*) { return 0.0; }
double GAUGE_CALL altitude_drum_ten_thousands_y(Element*) { return 0.0; }
double GAUGE_CALL altitude_drum_thousands_y(Element*) { return 0.0; }
double GAUGE_CALL altitude_drum_hundreds_y(Element*) { return 0.0; }
double GAUGE_CALL altitude_drum_tens_y(Element*) { return 0.0; }
double GAUGE_CALL altitude_bug_y(Element*) { return 0.0; }
