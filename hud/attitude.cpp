// attitude.cpp - placeholder until the attitude and flight-path symbology are built.
#include "hud/callbacks.h"

double GAUGE_CALL bank_pointer_value(Element*) { return 0.0; }
double GAUGE_CALL slip_indicator_value(Element*) { return 0.0; }
double GAUGE_CALL ladder_pitch_y(Element*) { return 0.0; }
double GAUGE_CALL heading_scale_x(Element*) { return 0.0; }
double GAUGE_CALL flight_path_vector_x(Element*) { return 0.0; }
double GAUGE_CALL flight_path_vector_y(Element*) { return 0.0; }
double GAUGE_CALL localizer_line_x(Element*) { return 0.0; }
double GAUGE_CALL localizer_line_y(Element*) { return 0.0; }
double GAUGE_CALL glideslope_reference_line_x(Element*) { return 0.0; }
double GAUGE_CALL glideslope_reference_line_y(Element*) { return 0.0; }
double GAUGE_CALL primary_guidance_cue_x(Element*) { return 0.0; }
double GAUGE_CALL primary_guidance_cue_y(Element*) { return 0.0; }
double GAUGE_CALL approach_guidance_cue_x(Element*) { return 0.0; }
double GAUGE_CALL approach_guidance_cue_y(Element*) { return 0.0; }
