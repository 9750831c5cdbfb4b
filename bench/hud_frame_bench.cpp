// hud_frame_bench.cpp - what one HUD frame costs, against its formatting floor.
//
// The HUD as the panel flies it: display mode 1 (the full display) with the
// guidance cue on, set through the gauge's own mouse areas. The floor is its
// seventeen texts (frame_bench.h), worked out below from each frame's values
// by the readouts' rules; the benchmark checks them against the module's.
//
//   hud_frame_bench FLIGHT.csv [--mode N] [--repeats N]
#include <cstring>

#include "bench/frame_bench.h"
#include "hud/catalogue.h"
#include "hud/hud_vars.h"

// The module's exported record, through which the panel finds the gauge.
extern "C" ModuleLinkage Linkage;

namespace {

constexpr int kModeCycleArea = 1;  // mouse areas of the gauge, by list index
constexpr int kGuidanceCueArea = 3;

double first_var(const StringElement& s) { return s.vars[0].value; }

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The jobs of the seventeen readouts for the values the host refreshed into
// the records and the state the frame left, in chain order.
void readout_jobs(TextJob* out) {
    using namespace catalogue;
    int n = 0;
    out[n++] = whole_job("H %03d", "H ", to_whole_i32(first_var(heading_readout)), 3, "", true);
    out[n++] = whole_job("%3d", "", to_whole_i32(first_var(wind_speed_readout)), 3);
    out[n++] = whole_job(".%3d", ".", to_whole_i32(first_var(mach_readout) * 0.48828), 3);
    out[n++] = fixed_text_job("GS");
    out[n++] = whole_job("%3dDME", "", to_whole_i32(first_var(ground_speed_readout) * 0.592531), 3, "DME");
    out[n++] = whole_job("HDG %3d", "HDG ", to_whole_i32(first_var(selected_heading_readout)), 3);
    out[n++] = whole_job("CRS %3d", "CRS ", to_whole_i32(first_var(course_readout)), 3);

    const double miles = first_var(gps_distance_readout) / 1851.8519;
    uint8_t flags_byte;
    std::memcpy(&flags_byte, &gps_distance_readout.vars[1].value, 1);
    if (flags_byte == 0xFF)
        out[n++] = fixed_text_job("--- NM");
    else if (miles < 100.0)
        out[n++] = one_decimal_job("%2.1f NM", "", miles, 2, " NM");
    else
        out[n++] = whole_job("%4d NM", "", to_whole_i32(miles), 4, " NM");

    const double dme = first_var(dme_readout);
    if (same_bits(dme, -1.0))
        out[n++] = fixed_text_job("---");
    else if (dme < 100.0)
        out[n++] = one_decimal_job("%3.1f", "", dme, 3);
    else
        out[n++] = whole_job("%3d", "", to_whole_i32(dme), 3);

    const uint32_t tens = static_cast<uint32_t>(to_whole_i32(first_var(vertical_speed_readout) * 6.0));
    out[n++] = whole_job("%4d VS", "", static_cast<int32_t>(tens * 10u), 4, " VS");

    const int32_t selected_speed = to_whole_i32(first_var(selected_speed_readout));
    out[n++] = selected_speed >= 110 ? whole_job("%3d", "", selected_speed, 3) : fixed_text_job("SEL");
    out[n++] = whole_job("%5d", "", to_whole_i32(first_var(selected_altitude_readout)), 5);

    static const char* const kSources[] = {"", "GPS1", "ILS1", "VOR1"};
    out[n++] = fixed_text_job(hud_state.nav_source < 4 ? kSources[hud_state.nav_source] : "");
    out[n++] = whole_job("%5dB", "", to_whole_i32(first_var(altitude_readout)) / 10 * 10, 5, "B");

    const int32_t feet = to_whole_i32(first_var(radio_altitude_readout) * 3.28084);
    out[n++] = feet >= 0 && feet <= 1399 ? whole_job("%4d", "", feet, 4) : fixed_text_job("");

    int32_t speed = to_whole_i32(first_var(airspeed_readout));
    speed = speed < 45 ? 45 : speed > 450 ? 450 : speed;
    out[n++] = whole_job("%3d", "", speed, 3);

    static const char* const kMarkers[] = {"", "OM", "MM", "IM"};
    const uint8_t marker = static_cast<uint8_t>(to_whole_i32(first_var(approach_annunciator)));
    const char* annunciation = marker < 4 ? kMarkers[marker] : "";
    if (hud_state.approach_mode_active == 1) {
        if (hud_state.loc_in_range == 0 || hud_state.gs_in_range == 0 ||
            same_bits(hud_vars.approach_warning_flag.value, 1.0))
            annunciation = "AW";
        else if (hud_state.flare_active == 1)
            annunciation = "FL";
    }
    out[n++] = fixed_text_job(annunciation);
}

void setup(BenchHost& host, int mode) {
    for (int i = 0; i < mode; ++i) host.click(kModeCycleArea, kMouseLeftSingle);
    host.click(kGuidanceCueArea, kMouseLeftSingle);
}

}  // namespace

int main(int argc, char** argv) {
    const FrameBenchModule hud = {
        "HUD", "gauge callback + every value callback, 17 texts", 17, 1, setup, readout_jobs,
    };
    return run_frame_bench(argc, argv, Linkage.gauges[0], ImportTable, hud);
}
