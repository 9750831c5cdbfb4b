// frame_cases.h - readout behaviour that depends on HUD state, checked
// through whole frames as the panel runs them (TestGauge): the approach annunciator's rules, the
// navigation source readout and the selected speed event. Shared by the
// linked and the loaded tests; each check expects a module fresh from
// loading (mode 0, guidance cue off, every state byte 0).
#pragma once

#include <vector>

#include "interface/module.h"
#include "support/recording_services.h"

struct AnnunciatorScenario {
    const char* rule;
    int mode;  // reached from mode 0: 1 to 3 mode-cycle clicks, 4 a stow click
    double marker_beacon;
    double nav_lateral_deviation;   // sets loc_in_range through the localizer line
    double nav_vertical_deviation;  // sets gs_in_range through the glideslope reference line
    double approach_warning_flag;
    double radio_height;  // sets flare_active through the approach guidance cue
    const char* text;
    double value;
};
const std::vector<AnnunciatorScenario>& annunciator_scenarios();
void check_annunciator_scenario(ModuleLinkage& linkage, RecordingServices& host, const AnnunciatorScenario& s);

// The annunciator over one sequence of clicks: approach_mode_active follows
// the mode of the same frame.
void check_annunciator_follows_the_mode(ModuleLinkage& linkage, RecordingServices& host);

struct NavSourceScenario {
    double gps_nav_flag;
    double ils_nav_flag;
    double vor_nav_flag;
    const char* text;
    double value;
};
const std::vector<NavSourceScenario>& nav_source_scenarios();
void check_nav_source_scenario(ModuleLinkage& linkage, RecordingServices& host, const NavSourceScenario& s);

// Every frame with the selected airspeed below 110 sends one event, with no
// latch; from 110 on none is sent.
void check_selected_speed_frames(ModuleLinkage& linkage, RecordingServices& host);
