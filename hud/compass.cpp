// compass.cpp - placeholder until the compass and wind arrow are built.
#include "hud/callbacks.h"

double GAUGE_CALL wind_arrow_value(Element*) { return 0.0; }
double GAUGE_CALL track_pointer_angle(Element*) { return 0.0; }
double GAUGE_CALL heading_bug_angle(Element*) { return 0.0; }
double GAUGE_CALL course_pointer_angle(Element*) { return 0.0; }
double GAUGE_CALL course_deviation_bar_x(Element*) { return 0.0; }
